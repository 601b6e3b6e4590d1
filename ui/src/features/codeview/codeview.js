// The view of text documents. Line numbers and colouring come with the code
// view; until then every text document shows as plain text.
import { plainText } from "../../ui/notice.js";

function textView(doc, body) {
  const pre = plainText(body, doc.editorText ?? doc.content ?? "");
  return { destroy() {}, docEl: () => pre };
}

export function registerCodeView(views) {
  views.register("text", "view", textView);
}
