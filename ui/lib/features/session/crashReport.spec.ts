import { expect, it } from 'vitest';
import { installCrashReportUserHook, setCrashReportUser } from './crashReport';

it('hands crash reporting the last account announced before its hook existed, then every later one', () => {
	setCrashReportUser('early');
	setCrashReportUser('later');
	const seen: (string | null)[] = [];
	installCrashReportUserHook((id) => seen.push(id));
	setCrashReportUser(null);
	installCrashReportUserHook((id) => seen.push(`second:${id}`));
	expect(seen).toEqual(['later', null]);
});
