export { escapeHtml, sanitizeHtml, sanitizeToFragment, stripTags } from './html';
export { interceptLinks, isOutsideAddress, openInBrowser, type LinkOptions } from './links';
export { copyToClipboard, writeClipboardText, type CopyParameter } from './clipboard';
export { estimateTokens, sumTokenUsage } from './tokens';
export { renderMarkdown, type ImagePolicy, type MarkdownOptions } from './markdown';
export { localizedText, type LocalizedTexts } from './text';
export { openFolderWithToast } from './folder';
export { STORAGE_KEYS, STORAGE_PREFIX, getStorage, persistedStore, sessionStore } from './storage';
export { slug, type SlugOptions } from './slug';
