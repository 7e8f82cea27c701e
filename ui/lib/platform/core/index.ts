export { CancellablePromise, type OnCancel } from './CancellablePromise';
export { CoreApiConfig, type CoreApiConfigFields } from './coreApiConfig';
export { ApiError, CancelError, CoreTransportError } from './errors';
export { coreErrorText } from './errorText';
export { request, type ApiRequestOptions, type ApiResult, type HttpMethod } from './request';
export { redactUrl, redactRequestOptions } from './redact';
export * from './services';
export type * from './records';
export {
	bindingText,
	findBinding,
	firstBindingText,
	replaceBinding,
	type Binding,
	type BindingDevice
} from './bindings';
export { resolveCoreUrl } from './coreUrl';
export { mcpSecretName, normalizeMcpServerConfig } from './mcp';
export { corvaneFileFor, visibleCorvanes } from './files';
