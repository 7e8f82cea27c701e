import { WebApiError } from './errors';
import type {
	AccountRecord,
	ChangelogQuery,
	DeviceTokenAnswer,
	Json,
	LegalDocumentRecord,
	LegalKind,
	NewsQuery
} from './types';

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

export interface RequestOptions {
	method?: string;
	headers?: Record<string, string>;
	body?: BodyInit | null;
}

const FEATURES = '/api/v1/feature-requests';

/** Drops empty entries, so an absent optional parameter never reaches the query. */
function query(params: Record<string, string | number | undefined | null>): string {
	const search = new URLSearchParams();
	for (const [key, value] of Object.entries(params)) {
		if (value !== undefined && value !== null && value !== '') search.append(key, String(value));
	}
	const text = search.toString();
	return text ? `?${text}` : '';
}

const json = (value: unknown) => JSON.stringify(value);
const enc = encodeURIComponent;

function filePart(field: string, name: string, file: Blob): FormData {
	const form = new FormData();
	form.append(field, file, name);
	return form;
}

/** The client of the product's web API. The token of each call is the caller's, read fresh from the session. */
export class WebApi {
	readonly baseUrl: string;
	private readonly fetchFn: FetchLike;

	constructor(baseUrl: string, fetchFn?: FetchLike) {
		this.baseUrl = baseUrl.replace(/\/+$/, '');
		this.fetchFn = fetchFn ?? ((input, init) => fetch(input, init));
	}

	async request<T = unknown>(path: string, token: string | null, options: RequestOptions = {}): Promise<T> {
		const headers: Record<string, string> = { ...options.headers };
		if (token) headers['authorization'] = `Bearer ${token}`;
		if (typeof options.body === 'string') headers['content-type'] = 'application/json';
		const response = await this.fetchFn(this.baseUrl + path, {
			method: options.method ?? 'GET',
			headers,
			body: options.body ?? undefined
		});
		if (response.status === 204) return null as T;
		let body: unknown = null;
		try {
			body = await response.json();
		} catch {
			body = null;
		}
		if (!response.ok) throw WebApiError.fromBody(response.status, body);
		return body as T;
	}

	me(t: string): Promise<AccountRecord> {
		return this.request('/api/me', t);
	}

	setAvatar(t: string, image: Blob): Promise<{ avatar_url: string }> {
		return this.request('/api/me/avatar', t, { method: 'POST', body: filePart('file', 'avatar', image) });
	}

	clearAvatar(t: string): Promise<unknown> {
		return this.request('/api/me/avatar', t, { method: 'DELETE' });
	}

	setDisplayName(t: string, name: string): Promise<{ display_name: string }> {
		return this.request('/api/me/profile', t, { method: 'PATCH', body: json({ display_name: name }) });
	}

	createDeviceToken(t: string, name: string, hash?: string | null): Promise<DeviceTokenAnswer> {
		const body: Json = { name };
		if (hash) body.machine_hash = hash;
		return this.request('/api/me/device-token', t, { method: 'POST', body: json(body) });
	}

	revokeDeviceToken(t: string, id: string): Promise<unknown> {
		return this.request(`/api/me/device-token/${enc(id)}`, t, { method: 'DELETE' });
	}

	acceptTerms(t: string, version: string): Promise<unknown> {
		return this.request('/api/me/terms', t, { method: 'POST', body: json({ version }) });
	}

	deleteAccount(t: string, email: string): Promise<unknown> {
		return this.request('/api/me', t, { method: 'DELETE', body: json({ confirm: email }) });
	}

	news<T = Json>(t: string, q: NewsQuery = {}): Promise<T> {
		return this.request(`/api/v1/news${query({ version: q.version, stage: q.stage, locale: q.locale })}`, t);
	}

	changelog<T = Json[]>(q: ChangelogQuery = {}): Promise<T> {
		return this.request(`/api/v1/changelog${query({ stage: q.stage, locale: q.locale, limit: q.limit })}`, null);
	}

	legal(kind: LegalKind | string, locale: string, version?: string | null): Promise<LegalDocumentRecord> {
		return this.request(`/api/v1/legal/${enc(kind)}${query({ locale, v: version })}`, null);
	}

	featureRequests<T = Json>(t: string, sort: string): Promise<T> {
		return this.request(`${FEATURES}${query({ sort })}`, t);
	}

	featureRequest<T = Json>(t: string, id: string): Promise<T> {
		return this.request(`${FEATURES}/${enc(id)}`, t);
	}

	createFeatureRequest<T = Json>(t: string, input: { title: string; body: string }): Promise<T> {
		return this.request(FEATURES, t, { method: 'POST', body: json(input) });
	}

	voteFeatureRequest(t: string, id: string, vote: boolean): Promise<{ votes: number; voted: boolean }> {
		return this.request(`${FEATURES}/${enc(id)}/vote`, t, { method: vote ? 'POST' : 'DELETE' });
	}

	commentFeatureRequest<T = Json>(
		t: string,
		id: string,
		input: { body: string; parent_id?: string | null }
	): Promise<T> {
		return this.request(`${FEATURES}/${enc(id)}/comments`, t, { method: 'POST', body: json(input) });
	}

	deleteFeatureComment(t: string, id: string, cid: string): Promise<unknown> {
		return this.request(`${FEATURES}/${enc(id)}/comments/${enc(cid)}`, t, { method: 'DELETE' });
	}

	uploadFeatureImage(t: string, image: Blob): Promise<{ url: string }> {
		return this.request(`${FEATURES}/images`, t, { method: 'POST', body: filePart('file', 'image', image) });
	}
}
