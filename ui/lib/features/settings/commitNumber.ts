export interface NumberRule {
	min?: number;
	max?: number;
	step?: number;
}

function decimals(step: number): number {
	const text = String(step);
	const exponent = /e-(\d+)$/.exec(text);
	if (exponent) return Number(exponent[1]);
	return text.includes('.') ? text.length - text.indexOf('.') - 1 : 0;
}

/**
 * The number a settings field stores when the user leaves it: nothing for an empty (or unreadable) text, else
 * the value on the nearest step (counted from `min`), kept within `min` and `max`.
 */
export function commitNumber(text: string | number | null | undefined, rule: NumberRule = {}): number | null {
	const raw = typeof text === 'number' ? text : String(text ?? '').trim();
	if (raw === '') return null;
	let value = typeof raw === 'number' ? raw : Number(raw.replace(',', '.'));
	if (!Number.isFinite(value)) return null;
	const { min, max, step } = rule;
	if (step !== undefined && step > 0) {
		const origin = min ?? 0;
		value = origin + Math.round((value - origin) / step) * step;
		value = Number(value.toFixed(Math.max(decimals(step), decimals(origin))));
	}
	if (max !== undefined && value > max) value = max;
	if (min !== undefined && value < min) value = min;
	return value;
}

/** Every port field of the settings tabs. */
export const PORT_RULE: NumberRule = { min: 1, max: 65535, step: 1 };
