// What the page does with one report of the host's update check: nothing, a
// toast, installing at once, or the update bar. Pure, so it is tested under
// Node; the feature carries out the answer.

// Reserved name (RFC 2606) unless the build names the real update site.
export const UPDATE_HOST =
  typeof __FQ_UPDATE_HOST__ === "string" && __FQ_UPDATE_HOST__ ? __FQ_UPDATE_HOST__ : "updates.folioquill.example";

export const PRODUCT_PAGE = "https://" + UPDATE_HOST + "/folioquill/";

// ctx: { manual, shown, autoUpdate, anyDirty, host }
// Answers { kind: "none" | "toast" | "install" | "bar", ... } and, for a bar
// that announces a version to a copy that is not installed, shown: the
// version now announced. hideBar: nothing newer is there any more (the
// release was withdrawn), so a bar still up offers nothing.
export function updateDecision(state, ctx) {
  const host = ctx.host || UPDATE_HOST;
  if (!state || !state.checked) return { kind: "none" };
  if (state.error) {
    return ctx.manual
      ? { kind: "toast", text: "Could not check for updates: " + state.error, error: true }
      : { kind: "none" };
  }
  if (!state.available) {
    return ctx.manual
      ? { kind: "toast", text: "Folioquill " + state.current + " is the newest version.", error: false, hideBar: true }
      : { kind: "none", hideBar: true };
  }
  const notes = state.notes || "";
  if (state.ready && state.installed) {
    if (ctx.autoUpdate !== false && !ctx.anyDirty) return { kind: "install", version: state.version };
    return {
      kind: "bar",
      text: "Folioquill " + state.version + " is downloaded and ready to install.",
      notes,
      button: "Restart and update",
      action: "install",
      version: state.version,
    };
  }
  if (state.version === ctx.shown && !ctx.manual) return { kind: "none" };
  return {
    kind: "bar",
    text: "Folioquill " + state.version + " is available (this copy is " + state.current + ").",
    notes,
    button: "Open " + host,
    action: "open",
    version: state.version,
    shown: state.version,
  };
}
