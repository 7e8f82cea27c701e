import { describe, expect, it } from 'vitest';
import { escapeHtml, sanitizeHtml, stripTags } from './html';

describe('HTML helpers', () => {
	it('escapes every character that could open markup or leave an attribute', () => {
		expect(escapeHtml(`<a href="x" title='y'>&</a>`)).toBe(
			'&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;'
		);
		expect(escapeHtml(null)).toBe('');
		expect(escapeHtml(42)).toBe('42');
	});

	it('escapes each character once, an entity\'s own "&" included', () => {
		expect(escapeHtml(`"a" & 'b' <i>&amp;</i>`)).toBe(`&quot;a&quot; &amp; &#39;b&#39; &lt;i&gt;&amp;amp;&lt;/i&gt;`);
		expect(escapeHtml(undefined)).toBe('');
	});

	it('keeps the text of markup without running or keeping any of it', () => {
		expect(stripTags('<b>Hi</b> <img src=x onerror="window.__hit=1">there<script>x()</script>')).toBe('Hi therex()');
		expect(stripTags('1 &lt; 2')).toBe('1 < 2');
	});

	it('sanitises with the forbidden tags and style attributes removed', () => {
		const html = sanitizeHtml(
			'<p style="color:red" onclick="x()">ok <a href="javascript:x()">a</a></p><style>*{}</style><button>b</button><iframe></iframe>'
		);
		// The text of a removed element stays; the element does not.
		expect(html).toBe('<p>ok <a>a</a></p>b');
	});
});
