// The OpenAI-compatible server's voice list, asked again only when the key, the address or the endpoint changed
// (or the last answer was empty).
import { m } from '$lib/kit/i18n';
import { VoicesService } from '$lib/platform/core';
import type { OpenaiCompatibleVoice } from '$lib/platform/core/records/conversation';
import type { SelectOption } from '$lib/kit/components';

export interface CompatibleTriple {
	apiKey: string;
	baseUrl: string;
	voicesEndpoint: string;
}

export interface CompatibleList {
	options: SelectOption[];
	error: string;
}

type Fetch = (triple: CompatibleTriple) => Promise<OpenaiCompatibleVoice[]>;

const EMPTY: CompatibleList = { options: [], error: '' };
const same = (a: CompatibleTriple | null, b: CompatibleTriple) =>
	a !== null && a.apiKey === b.apiKey && a.baseUrl === b.baseUrl && a.voicesEndpoint === b.voicesEndpoint;

export function createCompatibleVoices(fetch: Fetch) {
	let last: CompatibleTriple | null = null;
	let list: CompatibleList = EMPTY;
	return async function load(triple: CompatibleTriple): Promise<CompatibleList> {
		if (!triple.apiKey.trim() || !triple.baseUrl.trim()) return EMPTY;
		if (same(last, triple) && list.options.length > 0) return list;
		last = { ...triple };
		try {
			const answer = (await fetch(triple)) ?? [];
			list = {
				options: answer
					.filter((voice) => Boolean(voice?.id))
					.map((voice) => ({ label: String(voice.name || voice.id), value: String(voice.id) })),
				error: ''
			};
		} catch (error) {
			last = null;
			list = { options: [], error: (error instanceof Error && error.message) || m.voices_load_failed() };
		}
		return list;
	};
}

export const loadCompatibleVoices = createCompatibleVoices((triple) => VoicesService.getOpenaiCompatibleVoices(triple));
