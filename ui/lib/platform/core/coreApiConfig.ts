import type { ApiRequestOptions } from './request';

type Resolver<T> = (options: ApiRequestOptions) => Promise<T> | T;
type Headers = Record<string, string>;

export interface CoreApiConfigFields {
	BASE: string;
	VERSION: string;
	WITH_CREDENTIALS: boolean;
	CREDENTIALS: 'include' | 'omit' | 'same-origin';
	TOKEN?: string | Resolver<string>;
	USERNAME?: string | Resolver<string>;
	PASSWORD?: string | Resolver<string>;
	HEADERS?: Headers | Resolver<Headers>;
	ENCODE_PATH?: (path: string) => string;
}

/** Shared by every core call; only BASE changes at run time, when the UI points at another core. */
export const CoreApiConfig: CoreApiConfigFields = {
	BASE: 'http://127.0.0.1:49111',
	VERSION: __PRODUCT_VERSION__,
	WITH_CREDENTIALS: false,
	CREDENTIALS: 'include',
	TOKEN: undefined,
	USERNAME: undefined,
	PASSWORD: undefined,
	HEADERS: undefined,
	ENCODE_PATH: undefined
};
