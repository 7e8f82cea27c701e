// The feature-request board of a signed-in user against the web API fake, seeded through its control routes:
// search and tabs, merged requests, threads with replies and deletion, the vote guard, a new request with a
// pasted picture and a request link, and the rate limit.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { APP, signInAs, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
const USER = 'board@corvane.test';
let world;
let opened;

const control = async (path, body, method = 'POST') => {
	const answer = await fetch(`${world.api.url}/__fake/${path}`, {
		method,
		headers: { 'content-type': 'application/json' },
		body: body && JSON.stringify(body)
	});
	assert.ok(answer.ok, `${path}: ${answer.status}`);
};

before(async () => {
	world = await startSignInWorld({ api: { termsAccepted: true } });
	await control('feature-requests', {
		requests: [
			{
				id: 'voice',
				title: 'Voice macros',
				body: 'Record **macros** by [voice](https://example.invalid)',
				status: 'planned',
				votes: 7,
				created_at: '2026-01-03T00:00:00Z',
				comments: [
					{ id: 'c1', body: 'Great idea', author_email: USER },
					{ id: 'c1r', parent_id: 'c1', body: 'Agreed' },
					{ id: 's1', status: 'planned', by_team: true },
					{ id: 'c2', body: 'Team here', by_team: true }
				]
			},
			{ id: 'hud', title: 'HUD themes', votes: 3, created_at: '2026-01-02T00:00:00Z' },
			{ id: 'old', title: 'Old idea', created_at: '2026-01-01T00:00:00Z', merged_into: 'voice' },
			{ id: 'loop-a', title: 'Loop A', created_at: '2025-12-01T00:00:00Z', merged_into: 'loop-b' },
			{ id: 'loop-b', title: 'Loop B', created_at: '2025-12-02T00:00:00Z', merged_into: 'loop-a' },
			{ id: 'done', title: 'Shipped thing', status: 'complete' }
		]
	});
});
after(async () => {
	await opened?.close();
	await world?.close();
});

const cards = () =>
	opened.page.locator('[data-board] [data-request]').evaluateAll((l) => l.map((e) => e.dataset.request));
const drawer = () => opened.page.locator('[data-request-detail]');
const closeDrawer = async () => {
	await opened.page.keyboard.press('Escape');
	await drawer().waitFor({ state: 'detached' });
};
async function openCard(id) {
	await opened.page.locator(`[data-request="${id}"] h3`).click();
	await drawer().locator('[data-threads], p').first().waitFor();
}
/** The comments the drawer shows (status entries and replies included) and the card's count. */
async function counts(id) {
	const shown = await drawer().locator('[data-comment], [data-status-line]').count();
	const card = Number(await opened.page.locator(`[data-request="${id}"] [data-comment-count]`).textContent());
	return { shown, card };
}

