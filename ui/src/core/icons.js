// Kind icons of tab buttons, tree rows and recent rows.
export const ICON = Object.freeze({
  md: "\u{1F4DD}",
  text: "\u{1F4C4}",
  html: "\u{1F310}",
  pdf: "\u{1F4D5}",
  image: "\u{1F5BC}\uFE0F",
  docx: "\u{1F4D8}",
  font: "\u{1F524}",
  audio: "\u{1F3B5}",
  video: "\u{1F3AC}",
  other: "\u{1F4CE}",
  folder: "\u{1F4C1}",
});

export function iconOf(kind) {
  return Object.prototype.hasOwnProperty.call(ICON, kind) ? ICON[kind] : ICON.other;
}
