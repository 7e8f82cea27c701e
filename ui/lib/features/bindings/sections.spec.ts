import { describe, expect, it } from 'vitest';
import { KeyboardActionKey } from './keyboardKeys';
import {
	editorSections,
	resolveSection,
	sectionNavItems,
	sectionOptions,
	settingsSections,
	type SectionRegistry
} from './sections';

describe('resolveSection', () => {
	it.each<[SectionRegistry, string, string | undefined]>([
		[editorSections, 'CMD', 'commands'],
		[editorSections, 'Skills', 'skills'],
		[editorSections, 'mcp', 'mcp'],
		[settingsSections, 'audio', 'sound'],
		[settingsSections, 'Local-AI', 'general'],
		[settingsSections, 'api-keys', 'secrets'],
		[settingsSections, 'cmd', undefined],
		[editorSections, 'nothing', undefined]
	])('%#: %s finds %s', (registry, text, id) => {
		expect(resolveSection(registry, text)?.id).toBe(id);
	});

	it('turns a registry into options and navigation items in its order', () => {
		expect(sectionOptions(editorSections).map((o) => [o.value, o.label])).toEqual([
			['general', 'General'],
			['tts', 'Text to Speech (TTS)'],
			['memory', 'Persistent memory'],
			['commands', 'Commands'],
			['skills', 'Skills'],
			['mcp', 'MCP Servers']
		]);
		const items = sectionNavItems(settingsSections, { secrets: 2 });
		expect(items.map((i) => i.id)).toEqual(['general', 'starcitizen', 'hud', 'sound', 'stt', 'tts', 'secrets']);
		expect(items.find((i) => i.id === 'secrets')?.badge).toBe(2);
		expect(items[0]).not.toHaveProperty('badge');
	});
});

describe('KeyboardActionKey', () => {
	it('has 227 names, 45 of them standing for one character', () => {
		const entries = Object.entries(KeyboardActionKey);
		expect(entries).toHaveLength(227);
		const characters = entries.filter(([name, value]) => name !== value);
		expect(characters).toHaveLength(45);
		expect(characters.every(([, value]) => value.length === 1)).toBe(true);
		expect([KeyboardActionKey.backspaceAlias, KeyboardActionKey.newline, KeyboardActionKey.digit0]).toEqual([
			'\b',
			'\n',
			'0'
		]);
	});
});
