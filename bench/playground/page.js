// The page side of the playground bench, shared by the browser run (run.mjs) and the window run
// (bench_playground_window): each measure answers milliseconds.
window.__labBench = (() => {
  const frame = () =>
    new Promise((r) =>
      requestAnimationFrame(() => requestAnimationFrame(() => r())),
    );

  /** From the click on `button` until `done` (an expression) holds and a frame has been painted after it. */
  async function run(button, done) {
    const holds = new Function(`return ${done}`);
    const t0 = performance.now();
    document.querySelector(button).click();
    // Checked on every change of the page, so the wait adds no frame of its own.
    await new Promise((r) => {
      const watch = new MutationObserver(() => {
        if (!holds()) return;
        watch.disconnect();
        r();
      });
      watch.observe(document.body, {
        childList: true,
        subtree: true,
        attributes: true,
      });
    });
    await frame();
    return performance.now() - t0;
  }

  /** The same held answer fetched into a <pre>: the floor of any view of it. */
  async function bare(url, body) {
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
  }

  /** A typed number into the playground slider of `name`. */
  function setNumber(name, value) {
    const box = document.querySelector(
      `div:has(input[name="${name}"]) > input[data-number-box]`,
    );
    box.value = String(value);
    box.dispatchEvent(new Event("change", { bubbles: true }));
  }

  /** Medians of one keystroke to the next frame: the user box of 100 KB with its badge, and a plain box. */
  async function typing(rounds) {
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
    for (let i = 0; i < rounds; i++) {
      withBadge.push(await key(box));
      without.push(await key(plain));
    }
    plain.remove();
    return { withBadge: median(withBadge), without: median(without) };
  }

  return { run, bare, setNumber, typing };
})();
