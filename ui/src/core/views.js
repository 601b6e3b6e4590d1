// Which view shows a document: factories registered per kind and mode
// ("view" or "edit"). A kind without its own factory gets the "*" one of
// that mode. A factory builds its elements into the body it is given and
// answers an object with destroy() and optionally key(), focusTarget(),
// docEl() (the element find searches; without it the user is sent to the
// document's own search), editText() (the editor's text box) and beforeFind().

export function createViewRegistry() {
  const table = new Map();
  const keyOf = (kind, mode) => kind + "\u0000" + mode;
  return {
    register(kind, mode, create) {
      const key = keyOf(kind, mode);
      if (table.has(key)) throw new Error("view registered twice: " + kind + "/" + mode);
      table.set(key, create);
    },
    lookup(kind, mode) {
      return table.get(keyOf(String(kind ?? ""), mode)) || table.get(keyOf("*", mode)) || null;
    },
  };
}
