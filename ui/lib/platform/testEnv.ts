// Under the unit-test runner no page script publishes the public settings, and reading them would fail on
// import; an empty set there makes every setting take its default. Builds and the dev server are untouched.
if (import.meta.env.MODE === 'test') {
	const scope = globalThis as unknown as { __sveltekit_dev?: { env?: Record<string, string> } };
	scope.__sveltekit_dev ??= {};
	scope.__sveltekit_dev.env ??= {};
}
