// Latest wins: for each purpose (a folder's listing, a search, a preview)
// only the answer to the newest request counts. begin() answers a check to
// call once the answer is in; it is false once a newer request began or the
// purpose was dropped.

export function createLatest() {
  const last = new Map();
  let serial = 0;
  return {
    begin(purpose) {
      const mine = ++serial;
      last.set(purpose, mine);
      return () => last.get(purpose) === mine;
    },
    drop(purpose) {
      last.delete(purpose);
    },
    dropAll() {
      last.clear();
    },
  };
}

// One request per key at a time: a second ask for a key still pending shares
// the first one's answer (two clicks on a path still loading open one tab).
export function createShared() {
  const pending = new Map();
  return {
    run(key, start) {
      if (pending.has(key)) return pending.get(key);
      const p = Promise.resolve()
        .then(start)
        .finally(() => pending.delete(key));
      pending.set(key, p);
      return p;
    },
    get size() {
      return pending.size;
    },
  };
}
