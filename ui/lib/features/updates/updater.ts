import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { toastStore, type ToastSettings } from '$lib/kit/overlays';
import { UPDATE_EVENTS, type NativeBackend } from '$lib/platform/native';
import { updateAvailable, updateChannel, updateProgress, updateStatus, updateTransfer } from './state';

export type UpdateNative = Pick<
	NativeBackend,
	'isWindow' | 'listen' | 'getUpdateStatus' | 'checkForUpdate' | 'installUpdate' | 'appVersion'
>;

type Toast = (toast: ToastSettings) => unknown;

const endInstall = () => {
	updateStatus.set(null);
	updateProgress.set(null);
	updateTransfer.set(null);
};

/**
 * Fills the update stores from the native side's events, then from the status the start-up check left behind
 * (its events usually came before anybody listened). Only inside the window; the listeners stay for the page.
 */
export function mountUpdateListeners(native: UpdateNative, toast: Toast = (t) => toastStore.trigger(t)): void {
	if (!native.isWindow) return;
	const on: typeof native.listen = (event, handler) =>
		native.listen(event, handler).catch((error) => {
			console.error(`Could not listen to ${event}:`, error);
			return () => {};
		});
	void on(UPDATE_EVENTS.channel, (channel) => updateChannel.set(channel));
	void on(UPDATE_EVENTS.available, (version) => updateAvailable.set(version));
	void on(UPDATE_EVENTS.downloading, (version) => {
		updateStatus.set(m.update_downloading({ version }));
		updateProgress.set(0);
		updateTransfer.set(null);
	});
	void on(UPDATE_EVENTS.progress, (progress) => {
		updateProgress.set(typeof progress.percent === 'number' ? progress.percent / 100 : null);
		updateTransfer.set({
			downloaded: progress.downloaded,
			total: progress.total,
			bytesPerSecond: progress.bytesPerSecond
		});
	});
	void on(UPDATE_EVENTS.installing, (version) => {
		updateStatus.set(m.update_installing({ version }));
		updateProgress.set(null);
		updateTransfer.set(null);
	});
	void on(UPDATE_EVENTS.failed, (error) => {
		endInstall();
		toast({ message: m.update_failed({ error: String(error) }), type: 'error', autohide: false });
	});
	native.getUpdateStatus().then(
		(status) => {
			updateChannel.set(status.channel);
			if (status.available) updateAvailable.set(status.available);
			if (status.error) console.error('Update check failed:', status.error);
		},
		(error) => console.error('Could not read the update status:', error)
	);
}

/**
 * Downloads and installs the available update. The progress shows at once; on success the application ends, so
 * only a failure comes back: it clears the progress, and the native side's failure event brings the message.
 */
export async function installUpdate(native: UpdateNative): Promise<void> {
	const version = get(updateAvailable);
	if (version) {
		updateStatus.set(m.update_downloading({ version }));
		updateProgress.set(0);
	}
	try {
		await native.installUpdate();
	} catch {
		updateStatus.set(null);
		updateProgress.set(null);
	}
}

/**
 * The about panel's check: "up to date" when nothing is newer; a found version needs no word, as its announcement
 * turns the panel into the offer; a failure shows the native side's text.
 */
export async function checkForUpdate(native: UpdateNative, toast: Toast = (t) => toastStore.trigger(t)): Promise<void> {
	try {
		const found = await native.checkForUpdate();
		if (!found) toast({ message: m.about_up_to_date(), type: 'success' });
	} catch (error) {
		toast({ message: m.update_failed({ error: errorText(error) }), type: 'error' });
	}
}

/** The bridge rejects with the native side's text; anything else with its message. */
export function errorText(error: unknown): string {
	return error instanceof Error ? error.message : String(error);
}
