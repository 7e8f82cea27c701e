export { isNativeShell } from '$lib/native';
export { escapeHtml, escapeHtmlText, sanitizeHtml, sanitizeToFragment, stripTags } from './html';
export { openExternal, openUrl } from './external';
export { interceptLinks, type LinkOptions } from './links';
export { copyToClipboard, writeClipboardText, type CopyParameter } from './clipboard';
export { estimateTokens, sumTokenUsage } from './tokens';
export { renderMarkdown, type ImagePolicy, type MarkdownOptions } from './markdown';
export {
	clearLegalDocumentCache,
	legalDocumentUrl,
	loadLegalDocument,
	LegalRequestError,
	type LegalDocumentRecord,
	type LegalKind
} from './legal';
export {
	bindingText,
	bindingToText,
	findBinding,
	firstBindingText,
	replaceBinding,
	type Binding,
	type BindingDevice
} from './bindings';
export { localizedText, type LocalizedTexts } from './text';
export { openFolderWithToast } from './folder';
export { resolveCoreUrl } from './coreUrl';
