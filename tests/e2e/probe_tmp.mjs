import { Home, launch, sleep, Key } from "./harness.mjs";
import { readdirSync } from "node:fs";
const home = new Home();
try {
  home.env.FOLIOQUILL_PRINT_PDF = home.root + "/out.pdf";
  const p = home.file("a.md", "# Hello\n\ntext\n");
  const app = await launch(home, { args: [p] });
  await app.run(`window.__bp = 0; addEventListener("beforeprint", () => window.__bp++);`);
  await app.press("p", Key.CONTROL);
  await sleep(5000);
  console.log(readdirSync(home.root), await app.run(`return window.__bp`));
  await app.run(`setTimeout(() => window.print(), 10)`);
  await sleep(5000);
  console.log(readdirSync(home.root), await app.run(`return window.__bp`));
  console.log(app.driverLog().slice(-3000));
} finally { await home.cleanup(); }
