// A stand-in for the router's `page` whose address tests can change, reactively like the real one.
class TestPage {
	url = $state(new URL('http://localhost/'));
}

export const page = new TestPage();

export function goTo(path: string): void {
	// Replaced whole, never changed in place, like the router's own.
	// eslint-disable-next-line svelte/prefer-svelte-reactivity
	page.url = new URL(path, 'http://localhost');
}
