import { describe, expect, it } from 'vitest';
import { get } from 'svelte/store';
import {
	createDecisionModel,
	openrouterOptions,
	pricePerMillion,
	type DecisionCore,
	type DecisionModel
} from './decisionModel';

function setup(config: Partial<DecisionModel>, extra: Partial<DecisionCore> = {}) {
	const calls: string[] = [];
	const core: DecisionCore = {
		getCorvaneRoutes: async () => {
			calls.push('routes');
			return { systemone: { id: 's1', name: 'System One EU' } };
		},
		getOpenrouterDecisionModels: async () => {
			calls.push('openrouter');
			return [{ id: 'a', name: 'A', pricing: { prompt: 0.00000015 } }];
		},
		getDecisionModelServerModels: async () => {
			calls.push('server-models');
			return ['m1'];
		},
		...extra
	};
	const cfg = {
		enabled: true,
		openrouter: { model: '' },
		server: { endpoint: '', model: '' },
		...config
	} as DecisionModel;
	const dm = createDecisionModel({
		core,
		config: cfg,
		changed: () => calls.push('save'),
		settled: async () => {
			calls.push('settled');
		}
	});
	return { dm, calls, cfg };
}

describe('decision model card', () => {
	it.each([true, false])('the master switch %s sets all four uses alike', (on) => {
		const { dm, cfg, calls } = setup({ commands: !on, corvane_choice: !on, vocabulary: on, skills: !on });
		dm.setEnabled(on);
		expect(cfg).toMatchObject({ enabled: on, commands: on, corvane_choice: on, vocabulary: on, skills: on });
		expect(calls).toEqual(['save']);
	});

	it('asks the routes once, however often corvane_pro is chosen', async () => {
		const { dm, calls } = setup({ provider: 'corvane_pro' });
		await dm.open();
		await dm.setProvider('openrouter');
		await dm.setProvider('corvane_pro');
		expect(calls.filter((c) => c === 'routes')).toHaveLength(1);
		expect(get(dm.view).routeName).toBe('System One EU');
	});

	it('failed or missing routes give the sign-in note', async () => {
		const { dm } = setup({}, { getCorvaneRoutes: async () => ({ stt: { id: 'x' } }) });
		await dm.open();
		expect(get(dm.view)).toMatchObject({ routesAsked: true, routeName: null });
	});

	it('the OpenRouter list is asked only while empty; a failure asks again next time', async () => {
		let fail = true;
		const { dm, calls } = setup(
			{ provider: 'openrouter' },
			{
				getOpenrouterDecisionModels: async () => {
					calls.push('openrouter');
					if (fail) throw new Error('offline');
					return [{ id: 'a', name: 'A' }];
				}
			}
		);
		await dm.open();
		fail = false;
		await dm.setProvider('openrouter');
		await dm.setProvider('openrouter');
		expect(calls.filter((c) => c === 'openrouter')).toHaveLength(2);
	});

	it('the server list: none for an empty address, else asked after the save has settled', async () => {
		const { dm, calls, cfg } = setup({ provider: 'server' });
		await dm.open();
		expect(calls).toEqual([]);
		cfg.server.endpoint = 'http://10.0.0.2:8000/v1';
		await dm.endpointLeft();
		expect(calls).toEqual(['save', 'settled', 'server-models']);
		expect(get(dm.view).serverModels).toEqual(['m1']);
		cfg.server.endpoint = '';
		await dm.endpointLeft();
		expect(get(dm.view).serverModels).toEqual([]);
	});
});

describe('OpenRouter labels', () => {
	it.each([
		[0.00000015, '$0.150'],
		['0.000002', '$2.000'],
		['0', null],
		[0, null],
		[undefined, null],
		['abc', null],
		[-1, null],
		[Infinity, null],
		['', null]
	])('prompt price %s reads %s', (price, text) => {
		expect(pricePerMillion(price)).toBe(text);
	});

	it('labels by name (else id) with the price; a stored model not offered comes first under its id', () => {
		const options = openrouterOptions(
			[
				{ id: 'a', name: 'Alpha', pricing: { prompt: '0.00000015' } },
				{ id: 'b', name: '', pricing: { prompt: '0' } }
			],
			'gone/model',
			(price) => `${price} / M`
		);
		expect(options).toEqual([
			{ value: 'gone/model', label: 'gone/model' },
			{ value: 'a', label: 'Alpha · $0.150 / M' },
			{ value: 'b', label: 'b' }
		]);
	});
});
