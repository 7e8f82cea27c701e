// Usage events, crash reporting and the release-notes check are not part of this build yet; until they are these
// do nothing.
export function startUsageEvents(_options: Record<string, unknown>): void {}
export function sendUsageEvent(_name: string, _props: Record<string, unknown>): void {}
export async function initErrorReporting(): Promise<void> {}
export async function checkReleaseNotes(): Promise<void> {}
