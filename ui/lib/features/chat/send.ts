// Sending what the user wrote to the focused Corvane.
import { m } from '$lib/kit/i18n';
import { toastStore } from '$lib/kit/overlays';
import { CoreService } from '$lib/platform/core';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import { corvaneThinking } from '$lib/features/workspace';
import { takesImages } from './corvaneChanges';

const NO_VISION_TOAST_MS = 4000;

function setThinking(name: string, on: boolean) {
	corvaneThinking.update((set) => {
		const next = new Set(set);
		if (on) next.add(name);
		else next.delete(name);
		return next;
	});
}

export interface Outgoing {
	name: string;
	config: CorvaneConfig | undefined;
	text: string;
	images: File[];
}

/**
 * Marks the Corvane as thinking and sends; true when the text and images went out and may be cleared. A refused
 * image or a failed send frees the Corvane again, so the panel is not locked waiting for an answer.
 */
export async function sendToCorvane(message: Outgoing): Promise<boolean> {
	const { name, config, text, images } = message;
	setThinking(name, true);
	if (images.length > 0 && config && !(await takesImages(config))) {
		toastStore.trigger({ message: m.chat_image_not_supported(), timeout: NO_VISION_TOAST_MS });
		setThinking(name, false);
		return false;
	}
	try {
		await CoreService.sendTextToCorvane({ formData: { text, corvane_name: name, images } });
	} catch (error) {
		console.error('Failed to send message:', error);
		setThinking(name, false);
		return false;
	}
	return true;
}
