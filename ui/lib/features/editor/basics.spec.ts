import { describe, expect, it } from 'vitest';
import { checkName } from '$lib/features/workspace';
import { ApiError } from '$lib/platform/core';
import {
	TOKEN_LIMIT,
	createBackstoryLimit,
	createDragCounter,
	createRestoreCheck,
	deletePhraseMatches,
	enhanceErrorText,
	firstAvatarFile,
	resolveTab,
	summaryText,
	tokenEstimate
} from './basics';

const apiError = (status: number, body: unknown) =>
	new ApiError(
		{ method: 'POST', url: '/local-ai/enhance-backstory' },
		{ url: 'http://core/local-ai/enhance-backstory', ok: false, status, statusText: '', body },
		'failed'
	);

/** A text whose estimate is just above or at most the limit. */
function textOf(tokens: number): string {
	let text = '';
	while (tokenEstimate(text + 'word ') <= tokens) text += 'word ';
	return text;
}

describe('editor basics', () => {
	it.each([
		['CMD', 'commands'],
		['cmds', 'commands'],
		['Text-To-Speech', 'tts'],
		['mcp', 'mcp'],
		['nothing', 'general'],
		[null, 'general'],
		['', 'general']
	])('?tab=%s opens %s', (tab, id) => {
		expect(resolveTab(tab)).toBe(id);
	});

	it('keeps the backstory within the limit while typing, from the loaded text on', () => {
		const within = textOf(TOKEN_LIMIT);
		const above = within + 'word word word word word word word word';
		expect(tokenEstimate(above)).toBeGreaterThan(TOKEN_LIMIT);
		// A loaded text above the limit: edits that stay above go back to it, one that fits stays.
		const limit = createBackstoryLimit(above);
		expect(limit.input(above + ' more')).toBe(above);
		expect(limit.input(within)).toBe(within);
		expect(limit.input(above)).toBe(within);
		limit.reset('another Corvane');
		expect(limit.input(above)).toBe('another Corvane');
		expect(tokenEstimate('')).toBe(0);
	});

	it('drops restore answers that are no longer the latest and counts failures as no', async () => {
		const answers: ((value: unknown) => void)[] = [];
		const failures: ((error: unknown) => void)[] = [];
		const check = createRestoreCheck(
			() =>
				new Promise((resolve, reject) => {
					answers.push(resolve);
					failures.push(reject);
				})
		);
		const older = check(true);
		const newer = check(true);
		answers[0](true);
		answers[1](false);
		expect(await older).toBeUndefined();
		expect(await newer).toBe(false);
		const failing = check(true);
		failures[2](new Error('down'));
		expect(await failing).toBe(false);
		expect(await check(false)).toBe(false);
		expect(answers).toHaveLength(3);
	});

	it('counts drags never below zero and takes the first PNG or JPEG of a drop', () => {
		const drag = createDragCounter();
		expect([drag.leave(), drag.enter(), drag.enter(), drag.leave(), drag.reset()]).toEqual([0, 1, 2, 1, 0]);
		const gif = new File(['g'], 'a.gif', { type: 'image/gif' });
		const png = new File(['p'], 'b.png', { type: 'image/png' });
		const jpeg = new File(['j'], 'c.jpg', { type: 'image/jpeg' });
		expect(firstAvatarFile([gif])).toBeUndefined();
		expect(firstAvatarFile([gif, png, jpeg])).toBe(png);
		expect(firstAvatarFile([jpeg, png])).toBe(jpeg);
		expect(firstAvatarFile(null)).toBeUndefined();
	});

	it.each([
		['kill Clippy', true],
		['Kill Clippy', false],
		['kill clippy', false],
		['kill Clippy ', false],
		['killClippy', false],
		['', false]
	])('the delete phrase %o deletes Clippy: %s', (answer, deletes) => {
		expect(deletePhraseMatches(answer, 'Clippy')).toBe(deletes);
	});

	it.each([
		['  Clippy Two ', { name: 'Clippy Two' }],
		['Clippy', { cancel: true }],
		['   ', { cancel: true }],
		['CLIPPY', { name: 'CLIPPY' }],
		['-Clippy', { error: 'The name can only contain letters, numbers, spaces and hyphens.' }],
		['Clippy!', { error: 'The name can only contain letters, numbers, spaces and hyphens.' }],
		['sparky', { error: "A Corvane named 'sparky' already exists." }]
	])('renaming Clippy to %o gives %o', (text, result) => {
		expect(
			checkName(text, { rule: 'rename', taken: ['Clippy', 'Sparky'], entity: 'Corvane', current: 'Clippy' })
		).toEqual(result);
	});

	it.each([
		[apiError(503, { detail: 'The local AI is not running' }), 'The local AI is not running'],
		[apiError(400, { detail: 'Backstory is empty' }), 'Backstory is empty'],
		[apiError(500, { detail: 'boom' }), 'boom'],
		[apiError(422, { detail: 'not this one' }), 'Failed to enhance backstory. Please try again.'],
		[apiError(503, {}), 'Failed to enhance backstory. Please try again.'],
		[new Error('network'), 'Failed to enhance backstory. Please try again.']
	])('an enhance failure says what it should (%#)', (error, text) => {
		expect(enhanceErrorText(error)).toBe(text);
	});

	it('writes a listed change summary as lines', () => {
		expect(summaryText(['Shorter', 'Clearer tone'])).toBe('- Shorter\n- Clearer tone');
		expect(summaryText('As text')).toBe('As text');
		expect(summaryText(undefined)).toBe('');
	});
});
