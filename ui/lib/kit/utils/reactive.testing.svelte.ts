// For the specs: a record as deeply reactive as the editor page's, so that components follow its edits.
export function reactive<T extends object>(value: T): T {
	const box = $state({ value });
	return box.value;
}
