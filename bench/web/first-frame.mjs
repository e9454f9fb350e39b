// The browser build's two figures: the time from navigation to the first frame drawn
// with everything in it (the start screen, every picture and the font), over cold page
// loads in Debian's Chromium; and the download, orderup.wasm + orderup.js gzipped.
// Targets: 1 s and 1.5 MiB. A benchmark, not a test: it reports, and fails only when
// the page does not come up.
//
//   bash scripts/build.sh web && node bench/web/first-frame.mjs [LOADS]
//   (or npm run bench in tests/web)

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, pageDir, phoneContext, serve } from '../../tests/web/support.mjs';

const loads = Number(process.argv[2] || 15);
const kib = (n) => (n / 1024).toFixed(1);

const sizes = ['orderup.wasm', 'orderup.js'].map((name) => {
  const bytes = readFileSync(join(pageDir, name));
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
});
const total = sizes.reduce((sum, s) => sum + s.gzip, 0);
for (const s of sizes) console.log(`${s.name.padEnd(14)} ${kib(s.raw).padStart(8)} KiB, gzip ${kib(s.gzip).padStart(7)} KiB`);
console.log(`download       gzip ${(total / 1048576).toFixed(3)} MiB (target 1.5 MiB)${total > 1.5 * 1048576 ? '  OVER' : ''}`);

const server = await serve();
const browser = await launch();
const times = [];
try {
  for (let i = 0; i < loads; ++i) {
    // A context of its own each time: no cache, no storage, as a first visit.
    // No console listener either: the driver's copy of every console line would slow the
    // page down, and a player's browser has none.
    const context = await phoneContext(browser);
    const page = await context.newPage();
    await page.goto(server.url + 'orderup.html');
    await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
      null, { timeout: 20000 });
    times.push(await page.evaluate(() => window.orderup.firstFrameMs()));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`first frame    median ${median.toFixed(0)} ms, min ${times[0].toFixed(0)} ms, max ${
  times[times.length - 1].toFixed(0)} ms over ${loads} cold loads (target 1000 ms)${median > 1000 ? '  OVER' : ''}`);
