// Pieces several views share: a notice line with actions, plain text.
import { h, button } from "./dom.js";
import { toastError } from "./toast.js";

export function notice(text, actions = []) {
  const el = h("div", "notice");
  el.append(h("span", null, text));
  for (const [label, run] of actions) {
    el.append(
      button(label, null, () => {
        Promise.resolve()
          .then(run)
          .catch((e) => toastError(e));
      }),
    );
  }
  return el;
}

export function plainText(body, text) {
  const pre = h("pre", "plain", text);
  body.append(pre);
  return pre;
}
