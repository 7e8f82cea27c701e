export type CrashReportUserHook = (accountId: string | null) => void;

let hook: CrashReportUserHook | null = null;
// Sign-in may announce the account before crash reporting is there to take it; the last word waits here.
let pending: { accountId: string | null } | null = null;

/** Hands the signed-in account (or none) to crash reporting, now or once crash reporting installs its hook. */
export function setCrashReportUser(accountId: string | null): void {
	if (hook) hook(accountId);
	else pending = { accountId };
}

export function installCrashReportUserHook(next: CrashReportUserHook): void {
	hook = next;
	if (pending) next(pending.accountId);
	pending = null;
}
