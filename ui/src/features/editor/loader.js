// CodeMirror comes in its own script, editor.js, read when the first editor
// is opened: a window that only shows documents never holds it (3 MiB of
// the web process), and the page's start reads a quarter of the script it
// read before. The first editor stands in with a text area until it is in.
let loading = null;

// The loaded module (createTextBox), or null while it is not in.
export const codeMirrorNow = () => window.lkCodeMirror || null;

// Loads the script once; a failed load may be tried again.
export function loadCodeMirror() {
  if (codeMirrorNow()) return Promise.resolve(codeMirrorNow());
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "editor.js";
      script.onload = () =>
        codeMirrorNow() ? resolve(codeMirrorNow()) : reject(new Error("editor.js defines no editor"));
      script.onerror = () => {
        script.remove();
        reject(new Error("the editor's script could not be read"));
      };
      document.head.append(script);
    });
    loading.catch(() => (loading = null));
  }
  return loading;
}
