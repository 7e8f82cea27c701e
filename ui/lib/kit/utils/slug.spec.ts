import { describe, expect, it } from 'vitest';
import { slug } from './slug';

describe('slug', () => {
	it.each([
		['Application settings', 'application-settings'],
		['Text to Speech (TTS)', 'text-to-speech-tts'],
		['  Chat   Terminal  ', 'chat-terminal'],
		['Einstellungen für Anwendung', 'einstellungen-fur-anwendung'],
		['Straße Æsir Øre Łódź', 'strasse-aesir-ore-lodz'],
		['Paramètres de l’application', 'parametres-de-lapplication'],
		['PTT-Aktivierungstaste', 'ptt-aktivierungstaste'],
		['Push-to-Talk -- key', 'push-to-talk-key'],
		['Tab\tand\nline', 'tab-and-line'],
		['日本語 ✓ !?', ''],
		['', '']
	])('%j → %j', (text, expected) => {
		expect(slug(text)).toBe(expected);
	});

	it('can drop hyphens instead of splitting at them', () => {
		expect(slug('Push-to-Talk key', { hyphens: 'drop' })).toBe('pushtotalk-key');
		expect(slug('a - b', { hyphens: 'drop' })).toBe('a-b');
	});
});
