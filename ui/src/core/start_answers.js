// Answers the host worked out before the page asked: the start's own
// questions and the loads of the documents named on the command line come
// with the page's document, so the first frame can show them instead of
// waiting a round trip behind it. Each answer is used once, for exactly the
// call it was made for; any other call goes to the host.
//   list: [{ name, args: [...], json: "answer as JSON text" }]

const key = (name, args) => name + "\n" + JSON.stringify(args);

export function createStartAnswers(list) {
  const left = new Map();
  for (const a of Array.isArray(list) ? list : []) {
    if (!a || typeof a.name !== "string" || !Array.isArray(a.args) || typeof a.json !== "string") continue;
    const k = key(a.name, a.args);
    if (!left.has(k)) left.set(k, a.json);
  }
  return {
    // { value } for a kept answer (taken out), or null.
    take(name, args) {
      if (!left.size) return null;
      const k = key(name, args);
      const json = left.get(k);
      if (json === undefined) return null;
      left.delete(k);
      try {
        return { value: JSON.parse(json) };
      } catch {
        return null;
      }
    },
    get size() {
      return left.size;
    },
  };
}

// A reloaded page (after a crash, or a recovery start) must ask afresh:
// the kept answers describe the files as they were when the window opened.
export function startAnswersFor(list, hash) {
  return createStartAnswers(hash ? [] : list);
}
