import { m } from '$lib/kit/i18n';
import type { UpdateTransfer } from './state';

const MB = 1048576;

/** The download fraction as a whole percent, or null while no fraction is known. */
export function percentOf(progress: number | null | undefined): number | null {
	return typeof progress === 'number' ? Math.round(progress * 100) : null;
}

/** The status line of a running install: its text, then the percent when one is known. */
export function statusLine(status: string, progress: number | null | undefined): string {
	const percent = percentOf(progress);
	return percent === null ? status : `${status} ${percent}%`;
}

/** "{downloaded} of {total} MB · {speed} MB/s", only with a known total and speed. */
export function downloadDetail(transfer: UpdateTransfer | null | undefined, locale: string): string | null {
	if (!transfer?.total || typeof transfer.bytesPerSecond !== 'number') return null;
	const whole = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
	const tenths = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
	return m.update_download_detail({
		downloaded: whole.format((transfer.downloaded ?? 0) / MB),
		total: whole.format(transfer.total / MB),
		speed: tenths.format(transfer.bytesPerSecond / MB)
	});
}
