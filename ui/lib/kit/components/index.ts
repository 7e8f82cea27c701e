// The UI kit: every page takes its shared controls from here.
export { default as AudioDeviceSelector } from './AudioDeviceSelector.svelte';
export { default as Badge } from './Badge.svelte';
export { default as BindingText } from './BindingText.svelte';
export { default as BrandIcon } from './BrandIcon.svelte';
export { default as Button } from './Button.svelte';
export { default as ChipInput } from './ChipInput.svelte';
export { default as DrawerFrame } from './DrawerFrame.svelte';
export { default as DrawerHost } from './DrawerHost.svelte';
export { default as FormField } from './FormField.svelte';
export { default as HelpTip } from './HelpTip.svelte';
export { default as InfoAccordion } from './InfoAccordion.svelte';
export { default as Markdown } from './Markdown.svelte';
export { default as ModalFrame } from './ModalFrame.svelte';
export { default as PathPicker } from './PathPicker.svelte';
export { default as Popover } from './Popover.svelte';
export { default as ProgressIndicator } from './ProgressIndicator.svelte';
export { default as ProviderCard, type ProviderTier } from './ProviderCard.svelte';
export { default as SafeHtml } from './SafeHtml.svelte';
export { default as SecretInput } from './SecretInput.svelte';
export { default as SectionCard } from './SectionCard.svelte';
export { default as SegmentedControl } from './SegmentedControl.svelte';
export {
	default as Select,
	default as SelectField,
	filterOptions,
	searchOptions,
	valueMissing,
	type SelectOption
} from './Select.svelte';
export { default as SearchableSelect } from './SearchableSelect.svelte';
export { default as Slider } from './Slider.svelte';
export { default as StandardDialog } from './StandardDialog.svelte';
export { default as TestButton, default as TestConnectionButton, type TestAnswer } from './TestButton.svelte';
export { default as TabItem } from './TabItem.svelte';
export { default as TabStrip } from './TabStrip.svelte';
export { default as Toasts } from './Toasts.svelte';
export { default as ToggleSwitch } from './ToggleSwitch.svelte';
export { default as TokenCounter } from './TokenCounter.svelte';
export { default as TourAnchor } from './TourAnchor.svelte';
export { ICON_PX, type KitSize } from './sizes';
export type { AudioDeviceInfo } from './audioDevice';
export { BRAND_PATHS, type Brand } from './brandMarks';
export {
	browserHost,
	kitHost,
	kitHostContext,
	provideKitHost,
	type FileFilter,
	type KitHost,
	type PathDialogOptions
} from './host';
