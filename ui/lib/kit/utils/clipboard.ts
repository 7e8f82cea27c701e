/** What a copy button copies: a fixed text, or the current value of the page's first element of a name. */
export type CopyParameter = string | { input: string } | unknown;

function textOf(parameter: CopyParameter): string {
	if (typeof parameter === 'string') return parameter;
	if (parameter && typeof parameter === 'object' && typeof (parameter as { input?: unknown }).input === 'string') {
		const element = document.getElementsByName((parameter as { input: string }).input)[0] as
			HTMLInputElement | undefined;
		return element?.value ?? '';
	}
	return '';
}

// A page served over plain http to another machine has no clipboard API; a selected hidden text area and
// the copy command still work there.
function copyWithSelection(text: string): void {
	const area = document.createElement('textarea');
	area.value = text;
	area.setAttribute('readonly', '');
	area.style.position = 'fixed';
	area.style.opacity = '0';
	document.body.append(area);
	try {
		area.select();
		if (!document.execCommand('copy')) throw new Error('copy command refused');
	} finally {
		area.remove();
	}
}

/** Writes a text to the clipboard, with the selection fallback where the clipboard API is missing. */
export async function writeClipboardText(text: string): Promise<void> {
	if (navigator.clipboard?.writeText && window.isSecureContext !== false) {
		await navigator.clipboard.writeText(text);
		return;
	}
	copyWithSelection(text);
}

/** Action: every click on the element copies the parameter's text (the parameter may change). */
export function copyToClipboard(node: HTMLElement, parameter: CopyParameter) {
	let current = parameter;
	const onclick = async () => {
		if ((node as HTMLButtonElement).disabled) return;
		try {
			await writeClipboardText(textOf(current));
		} catch (error) {
			// The text itself is never logged: it may be a secret.
			console.warn('clipboard action failed:', error);
		}
	};
	node.addEventListener('click', onclick);
	return {
		update(next: CopyParameter) {
			current = next;
		},
		destroy() {
			node.removeEventListener('click', onclick);
		}
	};
}
