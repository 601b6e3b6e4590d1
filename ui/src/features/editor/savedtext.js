// The saved text of an editor, and whether a document differs from it,
// without joining the document: CodeMirror's documents compare by length and
// line count first and skip the parts they share, so the test per keystroke
// costs little unless the lengths agree.
import { Text } from "@codemirror/state";
import { editorForm } from "../../core/endings.js";

// Line breaks of any kind split lines, as the editor splits them; a
// byte-order mark is the file's, given back when it is written.
export const toDoc = (s) => Text.of(editorForm(s).split("\n"));

export function createSavedText(saved) {
  let savedDoc = toDoc(saved);
  // the last text handed out and the document it came from: marking that
  // text saved keeps the document itself, and the cheap comparison
  let lastDoc = null;
  let lastText = null;
  return {
    textOf(doc) {
      if (doc !== lastDoc) {
        lastText = doc.toString();
        lastDoc = doc;
      }
      return lastText;
    },
    dirty: (doc) => !doc.eq(savedDoc),
    // s is now the saved text; answers its document
    mark(s) {
      savedDoc = lastDoc && s === lastText ? lastDoc : toDoc(s);
      return savedDoc;
    },
  };
}
