export type CrashReportUserHook = (accountId: string | null) => void;

let hook: CrashReportUserHook = () => {};

/** Hands the signed-in account (or none) to crash reporting; does nothing until crash reporting installs its hook. */
export function setCrashReportUser(accountId: string | null): void {
	hook(accountId);
}

export function installCrashReportUserHook(next: CrashReportUserHook): void {
	hook = next;
}
