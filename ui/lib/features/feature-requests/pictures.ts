import { m } from '$lib/kit/i18n';
import { IMAGE_MAX_BYTES, IMAGE_TYPES, isRateLimited } from './board';

export interface PictureUpload {
	upload(file: File): Promise<string>;
	/** Where the picture goes: the caret as it is when its upload starts. */
	caret(): number;
	insert(position: number, url: string): void;
	toast(message: string): void;
	/** Counts running uploads up and down (the spinner). */
	running(delta: 1 | -1): void;
}

/** Uploads pictures one after another in the given order; other files are skipped without a word. */
export async function uploadPictures(files: readonly File[], to: PictureUpload): Promise<void> {
	for (const file of files) {
		if (!IMAGE_TYPES.includes(file.type)) continue;
		if (file.size > IMAGE_MAX_BYTES) {
			to.toast(m.feature_requests_image_too_large());
			continue;
		}
		const position = to.caret();
		to.running(1);
		try {
			to.insert(position, await to.upload(file));
		} catch (error) {
			to.toast(isRateLimited(error) ? m.feature_requests_image_limit() : m.feature_requests_image_failed());
		} finally {
			to.running(-1);
		}
	}
}
