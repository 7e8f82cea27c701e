import { modalStore, type ModalStore } from '$lib/kit/overlays';
import { addHandlers, CORE_DIALOG_DELAY_MS, type MessageSocket } from '$lib/platform/connection';
import SkillDialog from './SkillDialog.svelte';
import { skillVerdicts } from './state';

export interface SkillsDeps {
	/** Sends a usage event. */
	trackEvent(name: string, props: Record<string, unknown>): unknown;
	modal?: Pick<ModalStore, 'trigger'>;
}

/** The core's messages about skills: a skill's dialog and each skill's registration. */
export function register(ws: MessageSocket, deps: SkillsDeps): () => void {
	const modal = deps.modal ?? modalStore;
	return addHandlers(ws, {
		skill_dialog(message) {
			setTimeout(
				() => modal.trigger({ type: 'component', component: { ref: SkillDialog, props: { dialog: message } } }),
				CORE_DIALOG_DELAY_MS
			);
		},
		skill_registered(message) {
			skillVerdicts.set(message.skill, message.outcome);
			void deps.trackEvent('Skill Registered', {
				skill: message.skill,
				version: message.version ?? '',
				origin: message.origin,
				outcome: message.outcome,
				api_version: message.api_version ?? '',
				id_hash: message.id_hash
			});
		}
	});
}
