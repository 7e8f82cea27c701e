import { expect, it } from 'vitest';
import { downloadDetail, statusLine } from './progress';

const MB = 1048576;

it.each([
	['a known fraction, rounded', 0.426, 'Downloading v3.3.0... 43%'],
	['the end', 1, 'Downloading v3.3.0... 100%'],
	['no fraction known', null, 'Downloading v3.3.0...']
])('status line: %s', (_name, progress, line) => {
	expect(statusLine('Downloading v3.3.0...', progress)).toBe(line);
});

it.each([
	['en', { downloaded: 1234.4 * MB, total: 2345.6 * MB, bytesPerSecond: 1.25 * MB }, '1,234 of 2,346 MB · 1.3 MB/s'],
	['de', { downloaded: 1234.4 * MB, total: 2345.6 * MB, bytesPerSecond: 1.25 * MB }, '1.234 of 2.346 MB · 1,3 MB/s'],
	['en', { downloaded: 0, total: 10 * MB, bytesPerSecond: 0 }, '0 of 10 MB · 0.0 MB/s'],
	['en', { downloaded: 5 * MB, total: 0, bytesPerSecond: MB }, null],
	['en', { downloaded: 5 * MB, total: null, bytesPerSecond: MB }, null],
	['en', { downloaded: 5 * MB, total: 10 * MB, bytesPerSecond: null }, null],
	['en', null, null]
])('download detail in %s: %j', (locale, transfer, text) => {
	expect(downloadDetail(transfer, locale)).toBe(text);
});
