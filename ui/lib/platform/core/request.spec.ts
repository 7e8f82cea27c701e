// @vitest-environment node
// The client runs on the web view's own fetch; node's fetch is the same standard API, so these tests
// go over real loopback HTTP instead of a mocked transport.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { CancellablePromise } from './CancellablePromise';
import { CoreApiConfig, type CoreApiConfigFields } from './coreApiConfig';
import { ApiError, CancelError, CoreTransportError } from './errors';
import { json, startLoopback, type Loopback } from './loopback.testing';
import { checkStatus, getUrl, request, type ApiRequestOptions } from './request';
import { ConfigService, CoreService, SecretsService, SettingsService, VoicesService } from './services';
import type { CorvaneSaveRequest } from './records/configuration';
import { productVersion } from '../../../scripts/product.mjs';

let server: Loopback;
const saved: CoreApiConfigFields = { ...CoreApiConfig };

beforeAll(async () => {
	server = await startLoopback();
	CoreApiConfig.BASE = server.base;
});
afterEach(() => {
	Object.assign(CoreApiConfig, saved, { BASE: server.base });
	server.seen.length = 0;
	server.handle(json(200, null));
});
afterAll(async () => {
	Object.assign(CoreApiConfig, saved);
	await server.close();
});

const lastUrl = () => server.seen.at(-1)?.url;
const saveBody = { config_dir: {}, corvane_file: {}, corvane_config: { name: 'Ava' } } as unknown as CorvaneSaveRequest;
const preview = { config: {}, sound_config: { volume: 1, play_beep: false, play_beep_apollo: false, effects: [] } };

async function rejection(promise: Promise<unknown>): Promise<unknown> {
	try {
		await promise;
	} catch (error) {
		return error;
	}
	throw new Error('expected a rejection');
}

describe('URLs on the wire', () => {
	it.each([
		[
			'spaces in a query value',
			() => ConfigService.getConfig({ configName: 'Ava Blue' }),
			'/config?config_name=Ava%20Blue'
		],
		['"/" in a path slot', () => CoreService.getMemories({ corvaneName: 'A/B' }), '/memories/A%2FB'],
		[
			'a model id with a vendor prefix',
			() => CoreService.getModelMetadata({ modelId: 'openai/gpt-4o' }),
			'/models/metadata/openai%2Fgpt-4o'
		],
		[
			'reserved characters in a path slot',
			() => CoreService.deleteMemory({ entryId: "a?b#c%d e!'()*" }),
			'/memories/a%3Fb%23c%25d%20e%21%27%28%29%2A'
		],
		['unicode in a path slot', () => CoreService.getMemories({ corvaneName: 'Zoë' }), '/memories/Zo%C3%AB'],
		[
			'defaults when only the body is given',
			() => ConfigService.saveCorvaneConfig({ requestBody: saveBody }),
			'/config/save-corvane?silent=false&skip_config_validation=true&set_voice_activation_default=false'
		],
		[
			'a default overridden',
			() => ConfigService.saveCorvaneConfig({ silent: true, requestBody: saveBody }),
			'/config/save-corvane?silent=true&skip_config_validation=true&set_voice_activation_default=false'
		],
		[
			'a defaulted parameter passed as null',
			() => ConfigService.saveCommands({ corvaneName: 'X', silent: null }),
			'/config/save-commands?corvane_name=X'
		],
		[
			'a default beside a given value',
			() => CoreService.getCorvaneConversation({ corvaneName: 'Clippy' }),
			'/corvane-conversation?corvane_name=Clippy&strip_nulls=true'
		],
		[
			'a number default',
			() => CoreService.playgroundBenchmark(),
			'/settings/local-ai/playground/benchmark?iterations=3'
		],
		['a boolean default', () => CoreService.downloadLocalAiModels(), '/settings/local-ai/download-models?support=true'],
		[
			'a preview default',
			() => VoicesService.playEdgeTts({ text: 'Hi there', requestBody: preview }),
			'/voices/preview/edgetts?text=Hi%20there&as_written=false'
		],
		[
			'null left out, empty text kept, numbers in decimal',
			() =>
				CoreService.generateSfxElevenlabs({
					prompt: 'a&b=c',
					path: '',
					name: 'x.mp3',
					durationSeconds: null,
					promptInfluence: 0.25
				}),
			'/audio-library/generate-sfx/elevenlabs?prompt=a%26b%3Dc&path=&name=x.mp3&prompt_influence=0.25'
		],
		['no parameters at all', () => CoreService.resetConversationHistory(), '/reset-conversation-history']
	])('%s', async (_label, call, expected) => {
		await call();
		expect(lastUrl()).toBe(expected);
	});
});

