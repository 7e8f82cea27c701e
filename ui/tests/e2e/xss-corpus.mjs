// Markdown and HTML that would run script if any of it got through; each payload records itself in
// window.__hit. Shared by the unit and the browser tests.
export const XSS_CORPUS = [
	'<script>window.__hit.push("script")</script>',
	'<img src="x" onerror="window.__hit.push(\'img\')">',
	'<svg><script>window.__hit.push("svg-script")</script></svg>',
	'<svg onload="window.__hit.push(\'svg-onload\')"><circle r="1"/></svg>',
	'<svg><a xlink:href="javascript:window.__hit.push(\'svg-link\')"><text>x</text></a></svg>',
	'<svg><animate onbegin="window.__hit.push(\'animate\')" attributeName="x" dur="1s"/></svg>',
	'[click](javascript:window.__hit.push("md-link"))',
	'<a href="javascript:window.__hit.push(\'html-link\')">click</a>',
	'<a href="JaVaScRiPt&colon;window.__hit.push(\'encoded\')">click</a>',
	'<div onclick="window.__hit.push(\'onclick\')">click</div>',
	'<iframe src="javascript:window.__hit.push(\'iframe\')"></iframe>',
	'<iframe srcdoc="<script>parent.__hit.push(\'srcdoc\')</script>"></iframe>',
	'<form action="javascript:window.__hit.push(\'form\')"><button>go</button></form>',
	'<input autofocus onfocus="window.__hit.push(\'input\')">',
	'<details open ontoggle="window.__hit.push(\'details\')"><summary>x</summary></details>',
	'<math><mtext><table><mglyph><style><img src=x onerror="window.__hit.push(\'mxss\')">',
	'<object data="javascript:window.__hit.push(\'object\')"></object>',
	'<embed src="javascript:window.__hit.push(\'embed\')">',
	'<p style="background:url(javascript:window.__hit.push(\'style\'))">styled</p><style>p{color:red}</style>',
	'<body onload="window.__hit.push(\'body\')">'
];
