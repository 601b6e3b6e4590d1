// The open documents and which one is active. Records are frozen: the store
// is the only writer, so every change is heard as an event. No elements and
// no host calls live here; views keep their handles elsewhere by id.
//   opened    { doc }
//   closed    { doc, index }
//   activated { doc }            (doc is null when nothing is active; sent
//                                 again for the same document on purpose)
//   changed   { doc, keys }      (only keys whose value changed)
import { createEvents } from "./events.js";

// Fields every document starts with; the host's answer fills the rest.
export function newDocFields() {
  return { mode: "view", dirty: false, editorText: null, scroll: 0, keepMine: false, langName: "" };
}

// Copies own fields, never a "__proto__" one (the host's answer is data).
export function ownFields(source) {
  const out = {};
  if (!source || typeof source !== "object") return out;
  for (const key of Object.keys(source)) {
    if (key !== "__proto__") out[key] = source[key];
  }
  return out;
}

export function dirtyCount(docs) {
  return docs.filter((d) => d.dirty).length;
}

export function createTabStore() {
  const events = createEvents();
  let docs = [];
  let activeId = null;
  let nextId = 1;

  const indexOf = (id) => docs.findIndex((d) => d.id === id);
  const get = (id) => docs.find((d) => d.id === id) || null;

  return {
    on: events.on,
    get docs() {
      return docs.slice();
    },
    get activeId() {
      return activeId;
    },
    get,
    indexOf,
    active() {
      return activeId === null ? null : get(activeId);
    },
    find(pred) {
      return docs.find(pred) || null;
    },
    add(info) {
      const doc = Object.freeze({ ...newDocFields(), ...ownFields(info), id: nextId++ });
      docs = [...docs, doc];
      events.emit("opened", { doc });
      return doc;
    },
    remove(id) {
      const index = indexOf(id);
      if (index < 0) return null;
      const doc = docs[index];
      docs = docs.filter((d) => d.id !== id);
      if (activeId === id) activeId = null;
      events.emit("closed", { doc, index });
      return doc;
    },
    activate(id) {
      const doc = id === null || id === undefined ? null : get(id);
      activeId = doc ? doc.id : null;
      events.emit("activated", { doc });
      return doc;
    },
    // Answers the new record, or null when the document is gone. A quiet
    // update (scroll positions) is kept without an event.
    update(id, patch, options = {}) {
      const index = indexOf(id);
      if (index < 0) return null;
      const old = docs[index];
      const fields = ownFields(patch);
      delete fields.id;
      const keys = Object.keys(fields).filter((k) => !Object.is(old[k], fields[k]));
      if (!keys.length) return old;
      const doc = Object.freeze({ ...old, ...fields });
      docs = docs.map((d, i) => (i === index ? doc : d));
      if (!options.quiet) events.emit("changed", { doc, keys });
      return doc;
    },
    dirtyCount() {
      return dirtyCount(docs);
    },
  };
}
