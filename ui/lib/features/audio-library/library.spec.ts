import { describe, expect, it } from 'vitest';
import { audioAction, buildTree, fileOf, isFolder, keepExisting, sfxCost, sfxFileName, type TreeNode } from './library';

const shape = (nodes: TreeNode[]): unknown[] =>
	nodes.map((node) => (isFolder(node) ? { [node.id]: shape(node.children) } : node.id));

describe('audio library tree', () => {
	it('nests folders by path, folders first, names in natural order regardless of case and accents', () => {
		const root = buildTree([
			{ name: 'track10.mp3', path: '' },
			{ name: 'track2.mp3', path: '' },
			{ name: 'Écho.wav', path: 'fx' },
			{ name: 'alarm.wav', path: 'alerts' },
			{ name: 'deep.mp3', path: '/fx//robots/' },
			{ name: 'beta.mp3', path: 'fx' }
		]);
		expect(root.id).toBe('ROOT');
		expect(shape(root.children)).toEqual([
			{ 'folder:alerts': ['alerts/alarm.wav'] },
			{ 'folder:fx': [{ 'folder:fx/robots': ['/fx//robots//deep.mp3'] }, 'fx/beta.mp3', 'fx/Écho.wav'] },
			'/track2.mp3',
			'/track10.mp3'
		]);
	});

	it('keeps only checked ids that are still files', () => {
		const entries = [{ name: 'alarm.wav', path: 'alerts' }];
		expect(keepExisting(['alerts/alarm.wav', '/gone.mp3'], entries)).toEqual(['alerts/alarm.wav']);
	});
});

describe('audio file chooser answer', () => {
	it.each([
		['/top.mp3', { path: '', name: 'top.mp3' }],
		['alerts/alarm.wav', { path: 'alerts', name: 'alarm.wav' }],
		['a/b/c.MP3', { path: 'a/b', name: 'c.MP3' }],
		['bare.wav', { path: '', name: 'bare.wav' }]
	])('%s is %j', (id, file) => expect(fileOf(id)).toEqual(file));

	it('answers only the playable files, in any letter case', () => {
		const answer = audioAction({
			checked: ['/a.MP3', '/notes.txt', 'x/b.Wav'],
			volume: 0.5,
			wait: true,
			resume: false,
			stop: false
		});
		expect(answer).toEqual({
			audio: {
				files: [
					{ path: '', name: 'a.MP3' },
					{ path: 'x', name: 'b.Wav' }
				],
				volume: 0.5,
				wait: true,
				resume: false,
				stop: false
			}
		});
	});
});

describe('sound effect generation', () => {
	it.each([
		['', ''],
		['Laser  Blast!', '11L-laser-blast'],
		['Roboter-Stimme Grüße', '11L-roboterstimme-grusse'],
		['a'.repeat(30) + ' ' + 'b'.repeat(29), '11L-' + 'a'.repeat(30) + '-' + 'b'.repeat(9)]
	])('prompt %j names the file %j', (prompt, name) => expect(sfxFileName(prompt)).toBe(name));

	it.each([
		[true, 7, 100],
		[false, 4, 100],
		[false, 0.5, 13],
		[false, 22, 550]
	])('auto %s, %s s costs %s characters', (auto, seconds, cost) => expect(sfxCost(auto, seconds)).toBe(cost));
});
