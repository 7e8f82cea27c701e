import { describe, expect, it } from 'vitest';
import { headerStatus, type StatusInputs } from './status';

const idle: StatusInputs = {
	path: '/configs/General',
	coreState: 'ready',
	coreMessage: null,
	coreProgress: null,
	updateStatus: null,
	updateProgress: null,
	condensing: new Set()
};
const texts = { label: (key: string) => `<${key}>`, condensing: () => 'Summarizing...' };

describe('headerStatus', () => {
	it.each<[string, Partial<StatusInputs>, ReturnType<typeof headerStatus>]>([
		['nothing to wait for', {}, null],
		[
			'core starting, own message',
			{ coreState: 'loading_config', coreMessage: 'Reading', coreProgress: 0.25 },
			{ text: 'Reading', progress: 25 }
		],
		[
			'core starting, phase title, indeterminate',
			{ coreState: 'migrating' },
			{ text: '<core_state_migrating>', progress: undefined }
		],
		[
			'unknown phase reads as starting',
			{ coreState: 'warming_up' },
			{ text: '<core_state_starting>', progress: undefined }
		],
		[
			'start page shows its own progress',
			{ path: '/', coreState: 'starting', updateStatus: 'Downloading v4...' },
			{ text: 'Downloading v4...', progress: undefined }
		],
		[
			'start-up hides the update',
			{ coreState: 'starting', updateStatus: 'Downloading v4...', updateProgress: 0.5 },
			{ text: '<core_state_starting>', progress: undefined }
		],
		[
			'update with progress',
			{ updateStatus: 'Downloading v4...', updateProgress: 0.5 },
			{ text: 'Downloading v4...', progress: 50 }
		],
		[
			'update hides the summarising note',
			{ updateStatus: 'Installing v4.', condensing: new Set(['ATC']) },
			{ text: 'Installing v4.', progress: undefined }
		],
		['summarising', { condensing: new Set(['ATC']) }, { text: 'Summarizing...' }],
		[
			'summarising on the start page',
			{ path: '/', coreState: 'starting', condensing: new Set(['ATC']) },
			{ text: 'Summarizing...' }
		]
	])('%s', (_name, change, expected) => {
		expect(headerStatus({ ...idle, ...change }, texts)).toEqual(expected);
	});
});
