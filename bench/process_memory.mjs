// Memory of a process tree as the benchmarks report it.
import { readFileSync, readdirSync } from "node:fs";

// USS (private pages) of every process below rootPid, in MiB; with
// withRoot, rootPid's own too (a driver above the program leaves it out).
export function treeUss(rootPid, { withRoot = false } = {}) {
  const parent = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === rootPid) return true;
    return false;
  };
  let kb = 0;
  for (const pid of parent.keys()) {
    if ((pid === rootPid && !withRoot) || !inTree(pid)) continue;
    try {
      const roll = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      for (const m of roll.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) kb += Number(m[1]);
    } catch {}
  }
  return kb / 1024;
}
