import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { importProblems, refusal, specifiersOf } from './check-imports.mjs';

describe('the import rule between the tiers', () => {
	it.each([
		['lib/kit/components/Button.svelte', 'lib/kit/i18n/index.ts', true],
		['lib/kit/utils/folder.ts', 'lib/kit/overlays/toast.ts', true],
		['lib/kit/components/SectionCard.svelte', 'lib/features/media/index.ts', false],
		['lib/kit/components/PathPicker.svelte', 'lib/platform/native/index.ts', false],
		['lib/kit/utils/links.ts', 'lib/app/kitHost.ts', false],
		['lib/kit/i18n/runtime.ts', '$app/navigation', false],
		['lib/kit/utils/markdown.ts', '$env/dynamic/public', false],
		['lib/platform/native/external.ts', 'lib/kit/utils/links.ts', true],
		['lib/platform/core/services.ts', 'lib/platform/core/request.ts', true],
		['lib/platform/publicSettings.ts', '$env/dynamic/public', true],
		['lib/platform/connection/lostPoller.ts', 'lib/features/start/index.ts', false],
		['lib/platform/webapi/webapi.spec.ts', 'lib/features/session/fakes.testing.ts', false],
		['lib/platform/connection/websocket.ts', 'lib/app/appHandlers.ts', false],
		['lib/features/start/StartPage.svelte', 'lib/features/start/startPage.ts', true],
		['lib/features/start/StartPage.svelte', 'lib/features/session/index.ts', true],
		['lib/features/start/FirstRunCard.svelte', 'lib/features/setup/LanguageRadioGroup.svelte', false],
		['lib/features/setup/languages.ts', 'lib/features/start/firstStart.ts', false],
		['lib/features/session/account.ts', 'lib/platform/native/index.ts', true],
		['lib/features/session/UserMenu.svelte', '$app/navigation', true],
		['lib/features/session/account.ts', '$env/dynamic/public', false],
		['lib/features/start/startPage.ts', 'lib/app/seams.ts', false],
		['lib/app/modals.ts', 'lib/features/start/index.ts', true],
		['lib/app/modals.ts', 'lib/features/start/ConnectionLostModal.svelte', false],
		['lib/app/RootFrame.svelte', 'lib/platform/core/index.ts', true],
		['lib/app/modals.spec.ts', 'routes/+layout.svelte', false],
		['routes/+layout.svelte', 'lib/app/RootFrame.svelte', true],
		['routes/+page.svelte', 'lib/features/start/index.ts', true],
		['routes/+page.svelte', 'lib/features/start/StartPage.svelte', false],
		['lib/stores/index.ts', 'lib/kit/overlays/index.ts', false],
		['lib/features/start/core.ts', 'lib/stores/index.ts', false],
		['lib/features/session/fakes.testing.ts', '@supabase/supabase-js', true],
		['tests/e2e/kit-page/entry.ts', 'lib/kit/components/Markdown.svelte', true]
	])('%s → %s: %s', (from, to, allowed) => {
		const reason = refusal(from, to);
		if (allowed) expect(reason).toBeNull();
		else expect(reason).toEqual(expect.any(String));
	});

	it('finds static, re-exported, side-effect and dynamic imports', () => {
		const source = [
			"import { a } from '$lib/kit/utils';",
			"import type { B } from './b';",
			"export * from '../c';",
			"import '$lib/kit/theme/app.css';",
			"const d = await import('./d');",
			"\timport E from './E.svelte';"
		].join('\n');
		expect(specifiersOf(source)).toEqual([
			'$lib/kit/utils',
			'./b',
			'../c',
			'$lib/kit/theme/app.css',
			'./d',
			'./E.svelte'
		]);
	});
});

describe('the check over a tree', () => {
	let root = '';
	afterEach(() => {
		if (root) rmSync(root, { recursive: true, force: true });
		root = '';
	});

	function tree(files: Record<string, string>): string {
		root = mkdtempSync(join(tmpdir(), 'imports-'));
		for (const [path, text] of Object.entries(files)) {
			mkdirSync(dirname(join(root, path)), { recursive: true });
			writeFileSync(join(root, path), text);
		}
		return root;
	}

	it('reports a planted wrong import, and only that one', () => {
		const dir = tree({
			'lib/kit/utils/text.ts': 'export const a = 1;',
			'lib/platform/native/index.ts': "import { a } from '$lib/kit/utils/text';",
			'lib/features/chat/index.ts': "export { b } from './state';",
			'lib/features/chat/state.ts': "import { a } from '$lib/kit/utils/text';\nexport const b = a;",
			'lib/features/editor/Editor.svelte': "<script>\n\timport { b } from '$lib/features/chat/state';\n</script>",
			'lib/features/editor/ok.ts': "import { b } from '$lib/features/chat';",
			'routes/+page.svelte': "<script>\n\timport { b } from '$lib/features/chat';\n</script>"
		});
		expect(importProblems(dir)).toEqual([
			'lib/features/editor/Editor.svelte: imports $lib/features/chat/state: another feature only through lib/features/chat/index.ts'
		]);
	});

	it('finds nothing refused in the UI itself', () => {
		expect(importProblems()).toEqual([]);
	});
});
