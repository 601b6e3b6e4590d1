// Answers of text recognition arrive here; the panel that asks comes with
// the image view. An answer nobody waits for is ignored.
const waiting = new Map();

export function ocrDone(id, result) {
  const next = waiting.get(id);
  if (!next) return;
  waiting.delete(id);
  next(result);
}
