// The only way the page reaches the host: the global functions the host
// defines before the page's scripts run. Each answers a promise.
import { startAnswersFor } from "../core/start_answers.js";

// What the host sent with the page's document (see start_answers.js); read
// once, so nothing else in the page holds it.
const kept = startAnswersFor(globalThis.lkStartAnswers, globalThis.location ? globalThis.location.hash : "");
delete globalThis.lkStartAnswers;

export function callHost(name, ...args) {
  const answer = kept.take(name, args);
  if (answer) return Promise.resolve(answer.value);
  const fn = globalThis[name];
  if (typeof fn !== "function") {
    return Promise.reject(new Error(name + " is not available"));
  }
  try {
    return Promise.resolve(fn(...args));
  } catch (e) {
    return Promise.reject(e);
  }
}

// Host functions reject with the bare error text; the page's own failures
// are Error objects. Either way people see the text.
export function errText(e) {
  if (e !== null && typeof e === "object" && e.message !== undefined && e.message !== null) {
    return String(e.message);
  }
  return String(e);
}

// For background calls whose failure the page ignores (state, title, dirty count).
export function callQuietly(name, ...args) {
  return callHost(name, ...args).catch(() => undefined);
}
