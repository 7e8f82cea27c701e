// What the sidebar does with configurations and Corvanes. Every configuration-level change ends on "/" with all
// data read afresh, where the start page opens the core's current configuration; a switch goes straight there.
import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { escapeHtml } from '$lib/kit/utils/html';
import { ConfigService, coreErrorText } from '$lib/platform/core';
import type { ConfigDir, CorvaneConfig, CorvaneConfigFile } from '$lib/platform/core/records/configuration';
import { corvanesConfigsStore, currentConfigDir, focusedCorvane, loadingConfigStore, unreadCounts } from './state';
import { configPath, editorPath } from './names';
import { saveCorvaneConfig } from './saveQueue';

export interface Navigation {
	goto(url: string, options?: { invalidateAll?: boolean }): Promise<unknown>;
	/** The next screen update. */
	tick(): Promise<unknown>;
}

/** A failure the user has to close: the core's `detail` when it sent one, else the error's text. */
export function showError(error: unknown): void {
	toastStore.trigger({ message: coreErrorText(error), type: 'error', autohide: false });
}

const home = (nav: Navigation) => nav.goto('/', { invalidateAll: true });

async function reported(action: () => Promise<unknown>): Promise<boolean> {
	try {
		await action();
		return true;
	} catch (error) {
		showError(error);
		return false;
	}
}

export function switchConfig(dir: ConfigDir, nav: Navigation): Promise<boolean> {
	loadingConfigStore.set(dir.name);
	return reported(async () => {
		await ConfigService.loadConfig({ requestBody: dir });
		await nav.goto(configPath(dir.name));
	}).finally(() => loadingConfigStore.set(null));
}

export function createConfig(name: string, nav: Navigation): Promise<boolean> {
	return reported(async () => {
		await ConfigService.createConfig({ configName: name });
		await home(nav);
	});
}

export function renameConfig(dir: ConfigDir, name: string, nav: Navigation): Promise<boolean> {
	return reported(async () => {
		await ConfigService.renameConfig({ newName: name, requestBody: dir });
		await home(nav);
	});
}

export function duplicateConfig(dir: ConfigDir, name: string, nav: Navigation): Promise<boolean> {
	loadingConfigStore.set(name);
	return reported(async () => {
		await ConfigService.duplicateConfig({ requestBody: { source_config_dir: dir, new_name: name } });
		await home(nav);
	}).finally(() => loadingConfigStore.set(null));
}

export function makeDefaultConfig(dir: ConfigDir, nav: Navigation): Promise<boolean> {
	return reported(async () => {
		await ConfigService.setDefaultConfig({ requestBody: dir });
		await home(nav);
	});
}

/** Asks first; nothing happens unless the user confirms. */
export function deleteConfig(dir: ConfigDir, nav: Navigation): Promise<boolean> {
	return new Promise((done) => {
		modalStore.trigger({
			type: 'confirm',
			title: m.confirm_title(),
			body: escapeHtml(m.confirm_delete_text({ item: dir.name })),
			response: (confirmed: boolean) => {
				if (!confirmed) return done(false);
				void reported(async () => {
					await ConfigService.deleteConfig({ requestBody: dir });
					await home(nav);
				}).then(done);
			}
		});
	});
}

/** The Corvane the chat shows; its unread lines count as read. Ignored while a configuration loads. */
export function focusCorvane(name: string): void {
	if (get(loadingConfigStore)) return;
	focusedCorvane.set(name);
	unreadCounts.update((counts) => {
		const rest = { ...counts };
		delete rest[name];
		return rest;
	});
}

/** Adds a Corvane from the core's template and opens it in the editor. */
export function createCorvane(name: string, nav: Navigation, close: () => void = () => {}): Promise<boolean> {
	return reported(async () => {
		const dir = get(currentConfigDir);
		if (!dir) throw new Error('No configuration is loaded');
		const template = await ConfigService.getNewCorvanesTemplate();
		const corvane_config = { ...template.corvane_config, name };
		await ConfigService.addNewCorvane({ avatar: template.avatar, requestBody: { config_dir: dir, corvane_config } });
		close();
		await nav.tick();
		await nav.goto(editorPath(dir.name, name), { invalidateAll: true });
	});
}

/**
 * Makes the Corvane the voice-activation default, or, when it is the default already, leaves none. The layout's
 * map follows: at most one default.
 */
export async function toggleVoiceActivationDefault(dir: ConfigDir, name: string): Promise<void> {
	const wasDefault = Boolean(get(corvanesConfigsStore)?.[name]?.is_voice_activation_default);
	await ConfigService.setDefaultCorvane({ corvaneName: name, requestBody: dir });
	corvanesConfigsStore.update(
		(map) =>
			map &&
			Object.fromEntries(
				Object.entries(map).map(([other, config]) => [
					other,
					{ ...config, is_voice_activation_default: !wasDefault && other === name }
				])
			)
	);
}

/** Replaces one Corvane's entry of the layout's map, so that everything showing it follows. */
function setVolume(name: string, volume: number) {
	corvanesConfigsStore.update((map) => {
		const entry = map?.[name];
		return map && entry
			? { ...map, [name]: { ...entry, sound: { ...entry.sound, volume } as CorvaneConfig['sound'] } }
			: map;
	});
}

/**
 * Mute and unmute for the life of one layout: muting remembers the volume per Corvane, unmuting gives it back (1
 * without a memory). The change shows at once and is saved through the Corvane's queue; a failed save restores it.
 */
export function createMuteToggle() {
	const volumes = new Map<string, number>();

	return async function toggleMute(file: CorvaneConfigFile): Promise<void> {
		const entry = get(corvanesConfigsStore)?.[file.name];
		const dir = get(currentConfigDir);
		if (!entry || !dir) return;
		const before = entry.sound?.volume ?? 1;
		let next: number;
		if (before > 0) {
			volumes.set(file.name, before);
			next = 0;
		} else next = volumes.get(file.name) ?? 1;
		setVolume(file.name, next);
		try {
			await saveCorvaneConfig({
				configDir: dir,
				corvaneFile: file,
				silent: true,
				config: () => ({ ...(get(corvanesConfigsStore)?.[file.name] ?? entry) })
			});
		} catch (error) {
			setVolume(file.name, before);
			showError(error);
		}
	};
}

export function openDuplicateCorvane(file: CorvaneConfigFile): void {
	modalStore.trigger({
		type: 'component',
		component: 'modalDuplicateCorvane',
		meta: { sourceCorvaneName: file.name, sourceCorvaneFile: file, sourceConfigDir: get(currentConfigDir) }
	});
}
