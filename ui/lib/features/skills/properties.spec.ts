import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CustomProperty, VoiceSelection } from '$lib/platform/core/records/configuration';
import {
	addVoices,
	commitRange,
	optionNumber,
	propertyBlocks,
	resetPropertyMemory,
	sortProperties,
	voiceLabel,
	voiceProviders,
	warnUnknownGroups
} from './properties';

const prop = (id: string, property_type: string, extra: Partial<CustomProperty> = {}): CustomProperty => ({
	id,
	name: id,
	property_type,
	value: null,
	...extra
});

beforeEach(() => resetPropertyMemory());

describe('layout of the properties', () => {
	it('sorts ungrouped ones by kind, unknown kinds first, required first within a kind, else as given', () => {
		const sorted = sortProperties([
			prop('flag', 'boolean'),
			prop('count', 'number'),
			prop('name', 'string'),
			prop('device', 'audio_device'),
			prop('title', 'string', { required: true }),
			prop('notes', 'textarea'),
			prop('sound', 'audio_files'),
			prop('path', 'directory')
		]);
		expect(sorted.map((p) => p.id)).toEqual(['device', 'sound', 'notes', 'title', 'name', 'path', 'count', 'flag']);
	});

	it('puts strays with the ungrouped, keeps a group’s order, lists no toggle and drops empty blocks', () => {
		const blocks = propertyBlocks(
			[
				prop('z_text', 'string', { group: 'extras' }),
				prop('extras_on', 'boolean', { group: 'extras' }),
				prop('a_flag', 'boolean', { group: 'extras' }),
				prop('lost', 'string', { group: 'nowhere' }),
				prop('plain', 'number')
			],
			[
				{ id: 'extras', name: 'Extras', toggle: 'extras_on' },
				{ id: 'empty', name: 'Empty' },
				{ id: 'only_toggle', name: 'Only toggle', toggle: 'plain' }
			]
		);
		expect(blocks.ungrouped.map((p) => p.id)).toEqual(['lost']);
		expect(blocks.strays.map((p) => p.id)).toEqual(['lost']);
		expect(blocks.groups.map((b) => [b.group.id, b.properties.map((p) => p.id), b.toggle?.id])).toEqual([
			['extras', ['z_text', 'a_flag'], 'extras_on'],
			['only_toggle', [], 'plain']
		]);
	});

	it('warns about strays once per owner for the whole run', () => {
		const warn = vi.fn();
		const strays = [prop('a', 'string'), prop('b', 'string')];
		warnUnknownGroups('Radio', strays, warn);
		warnUnknownGroups('Radio', strays, warn);
		warnUnknownGroups('Radio', [], warn);
		warnUnknownGroups('Clock', [], warn);
		warnUnknownGroups('Clock', strays.slice(1), warn);
		expect(warn.mock.calls).toEqual([['a, b'], ['b']]);
	});
});

describe('ranges', () => {
	const bounds = { min: 0, max: 100 };
	it.each([
		['kept inside', [20, 80], [20, 80]],
		['low that is no number snaps to min', ['abc', 80], [0, 80]],
		['high that is no number snaps to max', [20, ''], [20, 100]],
		['outside the bounds is clamped', [-5, 150], [0, 100]],
		['low above high becomes high', [90, 40], [40, 40]],
		['typed numbers as text count', ['10', '30'], [10, 30]]
	] as const)('%s', (_name, value, expected) => {
		expect(commitRange([...value] as [unknown, unknown], bounds)).toEqual(expected);
	});

	it.each([
		['given', [{ label: 'max', value: 5 }], 5],
		['missing', [], 100],
		['not a number', [{ label: 'max', value: 'lots' }], 100],
		['zero', [{ label: 'max', value: 0 }], 0]
	])('takes a bound from the options when %s', (_name, options, expected) => {
		expect(optionNumber(prop('r', 'range_slider', { options }), 'max', 100)).toBe(expected);
	});
});

describe('voices', () => {
	const entry = (provider: string, voice: VoiceSelection['voice']): VoiceSelection => ({ provider, voice });

	it.each([
		['the same text voice', entry('edge_tts', 'en-GB-Ryan'), 3],
		['the same voice id', entry('elevenlabs', { id: 'v1', name: 'Other name' }), 3],
		['another voice id', entry('elevenlabs', { id: 'v2', name: 'Rachel' }), 4],
		['the same id with another provider', entry('hume', { id: 'v1' }), 4],
		['the same model folder and voice name', entry('xvasynth', { model_directory: 'sk', voice_name: 'lydia' }), 3],
		['the same folder, another voice name', entry('xvasynth', { model_directory: 'sk', voice_name: 'serana' }), 4]
	])('adding %s twice gives %i entries', (_name, picked, count) => {
		const list = [
			entry('edge_tts', 'en-GB-Ryan'),
			entry('elevenlabs', { id: 'v1', name: 'Rachel' }),
			entry('xvasynth', { model_directory: 'sk', voice_name: 'lydia' })
		];
		const next = addVoices(list, [picked, picked]);
		expect(next).toHaveLength(count);
		expect(next.slice(0, 3)).toEqual(list);
	});

	it.each([
		['en-GB-Ryan', 'en-GB-Ryan'],
		[{ id: 'v1', name: 'Rachel' }, 'Rachel'],
		[{ model_directory: 'sk', voice_name: 'lydia' }, 'sk/lydia']
	])('names %j "%s"', (voice, label) => {
		expect(voiceLabel(voice)).toBe(label);
	});

	it('offers providers that need a key only once the key is set', () => {
		const keys = { elevenlabs: 'elevenlabs', hume: 'hume' };
		expect(voiceProviders(['edge_tts', 'elevenlabs', 'hume'], keys, (name) => name === 'hume')).toEqual([
			'edge_tts',
			'hume'
		]);
	});
});
