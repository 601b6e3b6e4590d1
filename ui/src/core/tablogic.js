// Index arithmetic of the tab list, kept apart from the elements.

// The index Ctrl+Tab and friends go to, or -1 when there is nowhere to go.
export function cycleIndex(current, step, count) {
  if (count < 2) return -1;
  return (((current + step) % count) + count) % count;
}

// After closing the tab that stood at oldIndex: the tab now at that index
// (its right neighbour), else the one before it, else none (-1).
export function indexAfterClose(oldIndex, remaining) {
  if (oldIndex < remaining) return oldIndex;
  if (oldIndex - 1 >= 0) return oldIndex - 1;
  return -1;
}

// Which tab the start sequence activates: the last one when the command line
// named files, else the stored index bounded to the tabs that did open.
export function startActiveIndex(count, fromArgs, storedActive) {
  if (count <= 0) return -1;
  if (fromArgs) return count - 1;
  const n = Math.trunc(Number(storedActive));
  if (!Number.isFinite(n) || n < 0) return 0;
  return Math.min(n, count - 1);
}
