import { CoreApiConfig } from './coreApiConfig';

const ABSOLUTE = ['http:', 'https:', 'data:', 'blob:'];

/** An address the core gave relative to itself, made absolute on the core the UI talks to right now. */
export function resolveCoreUrl(address: string): string {
	if (!address || ABSOLUTE.some((scheme) => address.startsWith(scheme))) return address;
	return CoreApiConfig.BASE + (address.startsWith('/') ? '' : '/') + address;
}
