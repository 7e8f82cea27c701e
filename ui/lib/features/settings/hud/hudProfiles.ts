import { writable, type Readable } from 'svelte/store';
import type { HudProfile, HudProfileCreateRequest, HudProfileState } from '$lib/platform/core/records/settings';

export const HUD_SAVE_DELAY_MS = 350;
export const OBS_DEFAULT_PORT = 7862;
export const hudFontFamilies = [
	'Segoe UI',
	'Arial',
	'Verdana',
	'Tahoma',
	'Trebuchet MS',
	'Calibri',
	'Consolas',
	'Courier New'
] as const;

/** The browser-source address for streaming software; a wildcard or empty host is reached on loopback. */
export function obsAddress(host: string | null | undefined, port: number | string | null | undefined): string {
	const h = !host || host === '0.0.0.0' ? '127.0.0.1' : host;
	const p = port === '' || port === null || port === undefined || Number(port) === 0 ? OBS_DEFAULT_PORT : port;
	return `http://${h}:${p}/obs`;
}

/** From the number of profiles plus one upwards, the first number whose name is free. */
export function newProfileName(profiles: Pick<HudProfile, 'name'>[], name: (n: number) => string): string {
	let n = profiles.length + 1;
	while (profiles.some((p) => p.name === name(n))) n++;
	return name(n);
}

export function fontChoices(current: string | undefined): string[] {
	const list: string[] = [...hudFontFamilies];
	if (current && !list.includes(current)) list.push(current);
	return list;
}

/** The default profile first, the others in the state's order. */
export function profileTabs(state: HudProfileState): HudProfile[] {
	return [...state.profiles.filter((p) => p.is_default), ...state.profiles.filter((p) => !p.is_default)];
}

export interface HudCore {
	getHudProfiles(): Promise<HudProfileState>;
	createHudProfile(body: HudProfileCreateRequest): Promise<HudProfileState>;
	updateHudProfile(id: string, profile: HudProfile): Promise<HudProfileState>;
	deleteHudProfile(id: string): Promise<HudProfileState>;
	setHudProfilePreview(id: string, enabled: boolean): Promise<HudProfileState>;
}

export interface HudSocket {
	addCommandHandler(command: 'hud_profiles_changed', handler: (message: { state: HudProfileState }) => void): void;
	removeCommandHandler(command: 'hud_profiles_changed', handler: (message: { state: HudProfileState }) => void): void;
}

export interface HudEditorView {
	state: HudProfileState | null;
	selected: string | null;
	creating: boolean;
}

export interface HudEditorDeps {
	core: HudCore;
	ws: HudSocket;
	onsaving: (busy: boolean) => void;
	/** The name of a new profile with number n. */
	newName: (n: number) => string;
	delayMs?: number;
}

