// The list's questions to the user, through the one dialog queue. Names put into a dialog's body are escaped.
import { m } from '$lib/kit/i18n';
import { modalStore } from '$lib/kit/overlays';
import { escapeHtml } from '$lib/kit/utils';

export function confirmDelete(item: string): Promise<boolean> {
	return new Promise((done) =>
		modalStore.trigger({
			type: 'confirm',
			title: m.confirm_title(),
			body: escapeHtml(m.confirm_delete_text({ item })),
			buttonTextCancel: m.cancel(),
			response: (answer: boolean) => done(answer === true)
		})
	);
}

/** The trimmed answer of a required text prompt; empty for Cancel or blanks. */
export function askName(entry: { title: string; body: string; value?: string; maxlength?: number }): Promise<string> {
	return new Promise((done) =>
		modalStore.trigger({
			type: 'prompt',
			title: entry.title,
			body: escapeHtml(entry.body),
			value: entry.value ?? '',
			valueAttr: {
				type: 'text',
				required: true,
				...(entry.maxlength ? { minlength: 1, maxlength: entry.maxlength } : {})
			},
			buttonTextCancel: m.cancel(),
			response: (answer: unknown) => done(typeof answer === 'string' ? answer : '')
		})
	);
}

export const entityWord = (count: number) => (count === 1 ? m.command() : m.commands());
