import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import HostPortFields from './HostPortFields.svelte';

afterEach(cleanup);

function fields() {
	const props = { onhost: vi.fn(), onport: vi.fn(), onleave: vi.fn() };
	render(HostPortFields, { name: 'remote', host: 'box', port: 5002, ...props });
	const input = (part: string) => document.querySelector(`input[name="remote-${part}"]`) as HTMLInputElement;
	return { ...props, host: input('host'), port: input('port') };
}

describe('HostPortFields', () => {
	it('passes each host keystroke on and saves only when the host is left', async () => {
		const f = fields();
		await fireEvent.input(f.host, { target: { value: 'box.lan' } });
		expect(f.onhost).toHaveBeenCalledWith('box.lan');
		expect(f.onleave).not.toHaveBeenCalled();
		await fireEvent.blur(f.host);
		expect(f.onleave).toHaveBeenCalledOnce();
	});

	it.each([
		['70000', 65535],
		['0', 1],
		['80.4', 80],
		['', null],
		['port', null]
	])('commits the port "%s" as %s when left, then shows what the owner stores', async (typed, committed) => {
		const f = fields();
		f.port.value = typed;
		await fireEvent.blur(f.port);
		expect(f.onport).toHaveBeenCalledWith(committed);
		expect(f.onleave).toHaveBeenCalledOnce();
		await vi.waitFor(() => expect(f.port.value).toBe('5002'));
	});
});
