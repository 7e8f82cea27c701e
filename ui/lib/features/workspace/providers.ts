// The AI, speech-to-text and text-to-speech providers the UI offers: their ids, what their cards show and which
// secret holds their API key. One place for the editor, the chat and the settings page.
import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import { secrets } from '$lib/features/settings';

export const conversationProviders = [
	'corvane_pro',
	'openai',
	'groq',
	'cerebras',
	'openrouter',
	'mistral',
	'local_llm',
	'google',
	'perplexity',
	'xai'
] as const;

/** The text-to-speech providers; XVASynth only where the machine can run it. */
export function getTtsProviders(withXvasynth = false): string[] {
	const ids = ['elevenlabs', 'edge_tts', 'hume', 'inworld', 'openai', 'openai_compatible', 'corvane_pro', 'pocket_tts'];
	return withXvasynth ? [...ids, 'xvasynth'] : ids;
}

/** The voice services of the cloud tier (`tts_provider` of the `corvane_pro` section). */
export const ttsProvidersCorvanePro = ['azure', 'inworld'] as const;
export const perplexityModels = [
	'sonar-deep-research',
	'sonar-reasoning-pro',
	'sonar-reasoning',
	'sonar-pro',
	'sonar',
	'r1-1776'
] as const;
export const openAiVoices = [
	'alloy',
	'ash',
	'ballad',
	'coral',
	'echo',
	'fable',
	'nova',
	'onyx',
	'sage',
	'shimmer'
] as const;
export const openAiTtsModels = ['tts-1', 'tts-1-hd'] as const;

/** The secret that holds a provider's API key; providers without an entry need none or keep it in their section. */
export const providerSecretKeys: Readonly<Record<string, string>> = Object.fromEntries(
	[
		'openai',
		'google',
		'groq',
		'cerebras',
		'openrouter',
		'mistral',
		'perplexity',
		'xai',
		'elevenlabs',
		'hume',
		'inworld'
	].map((id) => [id, id])
);

/** Whether the provider's key is set: its secret has a non-empty value (in `map`, by default the secrets store). */
export function isProviderKeySet(provider: string, map: SecretsMap = get(secrets)): boolean {
	const name = providerSecretKeys[provider];
	return Boolean(name && map[name]);
}

export interface ProviderInfo {
	id: string;
	name: string;
	description: string;
	shortDescription?: string;
	logo: string;
	coloredLogo: boolean;
	tier?: 'recommended' | 'included' | 'full_control';
	type?: 'cloud' | 'local';
	language?: 'multilingual' | 'english_only';
	voiceCloning: boolean;
	byok: boolean;
	apiKeyRequired: boolean;
	extra?: string;
}

type Text = () => string;

interface Entry {
	id: string;
	name: Text;
	description: Text;
	shortDescription?: Text;
	logo: string;
	colored?: boolean;
	tier?: ProviderInfo['tier'];
	type?: ProviderInfo['type'];
	multilingual?: boolean;
	voiceCloning?: boolean;
	/** The user brings a key of their own, and the provider can't be used without it. */
	byok?: boolean;
	extra?: Text;
}

const LOGOS = '/assets/providers/';

function build(entries: Entry[]): Record<string, ProviderInfo> {
	return Object.fromEntries(
		entries.map((e) => [
			e.id,
			{
				id: e.id,
				name: e.name(),
				description: e.description(),
				...(e.shortDescription ? { shortDescription: e.shortDescription() } : {}),
				logo: LOGOS + e.logo,
				coloredLogo: Boolean(e.colored),
				...(e.tier ? { tier: e.tier } : {}),
				...(e.type ? { type: e.type } : {}),
				...(e.multilingual ? { language: 'multilingual' as const } : {}),
				voiceCloning: Boolean(e.voiceCloning),
				byok: Boolean(e.byok),
				apiKeyRequired: Boolean(e.byok),
				...(e.extra ? { extra: e.extra() } : {})
			}
		])
	);
}

const byokCloud = (id: string, name: Text, description: Text, logo = `${id}.svg`): Entry => ({
	id,
	name,
	description,
	logo,
	byok: true,
	type: 'cloud'
});

