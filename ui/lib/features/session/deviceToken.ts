export const DEVICE_TOKEN_KEY = 'corvane.device_token';

export interface DeviceTokenRecord {
	id: string;
	token: string;
	userId: string;
}

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

const filled = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** A stored value counts only when it is JSON with all three fields present and non-empty. */
export function readDeviceToken(storage: KeyValueStorage): DeviceTokenRecord | null {
	let value: unknown;
	try {
		value = JSON.parse(storage.getItem(DEVICE_TOKEN_KEY) ?? '');
	} catch {
		return null;
	}
	if (!value || typeof value !== 'object') return null;
	const { id, token, userId } = value as Record<string, unknown>;
	return filled(id) && filled(token) && filled(userId) ? { id, token, userId } : null;
}

export function writeDeviceToken(storage: KeyValueStorage, record: DeviceTokenRecord): void {
	storage.setItem(DEVICE_TOKEN_KEY, JSON.stringify({ id: record.id, token: record.token, userId: record.userId }));
}

export function removeDeviceToken(storage: KeyValueStorage): void {
	storage.removeItem(DEVICE_TOKEN_KEY);
}

/** "Corvane on {os}" from the web view's user-agent string. */
export function deviceName(userAgent: string): string {
	const os = userAgent.includes('Windows') ? 'Windows' : userAgent.includes('Mac') ? 'macOS' : 'Linux';
	return `Corvane on ${os}`;
}
