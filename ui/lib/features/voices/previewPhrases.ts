import { m } from '$lib/kit/i18n';
import { isSpokenLanguageCode, type SpokenLanguageCode } from '$lib/features/setup';

// Spoken in the language the user talks, not the UI's, so these are not catalogue texts.
const PREVIEW_PHRASES: Record<SpokenLanguageCode, readonly string[]> = {
	en: [
		'Hello commander. I am your Corvane. Ready and at your service!',
		'All systems are online. Awaiting your orders, commander.',
		'Voice link established. How can I assist you today?',
		'Roger that. Standing by for further instructions.',
		'Corvane reporting in. Everything looks good on my end.'
	],
	de: [
		'Hallo Commander. Ich bin bereit und zu deinen Diensten!',
		'Alle Systeme laufen. Erwarte deine Befehle, Commander.',
		'Sprachverbindung hergestellt. Wie kann ich dir heute helfen?',
		'Verstanden. Warte auf weitere Anweisungen.',
		'Melde mich zum Dienst. Auf meiner Seite sieht alles gut aus.'
	],
	fr: [
		'Bonjour commandant. Je suis prêt et à votre service !',
		"Tous les systèmes sont en ligne. J'attends vos ordres, commandant.",
		"Liaison vocale établie. Comment puis-je vous aider aujourd'hui ?",
		"Bien reçu. En attente d'instructions supplémentaires.",
		'Au rapport. Tout est en ordre de mon côté.'
	],
	es: [
		'Hola comandante. ¡Listo y a tu servicio!',
		'Todos los sistemas en línea. Esperando tus órdenes, comandante.',
		'Enlace de voz establecido. ¿Cómo puedo ayudarte hoy?',
		'Recibido. En espera de más instrucciones.',
		'Reportándome. Todo se ve bien por aquí.'
	],
	it: [
		'Ciao comandante. Pronto e al tuo servizio!',
		'Tutti i sistemi sono operativi. In attesa dei tuoi ordini, comandante.',
		'Collegamento vocale stabilito. Come posso aiutarti oggi?',
		'Ricevuto. In attesa di ulteriori istruzioni.',
		'Mi presento a rapporto. Tutto sembra a posto da parte mia.'
	],
	pt: [
		'Olá comandante. Pronto e ao seu serviço!',
		'Todos os sistemas estão operacionais. Aguardando suas ordens, comandante.',
		'Link de voz estabelecido. Como posso ajudá-lo hoje?',
		'Recebido. Aguardando novas instruções.',
		'Apresentando-me. Tudo parece bem do meu lado.'
	],
	nl: [
		'Hallo commandant. Klaar en tot je dienst!',
		'Alle systemen werken. Ik wacht op je bevelen, commandant.',
		'Spraakverbinding tot stand gebracht. Hoe kan ik je vandaag helpen?',
		'Begrepen. Ik wacht op verdere instructies.',
		'Ik meld me. Aan mijn kant ziet alles er goed uit.'
	]
};

/** A preview's phrases: its own, else those of the spoken language, else the catalogue's five. */
export function previewPhrases(own: readonly string[] | undefined, spokenLanguage: string): readonly string[] {
	if (own?.length) return own;
	if (isSpokenLanguageCode(spokenLanguage)) return PREVIEW_PHRASES[spokenLanguage];
	return [
		m.tts_preview_phrase_1(),
		m.tts_preview_phrase_2(),
		m.tts_preview_phrase_3(),
		m.tts_preview_phrase_4(),
		m.tts_preview_phrase_5()
	];
}

export function pickPhrase(phrases: readonly string[], random: () => number = Math.random): string {
	return phrases[Math.min(phrases.length - 1, Math.floor(random() * phrases.length))] ?? '';
}
