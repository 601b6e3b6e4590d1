// Installing an update: from lkInstallUpdate until the new version's page has
// reopened its tabs (its first save of the state), against a plain start of
// the same installed program until the same moment. The installed copy and
// the release archive are this build; the feed is served on loopback.
// Run under a display: xvfb-run -a node bench/update_install.mjs [build/folioquill]
import { spawn, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, mkdirSync, copyFileSync, readFileSync, writeFileSync, statSync, rmSync, createReadStream } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname, resolve } from "node:path";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
process.env.FOLIOQUILL_BINARY = binary;
const { Home, launch, sleep } = await import("../tests/e2e/harness.mjs");
const rounds = Number(process.env.ROUNDS || 3);
const root = new URL("..", import.meta.url).pathname;

const releaseDir = mkdtempSync(join(tmpdir(), "fq-bench-release-"));
const archive = execFileSync("bash", [join(root, "scripts/release.sh"), dirname(binary), releaseDir, "http://unused", "1.6.0"], {
  encoding: "utf8",
}).trim();
const digest = JSON.parse(readFileSync(join(releaseDir, "latest.json"), "utf8")).sha256;
const server = createServer((req, res) => {
  const base = `http://127.0.0.1:${server.address().port}`;
  if (req.url === "/folioquill/latest.json") {
    res.writeHead(200);
    return res.end(JSON.stringify({ version: "1.6.0", url: base + "/a.tar.gz", sha256: digest }));
  }
  res.writeHead(200, { "Content-Length": statSync(archive).size });
  createReadStream(archive).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const feed = `http://127.0.0.1:${server.address().port}/folioquill/latest.json`;

function prepare() {
  const home = new Home();
  home.env.FOLIOQUILL_UPDATE_FEED = feed;
  const dir = join(home.env.XDG_DATA_HOME, "Programs", "Folioquill");
  mkdirSync(dir, { recursive: true });
  copyFileSync(binary, join(dir, "folioquill"));
  execFileSync("chmod", ["755", join(dir, "folioquill")]);
  const tabs = ["a.md", "b.txt", "c.md"].map((n) => home.file(n, "# " + n + "\n" + "Some text.\n".repeat(200)));
  mkdirSync(home.cfgDir, { recursive: true });
  writeFileSync(home.stateFile, JSON.stringify({ autoUpdate: false, tabs: tabs.map((p) => ({ path: p })), active: 0 }));
  return { home, program: join(dir, "folioquill") };
}

async function untilStateWritten(home, after, timeout = 60000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    try {
      if (statSync(home.stateFile).mtimeMs > after) return performance.now();
    } catch {}
    await sleep(20);
  }
  throw new Error("state.json was not written");
}

const installs = [];
const starts = [];
for (let i = 0; i < rounds; i++) {
  {
    const { home, program } = prepare();
    const app = await launch(home, { program });
    await app.driver.wait(() => app.runAsync(`return (await lkUpdateState()).ready`), 60000);
    await sleep(1000); // the page's own saves are done
    const wall = Date.now();
    const t0 = performance.now();
    const r = await app.call("lkInstallUpdate");
    if (!r.ok) throw new Error("lkInstallUpdate: " + r.error);
    const t1 = await untilStateWritten(home, wall);
    installs.push(t1 - t0);
    await home.cleanup();
  }
  {
    const { home, program } = prepare();
    await home.startBus();
    const env = { ...home.env };
    delete env.FOLIOQUILL_AUTOMATION;
    env.FOLIOQUILL_UPDATE_FEED = "http://127.0.0.1:9/none";
    const wall = Date.now();
    const t0 = performance.now();
    const child = spawn(program, [], { env, stdio: "ignore" });
    const t1 = await untilStateWritten(home, wall);
    starts.push(t1 - t0);
    child.kill("SIGTERM");
    await home.cleanup();
  }
}
server.close();
rmSync(releaseDir, { recursive: true, force: true });
const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(`install: lkInstallUpdate to the new version's tabs reopened: ${med(installs).toFixed(0)} ms (median of ${rounds})`);
console.log(`plain start of the same program to its tabs reopened:       ${med(starts).toFixed(0)} ms (median of ${rounds})`);
console.log(`ratio install / plain start: ${(med(installs) / med(starts)).toFixed(2)} (apply.sh waits 2 s before it swaps)`);
