// Code view of text documents (line numbers and colouring). Until it lands,
// every text document shows as plain text.

// Answers true when it built a code view into body.
export function buildTextCodeView(_tab, _body) {
  return false;
}
