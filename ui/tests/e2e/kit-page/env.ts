// The public build settings as the kit page sees them.
export const env: Record<string, string | undefined> = { PUBLIC_SUPABASE_URL: 'https://files.test' };
