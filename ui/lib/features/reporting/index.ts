// Crash reports of the UI (with secrets and tokens scrubbed) and anonymous usage events.
export {
	errorReportingEnabled,
	initErrorReporting,
	setErrorReportingEnabled,
	startCrashReporting,
	followUpdateChannel
} from './reporting';
export { scrubSecrets, stripUrl } from './scrub';
export { startUsageEvents, sendUsageEvent, type UsageEventOptions } from './usageEvents';
