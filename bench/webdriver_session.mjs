// Starts a browser program through WebKitWebDriver with a throwaway home, for
// the page benchmarks. Both the program and the reference go through the same
// driver, so its overhead is the same on both sides of a ratio.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/e2e/package.json", import.meta.url));
const { Builder } = require("selenium-webdriver");

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on("error", reject);
  });
}

async function waitForDriver(port) {
  for (let i = 0; i < 200; i++) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error("WebKitWebDriver did not start");
}

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "fq-bench-"));
  for (const d of ["data", "config", "runtime"]) mkdirSync(join(home, d), { mode: 0o700 });
  return home;
}

export function homeEnv(home) {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
    GSETTINGS_BACKEND: "memory",
    FOLIOQUILL_AUTOMATION: "1",
  };
}

// Returns { driver, close, startedAt, driverPid } with the session open on the program.
export async function openSession({ binary, args = [], env, browserName }) {
  const port = await freePort();
  const drv = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: process.env.FQ_BENCH_LOG ? ["ignore", "inherit", "inherit"] : "ignore" });
  await waitForDriver(port);
  const startedAt = performance.now();
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName, "webkitgtk:browserOptions": { binary, args } })
    .build();
  const close = async () => {
    try {
      await driver.quit();
    } catch {}
    drv.kill("SIGTERM");
  };
  return { driver, close, startedAt, driverPid: drv.pid };
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}
