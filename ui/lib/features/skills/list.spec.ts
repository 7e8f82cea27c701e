import { get, writable } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import type { CorvaneSkillEntry, SkillInfo } from '$lib/platform/core/records/configuration';
import type { Settings } from '$lib/platform/core/records/settings';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { unmetRequirements } from '$lib/features/setup';
import { register } from './handlers';
import {
	createHiddenSkills,
	filterSkills,
	groupSkills,
	loadSkills,
	orderSkills,
	skillText,
	toolsCountText,
	verdictBadge
} from './list';
import { skillVerdicts } from './state';

const skill = (name: string, extra: Partial<SkillInfo> = {}, tags: string[] = []): SkillInfo => ({
	name,
	...extra,
	config: { name, display_name: extra.config?.display_name ?? name, tags }
});
const entry = (info: SkillInfo, is_enabled = false): CorvaneSkillEntry => ({ skill: info, is_enabled });

describe('requirements of a skill', () => {
	const settings = (on: { hud?: boolean; gamelog?: boolean; telemetry?: boolean }) =>
		({
			hud_server: { enabled: Boolean(on.hud) },
			sc_gamelog: { enabled: Boolean(on.gamelog) },
			sc_telemetry: { enabled: Boolean(on.telemetry) }
		}) as unknown as Settings;

	it.each([
		['all met', ['hud_server', 'sc_gamelog'], { hud: true, gamelog: true }, true, []],
		['HUD support not yet known: only the setting counts', ['hud_server'], { hud: true }, null, []],
		['HUD support unknown, setting off', ['hud_server'], {}, null, ['skills_requires_hud_server']],
		['no HUD support: one link, not two', ['hud_server'], {}, false, ['skills_requires_hud_unsupported']],
		[
			'every unmet requirement, not only the first',
			['sc_telemetry', 'hud_server', 'sc_gamelog'],
			{},
			true,
			['skills_requires_sc_gamelog', 'skills_requires_sc_telemetry', 'skills_requires_hud_server']
		],
		['other entries are ignored', ['network'], {}, false, []]
	] as const)('%s', (_name, requires, on, hud, expected) => {
		expect(unmetRequirements({ requires: [...requires] }, settings(on), hud)).toEqual(expected);
	});
});

describe('verdicts', () => {
	it.each([
		['legacy_v2', 'Needs update', 'Incompatible (legacy). Update this skill to re-enable it.'],
		['quarantined', 'Disabled', 'Disabled. This skill failed validation.'],
		['failed', 'Error', 'Disabled. This skill failed to load.']
	])('%s shows "%s" with its long text as title', (outcome, text, title) => {
		expect(verdictBadge(outcome)).toEqual({ text, title });
	});

	it.each([['verified'], ['toString'], [undefined]])('%s shows no badge', (outcome) => {
		expect(verdictBadge(outcome)).toBeNull();
	});

	it('a load merges the verdicts, and a later registration message changes the badge', async () => {
		skillVerdicts.set({ Radio: 'verified' });
		await loadSkills(
			{
				getCorvaneSkills: async () => [],
				getMissingCorvaneSkills: async () => [],
				getSkillVerdicts: async () => [{ skill: 'Clock', outcome: 'legacy_v2' }]
			},
			'General',
			'Clippy',
			(name, outcome) => skillVerdicts.set(name, outcome)
		);
		FakeSocket.all = [];
		const { service, open } = fakeConnection();
		register(service, { trackEvent: vi.fn() });
		open().receive({ command: 'skill_registered', skill: 'Clock', origin: 'custom', outcome: 'quarantined' });
		expect(get(skillVerdicts)).toEqual({ Radio: 'verified', Clock: 'quarantined' });
		expect(verdictBadge(get(skillVerdicts).Clock)?.text).toBe('Disabled');
	});
});

describe('loading a Corvane’s skills', () => {
	const core = (missing: () => Promise<{ name: string }[]>) => ({
		getCorvaneSkills: async () => [entry(skill('Timer'), true), entry(skill('Weather'))],
		getMissingCorvaneSkills: missing,
		getSkillVerdicts: async () => Promise.reject(new Error('down'))
	});

	it('keeps the names of skills the Corvane names but lacks, so a later save does not drop them', async () => {
		const load = await loadSkills(
			core(async () => [{ name: 'Retired' }]),
			'General',
			'Sparky',
			() => {}
		);
		expect(load.discoverable).toEqual(['Timer', 'Retired']);
		expect(load.missing).toEqual([{ name: 'Retired' }]);
	});

	it('counts failed extras as none', async () => {
		const load = await loadSkills(
			core(() => Promise.reject(new Error('down'))),
			'General',
			'Sparky',
			() => {}
		);
		expect(load.missing).toEqual([]);
		expect(load.discoverable).toEqual(['Timer']);
	});
});

describe('the list', () => {
	const entries = [
		entry(skill('zeta', { is_custom: true }, ['fun'])),
		entry(skill('beta', {}, ['work'])),
		entry(skill('Alpha', { is_local: true }), true),
		entry(skill('gamma', {}, ['fun', 'work']))
	];

	it('orders enabled first, then by display name', () => {
		expect(orderSkills(entries, 'en').map((e) => e.skill.name)).toEqual(['Alpha', 'beta', 'gamma', 'zeta']);
	});

	it.each([
		['by name, ignoring case', 'ALP', [], ['Alpha']],
		['by one of the chosen tags', '', ['fun'], ['zeta', 'gamma']],
		['search and tags together', 'g', ['work'], ['gamma']]
	])('filters %s', (_name, search, tags, names) => {
		expect(filterSkills(entries, search, tags).map((e) => e.skill.name)).toEqual(names);
	});

	it('groups custom (custom or local), core and hidden skills; hidden wins', () => {
		const groups = groupSkills(entries, new Set(['zeta', 'beta']));
		expect(
			Object.fromEntries(
				Object.entries(groups).map(([k, v]) => [k, (v as CorvaneSkillEntry[]).map((e) => e.skill.name)])
			)
		).toEqual({
			custom: ['Alpha'],
			core: ['gamma'],
			hidden: ['zeta', 'beta']
		});
	});

	it.each([
		[3, 3, '3 tools'],
		[1, 1, '1 tool'],
		[3, 1, '1/3 tools'],
		[0, 0, '0 tools']
	])('names %i tools with %i on as "%s"', (count, enabled, text) => {
		expect(toolsCountText(count, enabled)).toBe(text);
	});

	it.each([
		['plain text', 'Hi', 'de', 'Hi'],
		['the locale’s text', { en: 'Hi', de: 'Hallo' }, 'de', 'Hallo'],
		['English where the locale’s text is empty', { en: 'Hi', de: '' }, 'de', 'Hi'],
		['nothing', undefined, 'en', '']
	])('shows %s', (_name, text, locale, shown) => {
		expect(skillText(text, locale)).toBe(shown);
	});
});

describe('hidden skills', () => {
	it.each([
		['not a list', '{"a":1}'],
		['not text at all', 42]
	])('count as none when the stored value is %s, and are written on each change', (_name, stored) => {
		const store = writable<unknown>(stored);
		const hidden = createHiddenSkills(store);
		expect(get(hidden).size).toBe(0);
		hidden.hide('Weather');
		hidden.hide('Timer');
		hidden.unhide('Weather');
		expect(get(store)).toEqual(['Timer']);
	});
});
