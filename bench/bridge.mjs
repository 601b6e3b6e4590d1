// Bridge: lkLoad of an 8 MB text file, from the call to the resolved promise,
// against fetch() of the same file URL and reading its text.
// The program's page keeps every file URL its own origin (so no frame can reach
// the host functions), which also refuses fetch() of file URLs there; the
// reference therefore runs in MiniBrowser, same engine, with file access on.
// Run under a display: xvfb-run -a node bench/bridge.mjs [build/folioquill]
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const rounds = Number(process.env.ROUNDS || 9);

const home = makeHome();
const file = join(home, "big.txt");
const line = "The quick brown fox jumps over the lazy dog, 0123456789 — naïve café.\n";
const count = Math.floor((8 * 1024 * 1024) / Buffer.byteLength(line));
writeFileSync(file, line.repeat(count));
const blank = join(home, "blank.html");
writeFileSync(blank, "<!DOCTYPE html><title>bench</title>");
const url = "file://" + file.split("/").map(encodeURIComponent).join("/");

const timeCalls = (driver, body) =>
  driver.executeAsyncScript(
    `const [path, url, rounds, done] = arguments;
     (async () => {
       const times = [];
       let length = 0, error = "";
       for (let i = 0; i < rounds; i++) {
         const t = performance.now();
         try { ${body} } catch (e) { error = String(e); }
         times.push(performance.now() - t);
       }
       done({ times, length, error });
     })();`,
    file,
    url,
    rounds,
  );

// MiniBrowser's automation now and then drops a long script; one more try is enough.
async function measure(options, body, prepare, tries = 2) {
  try {
    return await measureOnce(options, body, prepare);
  } catch (e) {
    if (tries <= 1) throw e;
    return measure(options, body, prepare, tries - 1);
  }
}

async function measureOnce(options, body, prepare) {
  const s = await openSession(options);
  try {
    await s.driver.manage().setTimeouts({ script: 300000 });
    if (prepare) await prepare(s.driver);
    return await timeCalls(s.driver, body);
  } finally {
    await s.close();
  }
}

const env = homeEnv(home);
const pageReady = async (d) => {
  while (!(await d.executeScript("return document.body && document.body.dataset.ready === '1'"))) {
    await new Promise((r) => setTimeout(r, 20));
  }
};
const load = await measure(
  // the folder named on the command line lets the page load its files
  { binary, args: [home], env, browserName: "folioquill" },
  "length = (await lkLoad(path)).content.length;",
  pageReady,
);
const fetched = await measure(
  { binary: miniBrowser, args: ["--automation", "--allow-file-access-from-file-urls=true"], env, browserName: "MiniBrowser" },
  "length = (await (await fetch(url)).text()).length;",
  (d) => d.get("file://" + blank),
);
removeHome(home);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
for (const [name, r] of [["lkLoad 8 MB ", load], ["fetch() 8 MB", fetched]]) {
  if (r.error) console.log(`${name}: error ${r.error}`);
  console.log(`${name}: median ${median(r.times).toFixed(1)} ms (${r.length} characters; ${r.times.map((t) => t.toFixed(0)).join(", ")})`);
}
console.log(`ratio ${(median(load.times) / median(fetched.times)).toFixed(2)} (goal: at most 2)`);
