// Two-button questions go through the host's dialog; a failed question is
// shown and counts as the cautious answer.
import { callHost } from "./host.js";
import { toastError } from "./toast.js";

export async function confirmed(message, okLabel, cancelLabel) {
  try {
    return (await callHost("lkConfirm", message, okLabel, cancelLabel)) === true;
  } catch (e) {
    toastError(e);
    return false;
  }
}
