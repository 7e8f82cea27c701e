#!/usr/bin/env node
// The Support Model Lab in Debian's chromium against a stand-in core that holds each answer 300 ms; run by hand
// (needs the stand-in core of build/default, ui/build, ui/node_modules and Debian's chromium):
//
//   node bench/playground/run.mjs [rounds]
//
//  1. Click to painted results, for a chat of 20 answers of 4,000 characters each and for a benchmark of 20
//     iterations, against the same held answer fetched into a <pre> in the same page (wanted: at most 1.15).
//  2. One keystroke in the user box holding 100 KB, with its token badge, to the next frame, against a plain text
//     box of the same text without a badge (wanted: at most 1.3).
// Prints the medians and their ratios.
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "ui/package.json"));
const { chromium } = require("playwright-core");
const { CORE_PORT, followLink, routeToCore, serveBuild, startFreeStandin } =
  await import(join(root, "ui/tests/e2e/core-harness.mjs"));
const rounds = Number(process.argv[2] ?? 7);
const median = (list) =>
  [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const HOLD_MS = 300;

const site = await serveBuild("127.0.0.2");
const core = await startFreeStandin({ allowOrigin: site.url });
const words =
  "The pilot lands at Seraphim Station, restocks and sets out again. ";
const long = words.repeat(Math.ceil(4000 / words.length)).slice(0, 4000);
const chatAnswer = {
  success: true,
  responses: Array.from({ length: 20 }, (_, k) => ({
    text: long,
    time_ms: 900 + k,
    completion_tokens: 800,
    truncated: false,
  })),
  benchmark: { formatted_execution_time: "18.00s" },
};
await core.control("answer", { op: "playgroundChat", answer: chatAnswer });
for (const op of ["playgroundChat", "playgroundBenchmark"])
  await core.control("delay", { op, ms: HOLD_MS });

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
});
const context = await browser.newContext({
  viewport: { width: 1280, height: 900 },
});
await context.addInitScript(() =>
  localStorage.setItem("corvane-ix.spokenLanguage", "en"),
);
await context.route("http://127.0.0.1:54322/**", (route) => route.abort());
await routeToCore(context, core, site.url, "127.0.0.2");
const page = await context.newPage();
await page.goto(site.url + "/");
await page.locator("[data-channel-view]").waitFor({ timeout: 60_000 });
await followLink(page, "/settings?tab=general");
await page.locator("[data-open-playground]").click();
await page.locator("[data-playground]").waitFor();

// In the page: from the click until `done()` holds and a frame has been painted after it.
async function timeRun({ button, done }) {
  return page.evaluate(
    async ({ button, done }) => {
      const holds = new Function(`return ${done}`);
      const frame = () =>
        new Promise((r) =>
          requestAnimationFrame(() => requestAnimationFrame(() => r())),
        );
      const t0 = performance.now();
      document.querySelector(button).click();
      await new Promise((r) => {
        const look = () => (holds() ? r() : requestAnimationFrame(look));
        requestAnimationFrame(look);
      });
      await frame();
      return performance.now() - t0;
    },
    { button, done },
  );
}

// The same held answer fetched into a <pre>: the floor of any view of it.
async function timeBare({ path, body }) {
  return page.evaluate(
    async ({ url, body }) => {
      const frame = () =>
        new Promise((r) =>
          requestAnimationFrame(() => requestAnimationFrame(() => r())),
        );
      const pre = document.body.appendChild(document.createElement("pre"));
      const t0 = performance.now();
      const answer = await fetch(url, {
        method: "POST",
        headers: body ? { "Content-Type": "application/json" } : {},
        body: body ? JSON.stringify(body) : undefined,
      });
      pre.textContent = JSON.stringify(await answer.json(), null, 1);
      await frame();
      const ms = performance.now() - t0;
      pre.remove();
      return ms;
    },
    { url: `http://127.0.0.2:${CORE_PORT}${path}`, body },
  );
}

const tab = (id) => page.locator(`[data-playground-tab="${id}"]`).click();
async function setNumber(name, value) {
  const box = page.locator(
    `div:has(input[name="${name}"]) > input[data-number-box]`,
  );
  await box.fill(String(value));
  await box.blur();
}

const chatBody = {
  system_message: "x",
  user_message: "y",
  temperature: 1,
  top_p: 1,
  top_k: 20,
  presence_penalty: 2,
  reasoning: false,
  iterations: 20,
};
const cases = [
  {
    name: "chat, 20 × 4,000 characters",
    prepare: async () => {
      await tab("chat");
      await setNumber("chat_iterations", 20);
    },
    run: {
      button: "[data-send]",
      done: "document.querySelectorAll('[data-response]').length === 20",
    },
    bare: { path: "/settings/local-ai/playground/chat", body: chatBody },
  },
  {
    name: "benchmark, 20 iterations",
    prepare: async () => {
      await tab("benchmark");
      await setNumber("benchmarkIterations", 20);
    },
    run: {
      button: "[data-benchmark-run]",
      done: "document.querySelector('[data-column=\"embed\"] [data-size-chart]') !== null",
    },
    bare: { path: "/settings/local-ai/playground/benchmark?iterations=20" },
  },
];

for (const c of cases) {
  await c.prepare();
  const lab = [];
  const bare = [];
  for (let i = 0; i < rounds; i++) {
    lab.push(await timeRun(c.run));
    bare.push(await timeBare(c.bare));
  }
  const [a, b] = [median(lab), median(bare)];
  console.log(
    `${c.name}: lab ${a.toFixed(1)} ms, bare <pre> ${b.toFixed(1)} ms, ratio ${(a / b).toFixed(2)}`,
  );
}

await tab("chat");
const typing = await page.evaluate(async (rounds) => {
  const frame = () =>
    new Promise((r) =>
      requestAnimationFrame(() => requestAnimationFrame(() => r())),
    );
  const median = (list) =>
    [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const text = "The pilot asks where to land near Crusader. "
    .repeat(2400)
    .slice(0, 100_000);
  const plain = document.body.appendChild(document.createElement("textarea"));
  const box = document.querySelector("#playground-user");
  for (const area of [box, plain]) {
    area.value = text;
    area.dispatchEvent(new Event("input", { bubbles: true }));
  }
  await frame();
  const key = async (area) => {
    const t0 = performance.now();
    area.value += "a";
    area.dispatchEvent(new Event("input", { bubbles: true }));
    await frame();
    return performance.now() - t0;
  };
  const withBadge = [];
  const without = [];
  for (let i = 0; i < rounds * 3; i++) {
    withBadge.push(await key(box));
    without.push(await key(plain));
  }
  plain.remove();
  return { withBadge: median(withBadge), without: median(without) };
}, rounds);
console.log(
  `keystroke in 100 KB: with badge ${typing.withBadge.toFixed(1)} ms, plain box ${typing.without.toFixed(1)} ms, ratio ${(typing.withBadge / typing.without).toFixed(2)}`,
);

await browser.close();
await core.stop();
await site.close();
