// What the start sequence opens. After the web process died the host loads
// the page again with the fragment "#crashed": the command line's files and
// folder were opened in the first life, so the stored tabs and folder come
// back instead, as on a start without arguments.
import { storedTabPaths } from "./state.js";
import { dirOf } from "./paths.js";

export const RECOVERY_HASH = "#crashed";
export const RECOVERY_MESSAGE = "The page stopped unexpectedly and was reloaded.";

// args: the host's start arguments (any shape); state: the merged state.
export function startPlan(args, state, hash) {
  const a = args && typeof args === "object" ? args : {};
  const files = Array.isArray(a.files) ? a.files.filter((p) => typeof p === "string" && p) : [];
  const argFolder = typeof a.folder === "string" ? a.folder : "";
  const recovery = hash === RECOVERY_HASH;
  const useArgs = !recovery && files.length > 0;
  const storedFolder = typeof state.folder === "string" ? state.folder : "";
  return {
    recovery,
    fromArgs: useArgs,
    files: useArgs ? files : storedTabPaths(state),
    folder: (!recovery && argFolder) || storedFolder,
    types: a.types === true,
    active: state.active,
  };
}

// The folder the sidebar lists after a start without one: the last opened
// document's, as each opened document replaces the one before.
export function sidebarFolderOf(files) {
  const last = Array.isArray(files) && files.length ? files[files.length - 1] : "";
  return typeof last === "string" && last ? dirOf(last) : "";
}
