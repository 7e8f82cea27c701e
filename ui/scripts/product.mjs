// The product's one version lives in the packaged configuration (config/corvane.json); the UI's build reads it there.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { uiDir } from './catalogue.mjs';

export function productVersion() {
	return JSON.parse(readFileSync(join(uiDir, '..', 'config', 'corvane.json'), 'utf8')).version;
}

/** The build-time constants every Vite configuration of the UI defines. */
export function productDefines() {
	return { __PRODUCT_VERSION__: JSON.stringify(productVersion()) };
}
