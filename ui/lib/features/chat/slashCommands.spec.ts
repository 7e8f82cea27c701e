import { describe, expect, it } from 'vitest';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import {
	createCommandTable,
	filterOptions,
	ghostText,
	matchCommands,
	numericValue,
	offeredCommands,
	type ParameterSource
} from './slashCommands';

const config = (extra: Partial<CorvaneConfig> = {}): CorvaneConfig => ({
	name: 'Clippy',
	features: { conversation_provider: 'openai', tts_provider: 'edge_tts', condense_conversation: true },
	persistent_memory: true,
	...extra
});

describe('slash commands', () => {
	const table = createCommandTable({ hudSupported: async () => false });
	const offered = offeredCommands(table, config());
	const names = (text: string, list = offered) => matchCommands(text, list).map((m) => m.matched);

	it.each([
		['/c', ['/configure', '/clear', '/copy', '/context']],
		['/con', ['/configure', '/context']],
		['/ai', ['/ai-provider']],
		['/r', ['/reset']],
		['/VOL', ['/volume']],
		['/x', []]
	])('%s offers %j', (text, expected) => {
		expect(names(text)).toEqual(expected);
	});

	it('shows what follows the typed text of the highlighted match', () => {
		const matches = matchCommands('/c', offered);
		expect(ghostText('/c', matches[0])).toBe('onfigure');
		expect(ghostText('/r', matchCommands('/r', offered)[0])).toBe('eset');
		expect(ghostText('/c', undefined)).toBe('');
	});

	it('offers gated commands only when their test passes', () => {
		const plain = offeredCommands(
			table,
			config({
				features: { conversation_provider: 'openai', tts_provider: 'edge_tts', condense_conversation: false },
				persistent_memory: false
			})
		);
		expect(names('/sum', plain)).toEqual([]);
		expect(names('/f', plain)).toEqual([]);
		expect(names('/sum')).toEqual(['/summarize']);
		expect(names('/f')).toEqual(['/forget']);
		expect(offeredCommands(table, null).some((c) => c.capabilityGate)).toBe(false);
	});

	it('leaves "hud" out of the settings sections unless the core supports it', async () => {
		const load = (hud: boolean | Error) => {
			const source = createCommandTable({
				hudSupported: async () => {
					if (hud instanceof Error) throw hud;
					return hud;
				}
			}).find((c) => c.name === '/settings')!.parameterSource as Extract<ParameterSource, { type: 'async' }>;
			return source.load().then((options) => options.map((o) => o.value));
		};
		expect(await load(false)).not.toContain('hud');
		expect(await load(new Error('down'))).not.toContain('hud');
		expect(await load(true)).toContain('hud');
	});

	it('filters options by value, label or alias, ignoring case', () => {
		const options = [
			{ label: 'OpenAI', value: 'openai' },
			{ label: 'Edge TTS', value: 'edge_tts', aliases: ['microsoft'] }
		];
		expect(filterOptions(options, 'EDGE').map((o) => o.value)).toEqual(['edge_tts']);
		expect(filterOptions(options, 'micro').map((o) => o.value)).toEqual(['edge_tts']);
		expect(filterOptions(options, '')).toHaveLength(2);
	});

	it('takes a typed number only within the range', () => {
		const volume = table.find((c) => c.name === '/volume')!.parameterSource!;
		expect([numericValue('33', volume), numericValue('0', volume), numericValue('100', volume)]).toEqual([
			'33',
			'0',
			'100'
		]);
		expect([numericValue('150', volume), numericValue('-1', volume), numericValue('abc', volume)]).toEqual([
			null,
			null,
			null
		]);
	});
});
