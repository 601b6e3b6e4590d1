// The bridge seen from the page: host errors as plain strings, and the
// guards that keep every other document away from the host functions.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { Home, launch, sleep } from "./harness.mjs";

describe("bridge", () => {
  let home;
  let app;
  let pageURL;

  before(async () => {
    home = new Home();
    home.file("a.md", "# A\n");
    app = await launch(home, { args: [home.docs + "/a.md"] });
    // the page is read from the program, not from the files it writes out
    pageURL = "folioquill://app/index.html";
    // the start sequence's own save, so that later writes stand out
    await home.waitState((s) => Array.isArray(s.tabs) && s.tabs.length === 1);
  });
  after(() => home && home.cleanup());

  it("host errors reach the page as bare strings", async () => {
    const missing = home.docs + "/missing.md";
    const cases = [
      ["lkLoad", [missing], "file not found: " + missing],
      ["lkLoad", [], "function arguments mismatch"],
      ["lkLoad", [missing, missing], "function arguments mismatch"],
      ["lkLoad", [""], "empty path"],
      ["lkLoad", ["docs/a.md"], "not an absolute path: docs/a.md"],
      ["lkSetDirty", [1.5], /1\.5/],
      ["lkSetDirty", ["2"], /./],
      ["lkLoad", [42], /./],
      ["lkOpenExternal", ["docs/x.md"], "not an absolute path: docs/x.md"],
    ];
    for (const [name, args, expected] of cases) {
      const r = await app.call(name, ...args);
      const what = `${name}(${JSON.stringify(args).slice(1, -1)})`;
      assert.equal(r.ok, false, what + " succeeded");
      assert.equal(r.type, "string", what + " rejected with a " + r.type);
      if (expected instanceof RegExp) {
        assert.match(r.error, expected, what);
        assert.notEqual(r.error, "function arguments mismatch", what);
      } else {
        assert.equal(r.error, expected, what);
      }
    }
    // a decoding failure leaves the host unharmed
    assert.equal((await app.call("lkSetDirty", 0)).value, true);
  });

  it("answers come in call order, and bytes that are not UTF-8 arrive as one U+FFFD each", async () => {
    const bad = home.file("bad.txt", Buffer.from([0x61, 0xff, 0xfe, 0x62, 0xe2, 0x82, 0x0a]));
    const r = await app.runAsync(
      `const order = [];
       const bad = arguments[0];
       const loaded = await Promise.all([
         lkInfo().then(() => order.push("info")),
         lkLoad("/nonexistent/x.md").catch(() => order.push("missing")),
         lkArgs().then(() => order.push("args")),
         lkLoad(bad).then((f) => { order.push("bad"); return f.content; }),
       ]);
       return { order, content: loaded[3] };`,
      bad,
    );
    assert.deepEqual(r.order, ["info", "missing", "args", "bad"]);
    assert.equal(r.content, "a\uFFFD\uFFFDb\uFFFD\uFFFD\n");
  });

  it("the Content-Security-Policy holds for the page's own origin, and nothing is read from file addresses", async () => {
    const control = pathToFileURL(home.file("control.js", "window.__csp.push('external file script');")).href;
    const r = await app.runAsync(
      `const hits = (window.__csp = []);
       const violations = [];
       document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective || e.violatedDirective));
       const box = document.createElement("div");
       document.body.append(box);

       const inline = document.createElement("script");
       inline.textContent = "window.__csp.push('inline script')";
       box.append(inline);

       const clickable = document.createElement("div");
       clickable.setAttribute("onclick", "window.__csp.push('onclick attribute')");
       box.append(clickable);
       clickable.click();

       const img = document.createElement("img");
       img.setAttribute("onerror", "window.__csp.push('onerror attribute')");
       img.src = "file:///nonexistent/picture.png";
       box.append(img);

       const parsed = document.createElement("div");
       parsed.innerHTML = '<img src="file:///nonexistent/other.png" onerror="window.__csp.push(\\'onerror in markup\\')">';
       box.append(parsed);

       const link = document.createElement("a");
       link.href = "javascript:window.__csp.push('javascript link')";
       link.textContent = "link";
       box.append(link);
       link.click();

       // a script file from disk is refused as well
       await new Promise((resolve) => {
         const file = document.createElement("script");
         file.src = arguments[0];
         file.onload = resolve;
         file.onerror = resolve;
         box.append(file);
       });
       // the control: a script of the page's own is allowed, so a hit is seen at all
       await new Promise((resolve) => {
         const ok = document.createElement("script");
         ok.src = "vendor/highlight.js";
         ok.onload = () => { hits.push("own script"); resolve(); };
         ok.onerror = resolve;
         box.append(ok);
       });
       await new Promise((r) => setTimeout(r, 500));
       box.remove();
       return { hits, violations };`,
      control,
    );
    assert.deepEqual(r.hits, ["own script"]);
    assert.ok(r.violations.length >= 5, "violations reported: " + JSON.stringify(r.violations));
    assert.ok(
      r.violations.every((v) => /^script-src/.test(v)),
      "violations reported: " + JSON.stringify(r.violations),
    );
  });

  // Reads state.json again and again while fn runs, to see even a write
  // that the page overwrote soon after.
  async function watchState(fn) {
    const seen = new Set();
    let watching = true;
    const poll = (async () => {
      while (watching) {
        try {
          seen.add(readFileSync(home.stateFile, "utf8"));
        } catch {
          // between the rename and the next read
        }
        await sleep(10);
      }
    })();
    try {
      await fn();
      await sleep(800);
    } finally {
      watching = false;
      await poll;
    }
    return [...seen];
  }

  // What the page still is after an attempt from elsewhere.
  async function pageIntact(marker) {
    const r = await app.runAsync(
      `return { href: location.href, marker: window.__marker, ready: document.body.dataset.ready,
                info: (await lkInfo()).version, tabs: document.querySelectorAll("#tabbar .tab").length };`,
    );
    assert.deepEqual(r, { href: pageURL, marker, ready: "1", info: "1.5.0", tabs: 1 });
    assert.deepEqual(await app.driver.getAllWindowHandles(), [await app.driver.getWindowHandle()]);
  }

  it("a script-enabled child frame cannot reach the host", async () => {
    const titleBefore = await app.waitWindowTitle("a.md – Folioquill");
    // the control: a call from the page itself does change the native title
    await app.call("lkSetTitle", "control title");
    assert.equal(app.windowTitle(), "control title");
    await app.call("lkSetTitle", titleBefore);
    assert.equal(app.windowTitle(), titleBefore);

    const attempt = (label) => `
      const out = {};
      const tryIt = (k, f) => { try { out[k] = f(); } catch (e) { out[k] = "blocked: " + e.name; } };
      tryIt("own", () => typeof window.lkSetTitle);
      tryIt("handler", () => typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.folioquillHost));
      tryIt("parentFunction", () => { parent.lkSetTitle("${label} via parent"); parent.lkStateSet({ leaked: "${label}" }); return "called"; });
      tryIt("parentEvent", () => {
        for (const [id, name, args] of [[900001, "lkSetTitle", ["${label} via event"]], [900002, "lkStateSet", [{ leaked: "${label}" }]]]) {
          const detail = String(id) + "\\n" + JSON.stringify({ name, args });
          parent.document.dispatchEvent(new CustomEvent("fq-host-call", { detail }));
        }
        return "dispatched";
      });
      tryIt("ownEvent", () => {
        document.dispatchEvent(new CustomEvent("fq-host-call", { detail: "900003\\n" + JSON.stringify({ name: "lkSetTitle", args: ["${label} own"] }) }));
        return "dispatched";
      });
      tryIt("topHandler", () => typeof top.webkit.messageHandlers.folioquillHost);
      return out;`;

    const probe = home.file(
      "probe.html",
      `<!doctype html><title>probe</title><script>window.__probe = (() => { ${attempt("frame script")} })();</script>`,
    );
    let fromScript;
    let fromDriver;
    const writes = await watchState(async () => {
      await app.runAsync(
        `const f = document.createElement("iframe");
         f.id = "probe-frame";
         await new Promise((resolve) => { f.onload = resolve; f.src = arguments[0]; document.body.append(f); });`,
        // a document of the user's, at the address the page shows it at
        (await app.call("lkLoad", probe)).value.url,
      );
      const frame = await app.driver.findElement({ css: "#probe-frame" });
      await app.driver.switchTo().frame(frame);
      try {
        fromScript = await app.run(`return window.__probe`);
        fromDriver = await app.run(attempt("webdriver in frame"));
      } finally {
        await app.driver.switchTo().defaultContent();
      }
    });

    for (const [who, out] of [
      ["frame script", fromScript],
      ["webdriver in frame", fromDriver],
    ]) {
      assert.ok(out, who + " ran");
      assert.equal(out.own, "undefined", who);
      assert.equal(out.handler, "undefined", who);
      assert.match(String(out.parentFunction), /^blocked/, who);
      assert.match(String(out.parentEvent), /^blocked/, who);
      assert.match(String(out.topHandler), /^blocked/, who);
    }
    assert.equal(app.windowTitle(), titleBefore);
    assert.ok(!writes.some((w) => w.includes("leaked")), "a frame wrote state.json");
    await app.run(`document.getElementById("probe-frame").remove(); window.__marker = 7;`);
    await pageIntact(7);
  });

  const leak = `<script>
    if (window.lkSetTitle) { lkSetTitle("leaked title"); lkStateSet({ leaked: location.href }); }
  </script>`;
  const attempts = [
    ["file URL", `location.href = arguments[0];`],
    ["location.assign", `location.assign(arguments[0]);`],
    ["location.replace", `location.replace(arguments[0]);`],
    ["document address", `location.href = arguments[0];`],
    ["data URL", `location.href = "data:text/html," + encodeURIComponent(arguments[1]);`],
    ["web URL", `location.href = "http://127.0.0.1:9/";`],
    ["window.open", `window.__opened = String(window.open(arguments[0]));`],
    [
      "target=_blank link",
      `const a = document.createElement("a"); a.href = arguments[0]; a.target = "_blank"; document.body.append(a); a.click(); a.remove();`,
    ],
  ];

  // Runs each attempt and answers, per attempt, whether the page document survived it.
  async function tryToLeave(which = attempts) {
    const titleBefore = app.windowTitle();
    const otherPath = home.file("other.html", `<!doctype html><title>other</title>${leak}`);
    const other = pathToFileURL(otherPath).href;
    const otherDoc = (await app.call("lkLoad", otherPath)).value.url;
    const kept = {};
    let marker = 100;
    for (const [label, script] of which) {
      marker += 1;
      await app.run(`window.__marker = arguments[0];`, marker);
      const writes = await watchState(() => app.run(script, label.startsWith("document address") ? otherDoc : other, leak));
      await app.waitReady();
      const r = await app.runAsync(
        `return { href: location.href, info: (await lkInfo()).version, tabs: document.querySelectorAll("#tabbar .tab").length, marker: window.__marker };`,
      );
      assert.deepEqual([r.href, r.info, r.tabs], [pageURL, "1.5.0", 1], label);
      assert.deepEqual(await app.driver.getAllWindowHandles(), [await app.driver.getWindowHandle()], label);
      assert.equal(app.windowTitle(), titleBefore, label + ": another document set the title");
      assert.ok(!writes.some((w) => w.includes("leaked")), label + ": another document wrote state.json");
      kept[label] = r.marker === marker;
    }
    return kept;
  }

  it("the main frame never shows another document, and no other document reaches the host", async () => {
    const kept = await tryToLeave();
    assert.equal(await app.run(`return window.__opened`), "null");
    // refused before anything loads
    for (const label of ["data URL", "web URL", "window.open", "target=_blank link"]) assert.ok(kept[label], label);
  });

  it(
    "a refused navigation to a file URL or a document address leaves the page document as it was",
    async () => {
      const fileURLs = attempts.slice(0, 4);
      const kept = await tryToLeave(fileURLs);
      assert.deepEqual(kept, Object.fromEntries(fileURLs.map(([label]) => [label, true])));
    },
  );
});