// Built on every call, so that names and descriptions follow the current language.
export function getAiProviderRegistry(): Record<string, ProviderInfo> {
	return build([
		{
			id: 'corvane_pro',
			name: m.ai_provider_corvane_pro_name,
			description: m.ai_provider_corvane_pro_description,
			logo: 'corvane.svg',
			colored: true,
			tier: 'recommended',
			type: 'cloud'
		},
		{
			id: 'local_llm',
			name: m.ai_provider_local_llm_name,
			description: m.ai_provider_local_llm_description,
			logo: 'local.svg',
			tier: 'full_control',
			type: 'local',
			extra: m.provider_selector_tag_setup_required
		},
		byokCloud('google', m.ai_provider_google_name, m.ai_provider_google_description),
		byokCloud('openrouter', m.ai_provider_openrouter_name, m.ai_provider_openrouter_description),
		byokCloud('groq', m.ai_provider_groq_name, m.ai_provider_groq_description),
		byokCloud('cerebras', m.ai_provider_cerebras_name, m.ai_provider_cerebras_description),
		byokCloud('openai', m.ai_provider_openai_name, m.ai_provider_openai_description),
		byokCloud('xai', m.ai_provider_xai_name, m.ai_provider_xai_description),
		byokCloud('perplexity', m.ai_provider_perplexity_name, m.ai_provider_perplexity_description),
		byokCloud('mistral', m.ai_provider_mistral_name, m.ai_provider_mistral_description)
	]);
}

export function getTtsProviderRegistry(): Record<string, ProviderInfo> {
	return build([
		{
			id: 'pocket_tts',
			name: m.tts_provider_pocket_tts_name,
			description: m.tts_provider_pocket_tts_description,
			shortDescription: m.tts_provider_pocket_tts_short_description,
			logo: 'pockettts.svg',
			colored: true,
			tier: 'recommended',
			type: 'local',
			multilingual: true,
			voiceCloning: true
		},
		{
			id: 'corvane_pro',
			name: m.tts_provider_corvane_pro_name,
			description: m.tts_provider_corvane_pro_description,
			logo: 'corvane.svg',
			colored: true,
			tier: 'included',
			type: 'cloud',
			multilingual: true
		},
		{
			id: 'openai_compatible',
			name: m.tts_provider_openai_compatible_name,
			description: m.tts_provider_openai_compatible_description,
			logo: 'local.svg',
			tier: 'full_control',
			extra: m.provider_selector_tag_setup_required
		},
		{
			id: 'edge_tts',
			name: m.tts_provider_edge_tts_name,
			description: m.tts_provider_edge_tts_description,
			logo: 'edge.svg',
			type: 'cloud',
			multilingual: true
		},
		{
			id: 'xvasynth',
			name: m.tts_provider_xvasynth_name,
			description: m.tts_provider_xvasynth_description,
			logo: 'xvasynth.svg',
			type: 'local',
			extra: m.provider_selector_tag_gaming_voices
		},
		{
			...byokCloud('inworld', m.tts_provider_inworld_name, m.tts_provider_inworld_description),
			shortDescription: m.tts_provider_inworld_short_description,
			multilingual: true,
			voiceCloning: true
		},
		{
			...byokCloud('elevenlabs', m.tts_provider_elevenlabs_name, m.tts_provider_elevenlabs_description),
			multilingual: true,
			voiceCloning: true
		},
		{
			...byokCloud('hume', m.tts_provider_hume_name, m.tts_provider_hume_description),
			multilingual: true,
			voiceCloning: true
		},
		{
			id: 'azure',
			name: m.tts_provider_azure_name,
			description: m.tts_provider_azure_description,
			logo: 'azure.svg',
			type: 'cloud',
			multilingual: true
		},
		{
			...byokCloud('openai', m.tts_provider_openai_name, m.tts_provider_openai_description),
			shortDescription: m.tts_provider_openai_short_description,
			multilingual: true
		}
	]);
}

export function getSttProviderRegistry(): Record<string, ProviderInfo> {
	return build([
		{
			id: 'parakeet',
			name: m.stt_provider_parakeet_name,
			description: m.stt_provider_parakeet_description,
			logo: 'parakeet.png',
			colored: true,
			tier: 'recommended',
			type: 'local',
			extra: m.provider_selector_tag_free
		},
		{
			id: 'corvane_pro',
			name: m.stt_provider_corvane_pro_name,
			description: m.stt_provider_corvane_pro_description,
			logo: 'corvane.svg',
			colored: true,
			tier: 'included',
			type: 'cloud'
		}
	]);
}
