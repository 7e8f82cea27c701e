import { m } from '$lib/i18n';
import { toastStore } from '$lib/stores';

/** Runs an action that opens a folder, then says where the window went; a failure passes on without a toast. */
export async function openFolderWithToast(action: () => Promise<unknown>): Promise<void> {
	await action();
	toastStore.trigger({ message: m.folder_opened_toast(), type: 'info', timeout: 4000 });
}