describe('URL building', () => {
	const url = (options: Partial<ApiRequestOptions>, config: Partial<CoreApiConfigFields> = {}) =>
		getUrl({ ...CoreApiConfig, BASE: 'http://h:1', ...config }, { method: 'GET', url: '/x', ...options });

	it.each([
		['an array repeats its key', { query: { ids: [1, 2] } }, 'http://h:1/x?ids=1&ids=2'],
		[
			'a record nests with brackets',
			{ query: { a: { b: 'v', c: { d: true } } } },
			'http://h:1/x?a%5Bb%5D=v&a%5Bc%5D%5Bd%5D=true'
		],
		['null and missing values add nothing, not even "?"', { query: { a: null, b: undefined } }, 'http://h:1/x'],
		['an empty query adds nothing', { query: {} }, 'http://h:1/x'],
		['keys are encoded too', { query: { 'a b': 'c' } }, 'http://h:1/x?a%20b=c'],
		['a slot without a value keeps its braces', { url: '/memories/{entry_id}' }, 'http://h:1/memories/{entry_id}'],
		['a slot given null keeps its braces', { url: '/m/{id}', path: { id: null } }, 'http://h:1/m/{id}'],
		// The product's version, read from the packaged configuration at build time.
		['the api version slot', { url: '/v{api-version}/{id}', path: { id: 7 } }, `http://h:1/v${productVersion()}/7`]
	])('%s', (_label, options, expected) => {
		expect(url(options as Partial<ApiRequestOptions>)).toBe(expected);
	});

	it('uses the configured path encoder', () => {
		expect(url({ url: '/m/{id}', path: { id: 'a b' } }, { ENCODE_PATH: (v) => v.toUpperCase() })).toBe(
			'http://h:1/m/A B'
		);
	});

	it('reads BASE when a call starts', async () => {
		const first = SettingsService.getSettings();
		CoreApiConfig.BASE = 'http://127.0.0.1:1';
		await expect(first).resolves.toBeNull();
	});
});

describe('status mapping', () => {
	const detail = { detail: 'Config X not found' };
	it.each([
		[400, 'Bad Request'],
		[401, 'Unauthorized'],
		[403, 'Forbidden'],
		[404, 'Not Found'],
		[500, 'Internal Server Error'],
		[502, 'Bad Gateway'],
		[503, 'Service Unavailable'],
		[422, 'Validation Error']
	])('%i of an operation with arguments rejects with "%s" and keeps the answer', async (status, message) => {
		server.handle(json(status, detail));
		const error = await rejection(ConfigService.getConfig({ configName: 'X' }));
		expect(error).toBeInstanceOf(ApiError);
		expect(error).toMatchObject({
			name: 'ApiError',
			message,
			status,
			body: detail,
			url: `${server.base}/config?config_name=X`,
			request: { method: 'GET', url: '/config', query: { config_name: 'X' } }
		});
	});

	it.each([
		['a 422 of an operation without arguments', () => SettingsService.getSettings(), 422, 'Unprocessable Entity'],
		['a 409 of any operation', () => ConfigService.getConfig({ configName: 'X' }), 409, 'Conflict']
	])('%s is a generic error with the body pretty-printed', async (_label, call, status, statusText) => {
		server.handle(json(status, { detail: [{ loc: ['query', 'x'], msg: 'bad' }] }));
		const error = (await rejection(call())) as ApiError;
		expect(error.message).toBe(
			`Generic Error: status: ${status}; status text: ${statusText}; body: {\n  "detail": [\n    {\n      "loc": [\n        "query",\n        "x"\n      ],\n      "msg": "bad"\n    }\n  ]\n}`
		);
	});

	it('writes unknown for a missing status text and undefined for a missing body', () => {
		const options: ApiRequestOptions = { method: 'GET', url: '/x' };
		expect(() => checkStatus(options, { url: 'u', ok: false, status: 418, statusText: '', body: undefined })).toThrow(
			'Generic Error: status: 418; status text: unknown; body: undefined'
		);
	});

	it.each([
		['204 resolves without a body', json(204, undefined), undefined],
		['a JSON answer is parsed', json(200, { a: [1] }), { a: [1] }],
		['JSON null stays null', json(200, null), null],
		[
			'a text that is not JSON comes back unchanged',
			((_s, res) => {
				res.writeHead(200, { 'Content-Type': 'text/plain' });
				res.end('/standin/configs/General');
			}) as Parameters<Loopback['handle']>[0],
			'/standin/configs/General'
		]
	])('%s', async (_label, handler, expected) => {
		server.handle(handler);
		await expect(ConfigService.getConfigDirPath({ configName: 'General' })).resolves.toEqual(expected);
	});

	it('answers a response header instead of the body when asked', async () => {
		server.handle((_s, res) => {
			res.writeHead(200, { 'X-Thing': 'abc' });
			res.end('{}');
		});
		await expect(request(CoreApiConfig, { method: 'GET', url: '/x', responseHeader: 'x-thing' })).resolves.toBe('abc');
	});
});

