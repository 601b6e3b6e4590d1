// Named commands: the toolbar, the keys, the sidebar and the welcome screen
// run them by name, so none of them needs the module that does the work.
// A command may say when it applies; run() of one that does not apply, or
// of a name nobody registered, answers undefined.

export function createCommands() {
  const table = new Map();
  const api = {
    register(name, run, options = {}) {
      if (table.has(name)) throw new Error("command registered twice: " + name);
      table.set(name, { run, when: options.when || null });
    },
    has(name) {
      return table.has(name);
    },
    enabled(name) {
      const c = table.get(name);
      return !!c && (!c.when || !!c.when());
    },
    run(name, ...args) {
      if (!api.enabled(name)) return undefined;
      return table.get(name).run(...args);
    },
    // Runs the first of names that applies; answers its name or null.
    runFirst(names, ...args) {
      for (const name of names) {
        if (api.enabled(name)) {
          api.run(name, ...args);
          return name;
        }
      }
      return null;
    },
    names() {
      return [...table.keys()];
    },
  };
  return api;
}
