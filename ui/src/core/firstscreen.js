// How much of a long document goes in before its first paint: the leading
// top-level blocks up to about two screens of text. Laying out 200 KB of
// text takes 200-300 ms, nearly all of it below the fold; the rest follows
// a frame later.
export const FIRST_SCREEN_TEXT = 8000;

// The number of leading blocks, of the given text lengths, to put in first:
// blocks until limit characters are reached, at least one; all of them when
// what would be left is under limit too (a second step would gain nothing).
export function firstBlocks(lengths, limit = FIRST_SCREEN_TEXT) {
  let total = 0;
  for (const n of lengths) total += n;
  let sum = 0;
  for (let i = 0; i < lengths.length; i++) {
    sum += lengths[i];
    if (sum >= limit) return total - sum < limit ? lengths.length : i + 1;
  }
  return lengths.length;
}
