import { estimateTokenCount } from 'tokenx';

// About six characters of plain English per token; denser for texts with German/French and with
// Polish/Czech letters.
const OPTIONS = {
	defaultCharsPerToken: 6,
	languageConfigs: [
		{ pattern: /[äöüßẞéèêëàâîïôûùüÿçœæáíóúñ]/i, averageCharsPerToken: 3 },
		{ pattern: /[ąćęłńóśźżěščřžýůúďťň]/i, averageCharsPerToken: 3.5 }
	]
};

/** Approximate token count of a text; 0 for an empty or missing text. */
export function estimateTokens(text: string | null | undefined): number {
	if (!text) return 0;
	return estimateTokenCount(text, OPTIONS);
}

interface UsageLine {
	token_usage?: { input_tokens?: number; output_tokens?: number } | null;
}

/** Input plus output tokens over the log lines that carry a token usage. */
export function sumTokenUsage(lines: readonly UsageLine[] | null | undefined): number {
	let sum = 0;
	for (const line of lines ?? []) {
		const usage = line?.token_usage;
		if (usage) sum += (usage.input_tokens ?? 0) + (usage.output_tokens ?? 0);
	}
	return sum;
}
