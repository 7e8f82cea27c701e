import { describe, expect, it } from 'vitest';
import { isRedirect } from '@sveltejs/kit';
import type { ConfigLayoutData } from '$lib/features/workspace';
import { editorLoad } from './load';

const layout = {
	settings: {},
	config: { corvanes: { Clippy: { name: 'Clippy' }, Ghost: { name: 'Ghost' } } },
	corvaneConfigFiles: [{ file: 'Clippy.yaml', name: 'Clippy', is_deleted: false, avatar: '' }]
} as unknown as ConfigLayoutData;

describe('the editor load', () => {
	it('hands the Corvane, its file and the layout data to the page', async () => {
		const data = await editorLoad(async () => layout, 'General', 'Clippy');
		expect(data.corvaneConfig).toBe(layout.config.corvanes.Clippy);
		expect(data.corvaneConfigFile).toBe(layout.corvaneConfigFiles[0]);
		expect(data.corvanesConfigFiles).toBe(layout.corvaneConfigFiles);
	});

	it.each(['Ghost', 'Nobody'])('goes back to the channel for %s, which has no live file', async (name) => {
		const error = await editorLoad(async () => layout, 'My Channel', name).catch((e) => e);
		expect(isRedirect(error)).toBe(true);
		expect(error.location).toBe('/configs/My%20Channel');
	});
});
