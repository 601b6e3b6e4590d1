// Paths the host forwards: held until the start sequence has opened its own
// documents, then opened strictly one after another in arrival order.

export function createOpenQueue(openOne) {
  let ready = false;
  const pending = [];
  let chain = Promise.resolve();

  const runAll = (paths) => {
    chain = chain.then(async () => {
      for (const p of paths) {
        try {
          await openOne(p);
        } catch {
          // one failed open must not stop the ones after it
        }
      }
    });
    return chain;
  };

  return {
    get ready() {
      return ready;
    },
    get pending() {
      return pending.slice();
    },
    openPaths(paths) {
      const list = Array.isArray(paths) ? paths.filter((p) => typeof p === "string" && p !== "") : [];
      if (!ready) {
        pending.push(...list);
        return Promise.resolve();
      }
      return runAll(list);
    },
    // Resolves once the paths given so far are open (or failed): what should
    // show over them, such as a panel, waits for this.
    settled() {
      return chain.then(() => undefined);
    },
    // Marks the page ready and opens what waited; resolves when those are open.
    start() {
      ready = true;
      return runAll(pending.splice(0));
    },
  };
}
