// The public build settings as the kit page sees them: a page may hand in the settings of a real build first.
export const env: Record<string, string | undefined> = (globalThis as { __KIT_ENV__?: Record<string, string> })
	.__KIT_ENV__ ?? { PUBLIC_SUPABASE_URL: 'https://files.test' };
