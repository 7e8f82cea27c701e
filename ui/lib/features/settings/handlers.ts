import { get } from 'svelte/store';
import { escapeHtml } from '$lib/kit/utils/html';
import { modalStore, toastStore, type ModalStore, type ToastStore } from '$lib/kit/overlays';
import { addHandlers, CORE_DIALOG_DELAY_MS, type MessageSocket } from '$lib/platform/connection';
import { settingsSaver, type SettingsSaver } from './saveQueue';
import { emitUiSignal } from './signal';
import { secrets } from './state';

export const BINDING_TOAST_TIMEOUT_MS = 8000;

/** The catalogue messages these handlers show, under their catalogue names. */
export interface SettingsTexts {
	prompt_secret_title(inputs: { requester: string }): string;
	prompt_secret_body(inputs: { secret: string }): string;
	binding_unbound(inputs: { binding: string; owner: string; previous: string }): string;
	settings_global_ptt(): string;
	cancel_tts_hotkey(): string;
	mute_key(): string;
	binding_owner_corvane_in_config(inputs: { corvane: string; config: string }): string;
	binding_owner_corvane(inputs: { corvane: string }): string;
}

export interface SettingsDeps {
	texts: SettingsTexts;
	/** Runs every load of the current route again. */
	invalidateAll(): unknown;
	toast?: Pick<ToastStore, 'trigger'>;
	modal?: Pick<ModalStore, 'trigger'>;
	saver?: Pick<SettingsSaver, 'current'>;
}

type BindingOwner = { kind?: string; corvane?: string; config?: string } | undefined;

export function bindingOwnerLabel(owner: BindingOwner, texts: SettingsTexts): string {
	switch (owner?.kind) {
		case 'global_ptt':
			return texts.settings_global_ptt();
		case 'shut_up':
			return texts.cancel_tts_hotkey();
		case 'mute':
			return texts.mute_key();
	}
	const corvane = owner?.corvane ?? '';
	return owner?.config
		? texts.binding_owner_corvane_in_config({ corvane, config: owner.config })
		: texts.binding_owner_corvane({ corvane });
}

/** The core's messages about secrets and key bindings. */
export function register(ws: MessageSocket, deps: SettingsDeps): () => void {
	const toast = deps.toast ?? toastStore;
	const modal = deps.modal ?? modalStore;
	const { texts } = deps;

	const saver = deps.saver ?? settingsSaver;

	return addHandlers(ws, {
		// Into the shared object also while no tab shows the list: the next whole save would post the old one.
		stt_vocabulary_changed(message) {
			const settings = saver.current();
			if (settings?.stt && Array.isArray(message.vocabulary)) settings.stt.vocabulary = message.vocabulary.map(String);
		},
		prompt_secret(message) {
			const name = message.secret_name;
			if (get(secrets)[name]) return;
			setTimeout(
				() =>
					modal.trigger({
						type: 'prompt',
						title: texts.prompt_secret_title({ requester: message.requester }),
						// The body is HTML and the name comes from a skill.
						body: texts.prompt_secret_body({ secret: escapeHtml(name) }),
						value: '',
						valueAttr: { type: 'password', required: true },
						response: (answer: unknown) => {
							if (typeof answer !== 'string' || answer === '') return;
							ws.sendCommand({ command: 'save_secret', secret_name: name, secret_value: answer });
							secrets.update((all) => ({ ...all, [name]: answer }));
						}
					}),
				CORE_DIALOG_DELAY_MS
			);
		},
		log(message) {
			if (message.tag === 'secret_saved') {
				emitUiSignal('secret_saved', message);
				return;
			}
			if (message.tag !== 'binding_unbound') return;
			const data = (message.additional_data ?? {}) as {
				binding?: string;
				owner?: BindingOwner;
				taken_from?: BindingOwner;
			};
			toast.trigger({
				message: texts.binding_unbound({
					binding: data.binding ?? '',
					owner: bindingOwnerLabel(data.owner, texts),
					previous: bindingOwnerLabel(data.taken_from, texts)
				}),
				type: 'info',
				timeout: BINDING_TOAST_TIMEOUT_MS
			});
			void deps.invalidateAll();
		}
	});
}
