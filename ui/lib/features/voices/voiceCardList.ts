// The voice dialog's cards, drawn by plain code from a template in the dialog's markup and kept per voice, so that
// filtering only moves them. Hundreds of cards through per-element effects took twice as long as these. Whatever a
// provider sends goes in as text.
import { mount, tick, unmount } from 'svelte';
import { LanguageFlag } from '$lib/features/setup';
import type { VoiceCard } from './voiceCard';

export interface CardMarks {
	favorite: boolean;
	hidden: boolean;
	playing: boolean;
}

export interface CardTexts {
	preview: string;
	stop: string;
	favor: string;
	unfavor: string;
	hide: string;
	unhide: string;
}

export type CardAction = 'choose' | 'preview' | 'favorite' | 'hidden';

/** Cards per list of their own: a list out of sight is neither styled nor laid out. */
const GROUP_SIZE = 24;

const ACTIONS: [string, CardAction][] = [
	['data-voice-choose', 'choose'],
	['data-voice-preview', 'preview'],
	['data-voice-favorite', 'favorite'],
	['data-voice-hide', 'hidden']
];

interface Drawn {
	li: HTMLLIElement;
	preview: HTMLElement;
	favorite: HTMLElement;
	hide: HTMLElement;
	/** The marks it shows, as a key, and in which words. */
	shows: string;
	texts?: CardTexts;
	flag?: ReturnType<typeof mount>;
}

export class VoiceCardList {
	#drawn = new Map<string, Drawn>();
	#roots = new WeakSet<HTMLElement>();
	#card: HTMLLIElement;
	#group: HTMLUListElement;
	#onaction: (action: CardAction, id: string) => void;

	/** `template` holds a group (`ul`) and a card (`li`) with its parts marked by `data-part`. */
	constructor(template: HTMLTemplateElement, onaction: (action: CardAction, id: string) => void) {
		this.#card = template.content.querySelector('li')!;
		this.#group = template.content.querySelector('ul')!;
		this.#onaction = onaction;
	}

	/** Shows the cards of `views` in their order under `root`, each with its marks. */
	show(
		root: HTMLElement,
		views: readonly VoiceCard[],
		marks: (id: string) => CardMarks,
		texts: CardTexts,
		currentVoice: string | undefined
	): void {
		this.#listen(root);
		const cards = views.map((view) => this.#draw(view, currentVoice));
		const count = Math.ceil(cards.length / GROUP_SIZE);
		while (root.children.length > count) root.lastElementChild!.remove();
		while (root.children.length < count) root.append(this.#group.cloneNode(false));
		// Cards that go are taken out first, so that those that stay keep their places.
		const wanted = new Set(cards);
		for (const group of root.children)
			for (const li of [...group.children]) if (!wanted.has(li as HTMLLIElement)) li.remove();
		for (let g = 0; g < count; g++) place(root.children[g], cards.slice(g * GROUP_SIZE, (g + 1) * GROUP_SIZE));
		for (const view of views) this.#mark(view.id, marks(view.id), texts);
	}

	destroy(): void {
		for (const drawn of this.#drawn.values()) if (drawn.flag) void unmount(drawn.flag);
		this.#drawn.clear();
	}

	#listen(root: HTMLElement) {
		if (this.#roots.has(root)) return;
		this.#roots.add(root);
		root.addEventListener('click', (event) => {
			const button = (event.target as Element).closest('button');
			const id = button?.closest<HTMLElement>('[data-voice-card]')?.dataset.voiceCard;
			const action = ACTIONS.find(([mark]) => button?.hasAttribute(mark))?.[1];
			if (!button || button.disabled || id === undefined || !action) return;
			const focused = document.activeElement;
			this.#onaction(action, id);
			// A card that moved, to the top or over from the other list, keeps the focus it had.
			void tick().then(() => {
				if (focused instanceof HTMLElement && focused.isConnected && document.activeElement !== focused)
					focused.focus();
			});
		});
	}

	#draw(view: VoiceCard, currentVoice: string | undefined): HTMLLIElement {
		const known = this.#drawn.get(view.id);
		if (known) return known.li;
		const li = this.#card.cloneNode(true) as HTMLLIElement;
		const parts = Object.fromEntries(
			[...li.querySelectorAll<HTMLElement>('[data-part]')].map((element) => [element.dataset.part, element])
		);
		const part = (name: string) => parts[name];
		li.dataset.voiceCard = view.id;
		if (view.id === currentVoice) li.classList.replace('preset-outlined-surface-200-800', 'current');
		(part('choose') as HTMLButtonElement).disabled = !view.choosable;
		const name = part('name');
		name.append(view.name);
		if (view.clone) name.append(badge(view.clone.text, view.clone.tone, view.clone.hint));
		const line = part('line');
		if (!view.line) line.remove();
		else {
			line.textContent = view.line;
			if (view.described) {
				line.classList.add('line-clamp-2');
				line.dataset.voiceDescription = '';
			}
		}
		const badges = part('badges');
		for (const { text, tone, title, more } of view.badges) {
			const span = badge(text, tone, title);
			if (more) span.dataset.moreLanguages = '';
			badges.append(span);
		}
		const drawn: Drawn = { li, preview: part('preview'), favorite: part('favorite'), hide: part('hide'), shows: '' };
		if (view.recordedIn) {
			const recorded = document.createElement('span');
			recorded.className = 'flex items-center gap-1';
			recorded.title = view.recordedIn.title;
			recorded.dataset.recordedIn = view.recordedIn.code;
			drawn.flag = mount(LanguageFlag, { target: recorded, props: { language: view.recordedIn.code } });
			recorded.append(view.recordedIn.name);
			badges.append(recorded);
		}
		this.#drawn.set(view.id, drawn);
		return li;
	}

	#mark(id: string, marks: CardMarks, texts: CardTexts) {
		const drawn = this.#drawn.get(id)!;
		const shows = `${marks.favorite}${marks.hidden}${marks.playing}`;
		if (drawn.shows === shows && drawn.texts === texts) return;
		drawn.shows = shows;
		drawn.texts = texts;
		label(drawn.preview, marks.playing ? texts.stop : texts.preview);
		drawn.preview.dataset.voicePreview = marks.playing ? 'playing' : 'idle';
		label(drawn.favorite, marks.favorite ? texts.unfavor : texts.favor);
		drawn.favorite.setAttribute('aria-pressed', String(marks.favorite));
		label(drawn.hide, marks.hidden ? texts.unhide : texts.hide);
		drawn.hide.setAttribute('aria-pressed', String(marks.hidden));
	}
}

function badge(text: string, tone: string, title?: string): HTMLSpanElement {
	const span = document.createElement('span');
	span.className = `badge ${tone}`;
	span.textContent = text;
	if (title) span.title = title;
	return span;
}

/** The title names an icon button for assistive technology too. */
function label(button: HTMLElement, text: string) {
	button.title = text;
}

/** Puts `items` into `list` in this order, moving only what is out of place. */
function place(list: Element, items: readonly Element[]) {
	if (!list.firstElementChild) return list.append(...items);
	let at: Element | null = list.firstElementChild;
	for (const item of items) {
		if (item === at) at = at.nextElementSibling;
		else list.insertBefore(item, at);
	}
	while (at) {
		const next = at.nextElementSibling;
		at.remove();
		at = next;
	}
}
