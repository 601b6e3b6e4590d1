// A small event hub: listeners per event name, called in the order they
// subscribed. A throwing listener does not keep the others from hearing.

export function createEvents() {
  const lists = new Map();
  return {
    on(name, fn) {
      if (!lists.has(name)) lists.set(name, []);
      lists.get(name).push(fn);
      return () => {
        const list = lists.get(name);
        const i = list ? list.indexOf(fn) : -1;
        if (i >= 0) list.splice(i, 1);
      };
    },
    emit(name, payload) {
      for (const fn of (lists.get(name) || []).slice()) {
        try {
          fn(payload);
        } catch (e) {
          console.error(e);
        }
      }
    },
  };
}
