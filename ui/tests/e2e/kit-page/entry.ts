// A page script for the browser tests: mounts single kit components into a blank page.
import { mount, unmount } from 'svelte';
import { LegalDocument } from '$lib/features/legal';
import Markdown from '$lib/kit/components/Markdown.svelte';
import StandardDialog from '$lib/kit/components/StandardDialog.svelte';
import { modalStore, type ModalEntry } from '$lib/kit/overlays';
import { kitHostContext } from '$lib/kit/components/host';
import { createKitHost } from '$lib/app/kitHost';
import { KeyRecorderModal, type KeyRecorderMeta } from '$lib/features/bindings';
import { nativeBackend } from '$lib/platform/native';
import { ModelSelectorModal, enrichModels, type ModelOption } from '$lib/features/editor';
import { createModelMetadata } from '$lib/features/workspace';
import { DEFAULT_FILTERS, VoiceDialog, type Voice } from '$lib/features/voices';
import HotwordPresetEditor from '$lib/features/settings/stt/HotwordPresetEditor.svelte';
import PronunciationSettings from '$lib/features/settings/tts/PronunciationSettings.svelte';
import { CropAvatarModal } from '$lib/features/avatar-studio';
import { CommandActionSummary } from '$lib/features/commands';
import type { CommandAction } from '$lib/platform/core/records/configuration';

function host(): HTMLElement {
	const target = document.createElement('div');
	document.body.append(target);
	return target;
}

let closeVoiceDialog = () => {};

const kit = {
	markdown(source: string): void {
		// The host is made when a component mounts, so a bridge added before that is found.
		mount(Markdown, { target: host(), props: { source }, context: kitHostContext(createKitHost(nativeBackend())) });
	},
	legal(kind: 'terms' | 'privacy' | 'cookies'): void {
		mount(LegalDocument, { target: host(), props: { kind } });
	},
	dialog(entry: Omit<ModalEntry, 'response'>): void {
		const answers: unknown[] = ((window as unknown as { __answers: unknown[] }).__answers = []);
		const full: ModalEntry = { ...entry, response: (answer) => answers.push(answer) };
		modalStore.trigger(full);
		mount(StandardDialog, { target: host(), props: { entry: full } });
	},
	/** The key recorder on the core's usual address; its answers land in window.__answers. */
	recorder(meta: KeyRecorderMeta): void {
		const answers: unknown[] = ((window as unknown as { __answers: unknown[] }).__answers = []);
		modalStore.trigger({ type: 'component', component: 'modalKeyRecorder', meta, response: (a) => answers.push(a) });
		mount(KeyRecorderModal, { target: host() });
	},
	/** The avatar crop dialog over a picture; each Save's answer lands in window.__answers. */
	crop(image: string): void {
		const answers: unknown[] = ((window as unknown as { __answers: unknown[] }).__answers = []);
		modalStore.trigger({
			type: 'component',
			component: 'modalCropAvatar',
			meta: { image },
			response: (a) => answers.push(a)
		});
		mount(CropAvatarModal, { target: host() });
	},
	/** The model selector over a list enriched from a metadata map, as the editor opens it. */
	async modelSelector(options: ModelOption[], metadata: Record<string, unknown>): Promise<void> {
		const lookup = createModelMetadata({
			getModelMetadataAll: async () => metadata,
			getCorvaneProModels: async () => []
		});
		const t0 = performance.now();
		const found = await lookup.lookupModelMetadataMany(options.map((option) => option.value));
		const models = enrichModels(options, found);
		(window as unknown as { __lookupMs: number }).__lookupMs = performance.now() - t0;
		modalStore.trigger({ type: 'component', component: { ref: ModelSelectorModal, props: { models } } });
		mount(ModelSelectorModal, { target: host(), props: { models } });
	},
	/** Command rows with their action summaries in a table of the given width; answers the table. */
	commandSummaries(commands: CommandAction[][], truncate: boolean, width: number): HTMLElement {
		const table = host();
		table.style.width = `${width}px`;
		for (const actions of commands) {
			const row = document.createElement('div');
			table.append(row);
			mount(CommandActionSummary, { target: row, props: { actions, truncate } });
		}
		return table;
	},
	/** The voice dialog over a list, as a picker opens it; `closeVoiceDialog` takes it away again. */
	voiceDialog(voices: Voice[]): void {
		const props = {
			voices,
			spokenLanguage: 'en',
			provider: 'edge_tts',
			previewConfig: (id: string) => ({ voice: id }),
			multilingualFilter: true,
			filters: DEFAULT_FILTERS
		};
		modalStore.trigger({ type: 'component', component: { ref: VoiceDialog, props } });
		const target = host();
		const dialog = mount(VoiceDialog, { target, props });
		closeVoiceDialog = () => {
			modalStore.clear();
			void unmount(dialog).then(() => target.remove());
		};
	},
	closeVoiceDialog(): void {
		closeVoiceDialog();
	},
	/** A hotword preset's editor over a word list the core answers at once. */
	presetEditor(words: string[]): void {
		const core = { getSttVocabularyPreset: async () => words, putSttVocabularyPreset: async () => words };
		const props = { preset: { id: 'bench', name: 'Bench' }, core };
		modalStore.trigger({ type: 'component', component: { ref: HotwordPresetEditor, props } });
		mount(HotwordPresetEditor, { target: host(), props });
	},
	/** The pronunciation block with one preset of the given rules. */
	pronunciation(rules: { written: string; spoken: string }[]): void {
		const core = {
			getPronunciationPresets: async () => [{ id: 'bench', name: 'Bench', count: rules.length }],
			getPronunciationPreset: async () => rules
		};
		const settings = { rules: [], presets: ['bench'] };
		mount(PronunciationSettings, { target: host(), props: { settings, config: {}, core } });
	}
};

(window as unknown as { kit: typeof kit }).kit = kit;
