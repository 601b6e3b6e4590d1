// Copying text for people, and handing addresses to the desktop.
import { callHost } from "./host.js";
import { toast, toastError } from "./toast.js";

// The asynchronous clipboard first; the copy command on an off-screen
// selection when it is missing or refuses.
export async function copyText(text, message) {
  const value = String(text ?? "");
  try {
    if (!navigator.clipboard || !navigator.clipboard.writeText) throw new Error("no clipboard");
    await navigator.clipboard.writeText(value);
    toast(message || "Copied");
    return;
  } catch {
    // the fallback below
  }
  const area = document.createElement("textarea");
  area.value = value;
  area.style.position = "fixed";
  area.style.left = "-9999px";
  document.body.append(area);
  area.select();
  let ok = false;
  try {
    ok = document.execCommand("copy");
  } catch {
    ok = false;
  }
  area.remove();
  if (ok) toast(message || "Copied");
  else toast("Could not copy", true);
}

// Web, mail and telephone addresses open with the desktop's handler.
export function openExternal(address) {
  return callHost("lkOpenExternal", address).catch((e) => toastError(e));
}
