import { m } from '$lib/kit/i18n';
import { toastStore } from '$lib/kit/overlays';

/** Runs an action that opens a folder, then says where the window went; a failure passes on without a toast. */
export async function openFolderWithToast(action: () => Promise<unknown>): Promise<void> {
	await action();
	toastStore.trigger({ message: m.folder_opened_toast(), type: 'info', timeout: 4000 });
}
