// Sign-in, the session and the signed-in account of the master client.
export * from './state';
export * from './account';
export { SessionService, SIGN_IN_PROVIDERS, accountNameOf } from './SessionService';
export type {
	SessionServiceOptions,
	OAuthProvider,
	CoreAnnouncer,
	WebApiLike,
	CancellableCall
} from './SessionService';
export { DEVICE_TOKEN_KEY, readDeviceToken, deviceName, type DeviceTokenRecord } from './deviceToken';
export {
	authRedirectUrl,
	isCallbackDeepLink,
	isExpiredLinkError,
	DEEP_LINK_CALLBACK,
	BROWSER_CALLBACK
} from './callback';
export { setCrashReportUser, installCrashReportUserHook, type CrashReportUserHook } from './crashReport';
export { default as LoginScreen } from './LoginScreen.svelte';
export { default as UserAvatar } from './UserAvatar.svelte';
export { default as UserMenu } from './UserMenu.svelte';
export { default as ProviderMark } from './ProviderMark.svelte';