describe('headers and bodies', () => {
	it('sends a JSON body with its content type and no credentials', async () => {
		await ConfigService.saveCorvaneConfig({ requestBody: saveBody });
		const seen = server.seen[0];
		expect(seen.method).toBe('POST');
		expect(seen.headers['content-type']).toBe('application/json');
		expect(seen.headers.accept).toBe('application/json');
		expect(seen.headers.authorization).toBeUndefined();
		expect(seen.headers.cookie).toBeUndefined();
		expect(JSON.parse(seen.body)).toEqual(saveBody);
	});

	it('sends a JSON array body and a body-less call without a content type', async () => {
		await CoreService.putSttVocabularyPreset({ presetId: 'sc', requestBody: [] });
		await CoreService.stopPlayback();
		expect(server.seen[0].body).toBe('[]');
		expect(server.seen[1].headers['content-type']).toBeUndefined();
		expect(server.seen[1].body).toBe('');
	});

	it('resolves token and headers, also from functions, and drops null headers', async () => {
		CoreApiConfig.TOKEN = async (options) => `tok-${options.url}`;
		CoreApiConfig.HEADERS = () => ({ 'X-A': '1', 'X-Null': null as unknown as string });
		await SettingsService.getSettings();
		expect(server.seen[0].headers).toMatchObject({ authorization: 'Bearer tok-/settings', 'x-a': '1' });
		expect(server.seen[0].headers['x-null']).toBeUndefined();
	});

	it('uses basic authentication when user and password are set', async () => {
		CoreApiConfig.USERNAME = 'ü';
		CoreApiConfig.PASSWORD = 'p';
		await SettingsService.getSettings();
		expect(server.seen[0].headers.authorization).toBe(`Basic ${Buffer.from('ü:p').toString('base64')}`);
	});

	it('sends multipart parts: one per array element, none for null, JSON text for records', async () => {
		const image = (n: string) => new File([`img-${n}`], `${n}.png`, { type: 'image/png' });
		await CoreService.sendTextToCorvane({
			formData: {
				text: 'Hallo Ava',
				corvane_name: 'Ava Blue',
				images: [image('1'), image('2')],
				skip: null,
				meta: { a: 1 }
			}
		});
		const { headers, body } = server.seen[0];
		expect(headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
		expect(body.match(/name="images"; filename="\d\.png"/g)).toHaveLength(2);
		expect(body).toContain('img-1');
		expect(body).toContain('img-2');
		expect(body).toContain('name="corvane_name"\r\n\r\nAva Blue\r\n');
		expect(body).toContain('name="meta"\r\n\r\n{"a":1}\r\n');
		expect(body).not.toContain('name="skip"');
	});

	it('sends a record back whole: unknown fields survive a read, change and save', async () => {
		const answer = {
			config: {
				corvanes: { Ava: { name: 'Ava', future_field: { kept: [1, 2] }, sound: { volume: 1, future_knob: 'x' } } }
			},
			future_top: true
		};
		server.handle(json(200, answer));
		const envelope = await ConfigService.getConfig({ configName: 'General' });
		const ava = envelope.config.corvanes.Ava;
		ava.sound = { ...ava.sound!, volume: 0.5 };
		server.handle(json(200, null));
		await ConfigService.saveCorvaneConfig({
			requestBody: {
				config_dir: { name: 'General', is_default: true, is_deleted: false },
				corvane_file: { file: 'Ava.yaml', name: 'Ava', is_deleted: false, avatar: '' },
				corvane_config: ava
			}
		});
		const sent = JSON.parse(server.seen[1].body).corvane_config;
		expect(sent).toEqual({ name: 'Ava', future_field: { kept: [1, 2] }, sound: { volume: 0.5, future_knob: 'x' } });
	});
});

describe('cancellation', () => {
	it('before sending: a call cancelled while its headers resolve sends nothing', async () => {
		let release!: () => void;
		CoreApiConfig.TOKEN = () => new Promise<string>((resolve) => (release = () => resolve('t')));
		const fetchSpy = vi.spyOn(globalThis, 'fetch');
		const call = SettingsService.getSettings();
		call.cancel();
		release();
		const error = await rejection(call);
		expect(error).toBeInstanceOf(CancelError);
		expect(error).toMatchObject({ name: 'CancelError', message: 'Request aborted', isCancelled: true });
		expect(call.isCancelled).toBe(true);
		await new Promise((resolve) => setTimeout(resolve, 0));
		expect(fetchSpy).not.toHaveBeenCalled();
	});

	it('in flight: aborts the transport request and ignores whatever it yields later', async () => {
		let arrived!: () => void;
		const arrival = new Promise<void>((resolve) => (arrived = resolve));
		let closedByClient!: () => void;
		const aborted = new Promise<void>((resolve) => (closedByClient = resolve));
		server.handle((_s, res) => {
			res.on('close', () => closedByClient());
			arrived();
		});
		const call = CoreService.getMemories({ corvaneName: 'Ava' });
		const settled = vi.fn();
		call.then(settled, () => undefined);
		await arrival;
		call.cancel();
		await expect(call).rejects.toBeInstanceOf(CancelError);
		await aborted;
		expect(settled).not.toHaveBeenCalled();
	});

	it('after the answer: cancelling changes nothing', async () => {
		server.handle(json(200, ['m-1']));
		const call = SettingsService.getSettings();
		await expect(call).resolves.toEqual(['m-1']);
		call.cancel();
		expect(call.isCancelled).toBe(false);
		await expect(call).resolves.toEqual(['m-1']);
	});

	it('settles once, runs cancel handlers in order and carries its tag', async () => {
		const order: string[] = [];
		let settle!: (v: string) => void;
		const p = new CancellablePromise<string>((resolve, reject, onCancel) => {
			onCancel(() => order.push('first'));
			onCancel(() => order.push('second'));
			settle = (v) => {
				resolve(v);
				reject(new Error('late'));
			};
		});
		expect(Object.prototype.toString.call(p)).toBe('[object Cancellable Promise]');
		p.cancel();
		p.cancel();
		settle('late value');
		await expect(p).rejects.toBeInstanceOf(CancelError);
		expect(order).toEqual(['first', 'second']);
	});
});

describe('transport failure', () => {
	it('rejects with a CoreTransportError, still the TypeError fetch raised, when nothing answers', async () => {
		const gone = await startLoopback();
		await gone.close();
		CoreApiConfig.BASE = gone.base;
		const error = (await rejection(SettingsService.getSettings())) as CoreTransportError;
		expect(error).toBeInstanceOf(CoreTransportError);
		expect(error).toBeInstanceOf(TypeError);
		expect(error).not.toBeInstanceOf(ApiError);
		expect(error.name).toBe('CoreTransportError');
		expect(error.message).toBe((error.cause as TypeError).message);
	});
});

describe('secrets in errors', () => {
	it('masks provider keys in the error url and request, while the wire carries them', async () => {
		server.handle(json(401, { detail: 'Invalid API key' }));
		const error = (await rejection(VoicesService.getElevenlabsVoices({ apiKey: 'sk-live-123' }))) as ApiError;
		expect(server.seen[0].url).toBe('/voices/elevenlabs?api_key=sk-live-123');
		expect(error.message).toBe('Unauthorized');
		expect(error.url).toBe(`${server.base}/voices/elevenlabs?api_key=***`);
		expect(error.request.query).toEqual({ api_key: '***' });
		expect(JSON.stringify({ ...error, message: error.message })).not.toContain('sk-live-123');
	});

	it('masks every value of a secrets map and key fields inside bodies', async () => {
		server.handle(json(500, {}));
		const secretsError = (await rejection(
			SecretsService.postSecrets({ requestBody: { openai: 'sk-a', mcp_x: 'tok' } })
		)) as ApiError;
		expect(secretsError.request.body).toEqual({ openai: '***', mcp_x: '***' });
		const ttsError = (await rejection(
			CoreService.testOpenaiCompatibleTts({ requestBody: { api_key: 'sk-b', base_url: 'http://127.0.0.1:9' } })
		)) as ApiError;
		expect(ttsError.request.body).toEqual({ api_key: '***', base_url: 'http://127.0.0.1:9' });
	});
});
