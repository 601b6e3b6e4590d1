import { test } from "node:test";
import assert from "node:assert/strict";
import { findEntities, lineEntities, mapsUrl, webSearchUrl, ocrSummary, markBox } from "../../ui/src/core/entities.js";

const brief = (list) => list.map((e) => [e.kind, e.text]);

test("findEntities: kinds in order, trailing punctuation cut, overlaps dropped", () => {
  const cases = [
    // line, entities as [kind, text]
    ["Write to jane.doe+news@mail.example.co.uk today", [["email", "jane.doe+news@mail.example.co.uk"]]],
    ["see https://example.com/orders/20240117123456 now", [["url", "https://example.com/orders/20240117123456"]]],
    ["docs at folioquill.dev and help.example.info", [["url", "folioquill.dev"], ["url", "help.example.info"]]],
    ["(visit www.example.org).", [["url", "www.example.org"]]],
    ["Read example.com/a/b.", [["url", "example.com/a/b"]]],
    ["order 123456 shipped", []],
    ["call 9876543210", [["phone", "9876543210"]]],
    ["Phone: +44 20 7946 0958", [["phone", "+44 20 7946 0958"]]],
    ["ring (020) 7946-0958!", [["phone", "(020) 7946-0958"]]],
    ["at 51.50735, -0.12776 we met", [["coords", "51.50735, -0.12776"]]],
    ["mail a@b.io or call 555-123-4567", [["email", "a@b.io"], ["phone", "555-123-4567"]]],
    ["12 Baker Street", []],
    ["", []],
  ];
  for (const [line, want] of cases) assert.deepEqual(brief(findEntities(line)), want, line);
});

test("entities carry their link and label; coordinates lose their spaces", () => {
  const [c] = findEntities("51.50735, -0.12776");
  assert.equal(c.link, "https://www.google.com/maps/search/?api=1&query=51.50735%2C-0.12776");
  assert.equal(c.label, "Show 51.50735, -0.12776 on the map");
  const [p] = findEntities("+44 20 7946 0958");
  assert.equal(p.link, "tel:+442079460958");
  assert.equal(p.label, "Call +44 20 7946 0958");
  const [u, w] = findEntities("HTTPS://Example.com/x www.a.org");
  assert.equal(u.link, "HTTPS://Example.com/x");
  assert.equal(w.link, "https://www.a.org");
  const [e] = findEntities("x@y.com");
  assert.deepEqual([e.link, e.label, e.start, e.end], ["mailto:x@y.com", "Write to x@y.com", 0, 7]);
});

test("a street line is one address; a digit without an address word stays plain", () => {
  const cases = [
    ["221B Baker Street", "address"],
    ["Flat 4, 12 MG Road, Sector 5", "address"],
    ["Invoice 2024 total", null],
    ["Baker Street", null], // no digit
    ["Stay 12 nights", null], // "st" only inside a word
  ];
  for (const [line, kind] of cases) {
    const got = lineEntities(line);
    if (!kind) {
      assert.deepEqual(got, [], line);
      continue;
    }
    assert.equal(got.length, 1, line);
    assert.equal(got[0].kind, kind);
    assert.equal(got[0].link, mapsUrl(line));
    assert.equal(got[0].label, "Find this address on Google Maps");
  }
  // a line with another entity is not also an address
  assert.deepEqual(brief(lineEntities("12 Road, call 9876543210")), [["phone", "9876543210"]]);
});

test("map and web search addresses", () => {
  assert.equal(mapsUrl("  10 Downing St, London "), "https://www.google.com/maps/search/?api=1&query=10%20Downing%20St%2C%20London");
  assert.equal(webSearchUrl("a&b c"), "https://www.google.com/search?q=a%26b%20c");
});

test("summary counts lines and links and names the language", () => {
  assert.equal(ocrSummary(1, 0, ""), "1 line");
  assert.equal(ocrSummary(3, 1, "en-US"), "3 lines, 1 link \u00b7 en-US");
  assert.equal(ocrSummary(2, 4, undefined), "2 lines, 4 links");
});

test("marks are placed in percent; a line of zero width has none", () => {
  assert.deepEqual(markBox({ x: 50, y: 25, w: 100, h: 10 }, 200, 100), { left: 25, top: 25, width: 50, height: 10 });
  assert.equal(markBox({ x: 0, y: 0, w: 0, h: 0 }, 200, 100), null);
  assert.equal(markBox({ x: 1, y: 1, w: 5, h: 5 }, 0, 0), null);
});