describe('feature-request board', { concurrency: false }, () => {
	before(async () => {
		opened = await signInPage(world, newPage);
		await signInAs(world, opened.page, USER);
		await opened.page.goto(`${APP}/feature-requests`);
		await opened.page.locator('[data-request]').first().waitFor({ timeout: 15_000 });
	});

	it('sorts by votes, searches title and body, and files requests under their tabs', async () => {
		const { page } = opened;
		assert.deepEqual(await cards(), ['voice', 'hud', 'old', 'loop-b', 'loop-a']);
		assert.equal(await page.locator('[data-request="voice"] [data-excerpt]').textContent(), 'Record macros by voice');
		await page.getByPlaceholder('Search requests...').fill('  MACROS ');
		assert.deepEqual(await cards(), ['voice']);
		await page.getByPlaceholder('Search requests...').fill('nothing like it');
		await page.getByText('No requests match your search.').waitFor();
		await page.getByPlaceholder('Search requests...').fill('');
		await page.getByRole('tab', { name: 'Done' }).click();
		assert.deepEqual(await cards(), ['done']);
		await page.getByRole('tab', { name: 'Active' }).click();
	});

	it('opens the request another was merged into, and refuses a loop of merges', async () => {
		await openCard('old');
		assert.equal(await drawer().getAttribute('data-request-detail'), 'voice');
		await drawer().getByRole('heading', { name: 'Voice macros' }).waitFor();
		await closeDrawer();
		await openCard('loop-a');
		await drawer().getByText('Could not load the feature requests.').waitFor();
		await closeDrawer();
	});

	it('replies and deletes an own comment with its replies; the card counts what the drawer holds', async () => {
		const { page } = opened;
		await openCard('voice');
		await drawer().locator('[data-status-line="s1"]').getByText('Status changed to Planned').waitFor();
		assert.deepEqual(await counts('voice'), { shown: 4, card: 4 });
		assert.equal(await drawer().locator('[data-comment="c1r"] [data-reply]').count(), 0);

		await drawer().locator('[data-comment="c2"] [data-reply]').click();
		await drawer().locator('[data-reply-box] textarea').fill('  Thanks, team  ');
		await drawer().locator('[data-reply-box]').getByRole('button', { name: 'Send' }).click();
		await drawer().locator('[data-reply-box]').waitFor({ state: 'detached' });
		await drawer().getByText('Thanks, team').waitFor();
		assert.deepEqual(await counts('voice'), { shown: 5, card: 5 });

		page.once('dialog', (dialog) => {
			assert.equal(dialog.message(), 'Delete this comment and its replies?');
			void dialog.accept();
		});
		await drawer().locator('[data-comment="c1"] [data-delete-comment]').click();
		await drawer().locator('[data-comment="c1r"]').waitFor({ state: 'detached' });
		assert.equal(await drawer().locator('[data-comment="c1"]').count(), 0);
		assert.deepEqual(await counts('voice'), { shown: 3, card: 3 });
		await closeDrawer();
	});

	it('takes one list vote at a time while the server is slow', async () => {
		const { page } = opened;
		await control('faults', { method: 'POST', path: '/api/v1/feature-requests/hud/vote', delay_ms: 1500, times: 1 });
		const votes = () => world.api.log.filter((e) => e.path.endsWith('/vote')).length;
		const before = votes();
		await page.locator('[data-request="hud"] [data-vote]').click();
		await page.locator('[data-request="hud"] [data-vote][disabled]').waitFor();
		await page.locator('[data-request="voice"] [data-vote]').click();
		await page.locator('[data-request="hud"] [data-vote][aria-pressed="true"]').waitFor();
		assert.equal(await page.locator('[data-request="hud"] [data-votes]').textContent(), '4');
		assert.equal(await page.locator('[data-request="voice"] [data-vote]').getAttribute('aria-pressed'), 'false');
		assert.equal(votes() - before, 1);
		assert.equal(await drawer().count(), 0, 'a vote does not open the request');
	});

	it('files a new request with a pasted picture and a link to another request', async () => {
		const { page } = opened;
		await page.getByRole('button', { name: 'New request' }).click();
		const form = page.locator('[data-request-form]');
		await form.getByLabel('Title').fill('  Cockpit lights  ');
		const body = form.locator('textarea');
		await body.fill('Dim them');
		await body.evaluate(async (area) => {
			const canvas = document.createElement('canvas');
			canvas.width = canvas.height = 4;
			const blob = await new Promise((done) => canvas.toBlob(done, 'image/png'));
			const data = new DataTransfer();
			data.items.add(new File([blob], 'shot.png', { type: 'image/png' }));
			area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
		});
		await page.waitForFunction(() =>
			/!\[\]\(http.*\)\n$/.test(document.querySelector('[data-request-form] textarea').value)
		);
		assert.match(
			await body.inputValue(),
			/^Dim them\n!\[\]\(http:\/\/127\.0\.0\.1:54321\/storage\/v1\/object\/public\/images\/\w+\)\n$/
		);
		await form.getByRole('tab', { name: 'Preview' }).click();
		await form.locator('[data-preview] img[src*="/storage/v1/object/public/images/"]').waitFor();
		await form.getByRole('tab', { name: 'Write' }).click();

		await body.press('End');
		await body.pressSequentially('See #voi');
		const list = form.locator('[data-request-links]');
		await list.getByText('#Voice macros').waitFor();
		await body.press('Escape');
		await list.waitFor({ state: 'detached' });
		assert.equal(await form.count(), 1, 'Escape closed the list, not the drawer');
		await body.pressSequentially('c');
		await body.press('Enter');
		assert.match(await body.inputValue(), /See \[#Voice macros\]\(#request-voice\) $/);

		await form.getByRole('button', { name: 'Submit request' }).click();
		await page.getByText('Thanks! Your request is online.').waitFor();
		await drawer().getByRole('heading', { name: 'Cockpit lights' }).waitFor();
		const id = await drawer().getAttribute('data-request-detail');
		assert.equal((await cards())[0], 'voice');
		assert.ok((await cards()).includes(id));
		await drawer().getByRole('link', { name: '#Voice macros' }).click();
		await page.locator('[data-request-detail="voice"]').waitFor();
		await closeDrawer();
	});

	it('tells a rate-limited comment and keeps its text', async () => {
		const { page } = opened;
		await openCard('hud');
		await control('faults', { method: 'POST', path: '/api/v1/feature-requests/hud/comments', status: 429, times: 1 });
		const box = drawer().locator('[data-comment-box] textarea');
		await box.fill('One more thing');
		await drawer().locator('[data-comment-box]').getByRole('button', { name: 'Send' }).click();
		await page.getByText('That is enough for now. Try again later.').waitFor();
		assert.equal(await box.inputValue(), 'One more thing');
		await drawer().locator('[data-comment-box]').getByRole('button', { name: 'Send' }).click();
		await drawer().getByText('One more thing').waitFor();
		assert.equal(await box.inputValue(), '');
		await closeDrawer();
	});
});
