// PDF: a 25-page PDF with a photo on every page (about 10 MB, made here), from
// asking to open it to its first page drawn and painted, against pdftoppm
// drawing the same page at the same scale (process start, parse, draw, write)
// in the same run; and the memory (USS) of the program's process tree before
// opening it, with its first page shown, and after scrolling through every page.
// Run under a display: xvfb-run -a node bench/pdf_pages.mjs [build/folioquill]
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { homeEnv, makeHome, openSession, removeHome } from "./webdriver_session.mjs";
import { treeUss } from "./process_memory.mjs";

const binary = resolve(process.argv[2] || new URL("../build/folioquill", import.meta.url).pathname);
const rounds = Number(process.env.ROUNDS || 5);
const home = makeHome();

// Five photo-like pictures, each on five pages, as separate image objects.
const photos = [];
for (let i = 0; i < 5; i++) {
  const jpg = join(home, `photo-${i}.jpg`);
  execFileSync("convert", ["-seed", String(7 + i), "-size", "2000x1500", "plasma:fractal", "-quality", "88", jpg]);
  photos.push(readFileSync(jpg));
}
function photoPdf(pageCount) {
  const parts = [];
  let length = 0;
  const offsets = [];
  const put = (b) => {
    const buf = typeof b === "string" ? Buffer.from(b, "latin1") : b;
    parts.push(buf);
    length += buf.length;
  };
  const object = (n, head, stream) => {
    offsets[n] = length;
    put(`${n} 0 obj\n${head}\n`);
    if (stream) {
      put("stream\n");
      put(stream);
      put("\nendstream\n");
    }
    put("endobj\n");
  };
  put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  const kids = [];
  let n = 4;
  const pageObjects = [];
  for (let p = 0; p < pageCount; p++) {
    pageObjects.push({ page: n, content: n + 1, image: n + 2 });
    kids.push(`${n} 0 R`);
    n += 3;
  }
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(2, `<< /Type /Pages /Kids [${kids.join(" ")}] /Count ${pageCount} >>`);
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pageObjects.forEach((o, p) => {
    const ops = `q 540 0 0 405 36 340 cm /Im0 Do Q BT /F1 18 Tf 36 300 Td (Photo ${p + 1} of ${pageCount}) Tj ET`;
    object(o.page, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${o.content} 0 R ` +
      `/Resources << /Font << /F1 3 0 R >> /XObject << /Im0 ${o.image} 0 R >> >> >>`);
    object(o.content, `<< /Length ${ops.length} >>`, Buffer.from(ops, "latin1"));
    const jpg = photos[p % photos.length];
    object(o.image, `<< /Type /XObject /Subtype /Image /Width 2000 /Height 1500 /ColorSpace /DeviceRGB ` +
      `/BitsPerComponent 8 /Filter /DCTDecode /Length ${jpg.length} >>`, jpg);
  });
  const xref = length;
  put(`xref\n0 ${n}\n0000000000 65535 f \n`);
  for (let i = 1; i < n; i++) put(`${String(offsets[i]).padStart(10, "0")} 00000 n \n`);
  put(`trailer\n<< /Size ${n} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return Buffer.concat(parts);
}
const seed = join(home, "photos.pdf");
writeFileSync(seed, photoPdf(25));
// A file of its own per round: neither side reuses a parse or a picture.
const roundFile = (i) => {
  const p = join(home, `photos-${i}.pdf`);
  copyFileSync(seed, p);
  return p;
};


const openFirstPage = (driver, path) =>
  driver.executeAsyncScript(
    `const [path, done] = arguments;
     (async () => {
       for (const b of document.querySelectorAll("#tabbar .tab .x")) b.click();
       await new Promise((r) => setTimeout(r, 300));
       const t = performance.now();
       window.lk.openPaths([path]);
       const frame = () => new Promise((r) => requestAnimationFrame(r));
       for (;;) {
         const img = document.querySelector(".pane.active .pdfpage img");
         if (img && img.complete && img.naturalWidth) break;
         await frame();
       }
       await frame();
       await new Promise((r) => setTimeout(r, 0));
       done({ shown: performance.now() - t, width: document.querySelector(".pane.active .pdfpage img").naturalWidth });
     })();`,
    path,
  );

const scrollThrough = (driver) =>
  driver.executeAsyncScript(
    `const done = arguments[0];
     (async () => {
       const body = document.querySelector(".pane.active .body");
       const imgs = Array.from(document.querySelectorAll(".pane.active .pdfpage img"));
       for (let i = 0; i < imgs.length; i++) {
         imgs[i].parentElement.scrollIntoView();
         const t = performance.now();
         while (!(imgs[i].complete && imgs[i].naturalWidth) && performance.now() - t < 10000) {
           await new Promise((r) => setTimeout(r, 20));
         }
       }
       done(body.scrollTop);
     })();`,
  );

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const s = await openSession({ binary, env: homeEnv(home), browserName: "folioquill" });
try {
  await s.driver.manage().setTimeouts({ script: 180000 });
  await s.driver.wait(() => s.driver.executeScript("return document.body.dataset.ready === '1'"), 30000);
  await sleep(2000);
  const ussBefore = treeUss(s.driverPid);
  const fq = [];
  const ref = [];
  let width = 0;
  let ussFirst = 0;
  for (let i = 0; i < rounds; i++) {
    const file = roundFile(i);
    const r = await openFirstPage(s.driver, file);
    fq.push(r.shown);
    width = r.width;
    if (i === 0) {
      await sleep(1500);
      ussFirst = treeUss(s.driverPid);
    }
    const dpi = (72 * width) / 612;
    const t = performance.now();
    const run = spawnSync("pdftoppm", ["-r", dpi.toFixed(3), "-f", "1", "-l", "1", file, join(home, `ref-${i}`)]);
    ref.push(performance.now() - t);
    if (run.status !== 0) throw new Error("pdftoppm failed: " + run.stderr);
  }
  await scrollThrough(s.driver);
  await sleep(1500);
  const ussAll = treeUss(s.driverPid);
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  const size = statSync(seed).size / 1024 / 1024;
  console.log(
    `first page of a ${size.toFixed(1)} MB 25-page photo PDF at ${width} px: ${median(fq).toFixed(0)} ms, ` +
      `pdftoppm at the same scale: ${median(ref).toFixed(0)} ms, ratio ${(median(fq) / median(ref)).toFixed(2)}x`,
  );
  console.log(
    `USS of the tree: ${ussBefore.toFixed(0)} MiB before, ${ussFirst.toFixed(0)} MiB with the first page ` +
      `(+${(ussFirst - ussBefore).toFixed(0)}), ${ussAll.toFixed(0)} MiB after every page was shown ` +
      `(+${(ussAll - ussBefore).toFixed(0)})`,
  );
} finally {
  await s.close();
  removeHome(home);
}
