import { describe, expect, it } from 'vitest';
import {
	insertPicture,
	linkQuery,
	mergeRequest,
	plainExcerpt,
	requestLink,
	suggestions,
	threads,
	visibleRequests
} from './board';
import type { FeatureComment, FeatureRequest } from './types';

const request = (id: string, fields: Partial<FeatureRequest> = {}): FeatureRequest => ({
	id,
	title: `Request ${id}`,
	body: '',
	status: 'open',
	votes: 0,
	voted: false,
	mine: false,
	by_team: false,
	comments: 0,
	created_at: '2026-01-01T00:00:00Z',
	...fields
});

describe('plainExcerpt', () => {
	it.each([
		['![shot](https://x/y.png) Text', 'Text'],
		['See [the docs](https://x) now', 'See the docs now'],
		['# Title\n## Sub', 'Title Sub'],
		['   ### three spaces\n    #### four spaces', 'three spaces #### four spaces'],
		['> quoted\n- dash\n* star\n+ plus\n12. twelve', 'quoted dash star plus twelve'],
		['**bold** __under__ *it* _it_ ~~gone~~ `code`', 'bold under it it gone code'],
		['snake_case_word', 'snakecaseword'],
		['  many\n\n\tblanks  ', 'many blanks'],
		['#tag at the start', 'tag at the start'],
		['', ''],
		[null, '']
	])('%j → %j', (body, text) => {
		expect(plainExcerpt(body)).toBe(text);
	});
});

describe('visibleRequests', () => {
	const list = [
		request('a', { votes: 2, created_at: '2026-01-01T00:00:00Z', title: 'Voice macros' }),
		request('b', { votes: 5, created_at: '2026-01-02T00:00:00Z', status: 'planned', body: 'More VOICES please' }),
		request('c', { votes: 2, created_at: '2026-01-03T00:00:00Z', status: 'weird' }),
		request('d', { votes: 9, created_at: '2026-01-04T00:00:00Z', status: 'complete' }),
		request('e', { votes: 1, created_at: '2026-01-05T00:00:00Z', status: 'closed' }),
		request('f', { votes: 0, created_at: '2026-01-06T00:00:00Z', status: 'under_review' }),
		request('g', { votes: 0, created_at: '2026-01-07T00:00:00Z', status: 'in_progress' })
	];
	it.each([
		['active', 'top', '', ['b', 'c', 'a', 'g', 'f']],
		['active', 'new', '', ['g', 'f', 'c', 'b', 'a']],
		['complete', 'top', '', ['d']],
		['closed', 'new', '', ['e']],
		['active', 'top', '  VOICE ', ['b', 'a']],
		['active', 'top', 'macros voices', []],
		['active', 'top', 'Request g', ['g']],
		['complete', 'top', 'voice', []]
	] as const)('tab %s, sort %s, search %j → %j', (tab, sort, search, ids) => {
		expect(visibleRequests(list, { tab, sort, search }).map((r) => r.id)).toEqual(ids);
	});
});

describe('request links', () => {
	it.each([
		['#', { start: 0, query: '' }],
		['see #voi', { start: 4, query: 'voi' }],
		['line\n#x', { start: 5, query: 'x' }],
		['a\t#b', { start: 2, query: 'b' }],
		['word#voi', null],
		['#voi ce', null],
		['#a#b', null],
		['#a[b', null],
		['#(x', null],
		[`#${'x'.repeat(40)}`, { start: 0, query: 'x'.repeat(40) }],
		[`#${'x'.repeat(41)}`, null]
	])('text before the caret %j → %j', (before, found) => {
		expect(linkQuery(before)).toEqual(found);
	});

	it('suggests up to six requests whose title holds the query, leaving one out', () => {
		const list = Array.from({ length: 8 }, (_, n) => request(`r${n}`, { title: n % 2 ? `Voice ${n}` : `Macro ${n}` }));
		expect(suggestions(list, '', null).map((r) => r.id)).toEqual(['r0', 'r1', 'r2', 'r3', 'r4', 'r5']);
		expect(suggestions(list, 'VOICE', 'r3').map((r) => r.id)).toEqual(['r1', 'r5', 'r7']);
		expect(suggestions(list, 'nothing', null)).toEqual([]);
	});

	it('links a request by its title without brackets', () => {
		expect(requestLink({ id: 'x1', title: 'Use [brackets] ]here[' })).toBe('[#Use brackets here](#request-x1)');
	});
});

describe('insertPicture', () => {
	it.each([
		['', 0, '![](U)\n', 7],
		['Hello', 5, 'Hello\n![](U)\n', 13],
		['Hello\n', 6, 'Hello\n![](U)\n', 13],
		['Hello world', 5, 'Hello\n![](U)\n world', 13],
		['ab', 99, 'ab\n![](U)\n', 10]
	])('%j at %i → %j with the caret at %i', (text, at, result, caret) => {
		expect(insertPicture(text, at, 'U')).toEqual({ text: result, caret });
	});
});

describe('mergeRequest', () => {
	it('takes the changed fields over the entry of the same id, puts a new one first, leaves no list alone', () => {
		const list = [request('a', { votes: 1 }), request('b')];
		expect(mergeRequest(list, { id: 'a', votes: 2, voted: true })).toEqual([
			request('a', { votes: 2, voted: true }),
			request('b')
		]);
		expect(mergeRequest(list, request('n'))?.map((r) => r.id)).toEqual(['n', 'a', 'b']);
		expect(mergeRequest(null, request('n'))).toBeNull();
	});
});

describe('threads', () => {
	it('keeps the order received and hangs replies under their comment', () => {
		const c = (id: string, parent_id: string | null = null) => ({ id, parent_id }) as FeatureComment;
		const shaped = threads([c('1'), c('2'), c('r1', '1'), c('3'), c('r2', '2'), c('r3', '1')]);
		expect(shaped.map((t) => [t.comment.id, t.replies.map((r) => r.id)])).toEqual([
			['1', ['r1', 'r3']],
			['2', ['r2']],
			['3', []]
		]);
	});
});
