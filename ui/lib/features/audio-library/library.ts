// The user's sound files as a tree, the chooser's answer and the names of generated sound effects.
import { writable } from 'svelte/store';
import { slug } from '$lib/kit/utils/slug';
import type { AudioAction, AudioFileRef } from '$lib/platform/core/records/configuration';

export interface FolderNode {
	id: string;
	name: string;
	children: TreeNode[];
}

export interface FileNode {
	id: string;
	name: string;
	file: AudioFileRef;
}

export type TreeNode = FolderNode | FileNode;

export const isFolder = (node: TreeNode): node is FolderNode => 'children' in node;

/** The key of a file among the players: its path, "/" and its name. */
export const fileKey = (file: AudioFileRef) => `${file.path}/${file.name}`;

/** The key of the file last started from a player, or null. */
export const currentAudioLibraryFile = writable<string | null>(null);

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

function sortLevel(nodes: TreeNode[]): TreeNode[] {
	nodes.sort((a, b) => Number(isFolder(b)) - Number(isFolder(a)) || collator.compare(a.name, b.name));
	for (const node of nodes) if (isFolder(node)) sortLevel(node.children);
	return nodes;
}

/** Folders from the entries' paths, folders before files and names in natural order on every level. */
export function buildTree(entries: AudioFileRef[]): FolderNode {
	const root: FolderNode = { id: 'ROOT', name: '', children: [] };
	for (const entry of entries) {
		let folder = root;
		let path = '';
		for (const part of (entry.path ?? '').split('/').filter(Boolean)) {
			path = path ? `${path}/${part}` : part;
			const id = `folder:${path}`;
			let next = folder.children.find((node): node is FolderNode => isFolder(node) && node.id === id);
			if (!next) {
				next = { id, name: part, children: [] };
				folder.children.push(next);
			}
			folder = next;
		}
		folder.children.push({ id: fileKey(entry), name: entry.name, file: entry });
	}
	sortLevel(root.children);
	return root;
}

/** The checked ids that are still files of the library. */
export function keepExisting(checked: string[], entries: AudioFileRef[]): string[] {
	const present = new Set(entries.map(fileKey));
	return checked.filter((id) => present.has(id));
}

export const isPlayable = (id: string) => /\.(mp3|wav)$/i.test(id);

/** A chosen id as the action's file: path before its last "/", name after it. */
export function fileOf(id: string): AudioFileRef {
	const cut = id.lastIndexOf('/');
	return cut < 0 ? { path: '', name: id } : { path: id.slice(0, cut), name: id.slice(cut + 1) };
}

export interface ChooserChoice {
	checked: string[];
	volume: number;
	wait: boolean;
	resume: boolean;
	stop: boolean;
}

/** The chooser's answer: the playable files among the chosen ones. */
export function audioAction({ checked, volume, wait, resume, stop }: ChooserChoice): { audio: AudioAction } {
	return { audio: { files: checked.filter(isPlayable).map(fileOf), volume, wait, resume, stop } };
}

/** The file name offered for a prompt: "11L-" and the prompt's slug, at most 40 characters of it. */
export const sfxFileName = (prompt: string) => (prompt ? `11L-${slug(prompt, { hyphens: 'drop' }).slice(0, 40)}` : '');

/** Characters a generation costs: a flat 100 when the length is left to the service. */
export const sfxCost = (autoDuration: boolean, seconds: number) => (autoDuration ? 100 : Math.round(seconds * 25));