export function createHudEditor(deps: HudEditorDeps) {
	const { core } = deps;
	const delay = deps.delayMs ?? HUD_SAVE_DELAY_MS;
	let current: HudEditorView = { state: null, selected: null, creating: false };
	const view = writable(current);
	let pending: string | null = null;
	let timer: ReturnType<typeof setTimeout> | null = null;
	let inFlight = 0;
	const publish = (patch: Partial<HudEditorView>) => {
		current = { ...current, ...patch };
		view.set(current);
	};
	const find = (id: string | null) => current.state?.profiles.find((p) => p.id === id) ?? null;
	const stopTimer = () => {
		if (timer) clearTimeout(timer);
		timer = null;
	};

	function apply(next: HudProfileState): void {
		let profiles = next.profiles ?? [];
		const local = find(pending);
		if (local) {
			// Local edits win; where the overlay put the panels stays.
			profiles = profiles.map((p) =>
				p.id === local.id
					? {
							...local,
							chat: { ...p.chat, align: local.chat?.align },
							info: { ...p.info, align: local.info?.align }
						}
					: p
			);
		}
		const state = { ...next, profiles };
		let selected = current.selected;
		if (!profiles.some((p) => p.id === selected)) {
			const fallback =
				profiles.find((p) => p.id === state.active_profile_id) ?? profiles.find((p) => p.is_default) ?? profiles[0];
			selected = fallback?.id ?? null;
		}
		publish({ state, selected });
	}

	async function savePending(): Promise<void> {
		stopTimer();
		const id = pending;
		pending = null;
		const profile = find(id);
		if (!id || !profile) return;
		inFlight++;
		deps.onsaving(true);
		try {
			apply(await core.updateHudProfile(id, JSON.parse(JSON.stringify(profile)) as HudProfile));
		} catch (error) {
			// Kept as the pending one, so a state from the core cannot undo it and leaving sends it again.
			if (pending === null) pending = id;
			console.warn('[hud] profile not saved', error);
		} finally {
			inFlight--;
			deps.onsaving(inFlight > 0);
		}
	}

	function schedule(): void {
		if (pending && pending !== current.selected) void savePending();
		pending = current.selected;
		stopTimer();
		timer = setTimeout(() => void savePending(), delay);
	}

	function replaceSelected(change: (profile: HudProfile) => void): boolean {
		const profile = find(current.selected);
		if (!profile || !current.state) return false;
		const copy = JSON.parse(JSON.stringify(profile)) as HudProfile;
		change(copy);
		const profiles = current.state.profiles.map((p) => (p.id === copy.id ? copy : p));
		publish({ state: { ...current.state, profiles } });
		return true;
	}

	const onMessage = (message: { state: HudProfileState }) => {
		if (message?.state) apply(message.state);
	};

	return {
		view: view as Readable<HudEditorView>,
		savePending,
		start() {
			deps.ws.addCommandHandler('hud_profiles_changed', onMessage);
			core.getHudProfiles().then(apply, (error) => console.warn('[hud] profiles not read', error));
		},
		end() {
			deps.ws.removeCommandHandler('hud_profiles_changed', onMessage);
			void savePending();
			const preview = current.state?.preview_profile_id;
			if (preview) void core.setHudProfilePreview(preview, false).catch(() => {});
		},
		/** Changes the selected profile (as a new record, so views see it) and schedules its save. */
		edit(change: (profile: HudProfile) => void) {
			if (!replaceSelected(change)) return;
			schedule();
		},
		toggleConfig(name: string) {
			const changed = replaceSelected((profile) => {
				const configs = profile.configs ?? [];
				profile.configs = configs.includes(name) ? configs.filter((c) => c !== name) : [...configs, name];
			});
			if (!changed) return;
			schedule();
			void savePending();
		},
		async select(id: string) {
			await savePending();
			const previewWasOn = Boolean(current.selected) && current.state?.preview_profile_id === current.selected;
			publish({ selected: id });
			if (!previewWasOn) return;
			try {
				apply(await core.setHudProfilePreview(id, true));
			} catch (error) {
				console.warn('[hud] preview not moved', error);
			}
		},
		async add() {
			await savePending();
			publish({ creating: true });
			try {
				const name = newProfileName(current.state?.profiles ?? [], deps.newName);
				const next = await core.createHudProfile({ name, copy_from: current.selected ?? '' });
				apply(next);
				const last = next.profiles?.at(-1);
				if (last) publish({ selected: last.id });
			} catch (error) {
				console.warn('[hud] profile not created', error);
			} finally {
				publish({ creating: false });
			}
		},
		async remove(id: string) {
			if (pending === id) {
				pending = null;
				stopTimer();
			}
			try {
				apply(await core.deleteHudProfile(id));
			} catch {
				// The profile stays.
			}
		},
		async togglePreview() {
			const id = current.selected;
			if (!id) return;
			const on = current.state?.preview_profile_id === id;
			try {
				apply(await core.setHudProfilePreview(id, !on));
			} catch (error) {
				console.warn('[hud] preview not switched', error);
			}
		}
	};
}

export type HudEditor = ReturnType<typeof createHudEditor>;
