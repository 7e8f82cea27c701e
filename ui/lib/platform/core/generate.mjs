// Regenerates services.ts from operations.json: node lib/platform/core/generate.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { generateServices } from './codegen.mjs';

const here = new URL('.', import.meta.url);
const operations = JSON.parse(readFileSync(new URL('operations.json', here), 'utf8'));
writeFileSync(new URL('services.ts', here), generateServices(operations));
