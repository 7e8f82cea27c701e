import { publicSettings } from '$lib/platform/publicSettings';
import { WebApi } from './WebApi';

export { WebApi, type FetchLike, type RequestOptions } from './WebApi';
export { WebApiError } from './errors';
export type * from './types';

let shared: WebApi | null = null;

/** The UI's one client, on the build's web API address. */
export function getWebApi(): WebApi {
	shared ??= new WebApi(publicSettings().apiBaseUrl);
	return shared;
}
