// The browser build's figures: the time from navigation to the first frame drawn with
// everything in it (the start screen, every picture and the font), over cold page loads
// in Debian's Chromium, each a first visit whose service worker then installs the build
// into its cache (the time until that cache is complete and the worker controls the
// page is reported too); the same for a warm start, the page opened again in that
// browser and played from the worker's cache; and the download, orderup.wasm +
// orderup.js gzipped. Targets: 1 s (cold) and 1.5 MiB. A benchmark, not a test: it
// reports, and fails only when the page does not come up.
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
const cold = [], installed = [], warm = [];
const firstFrame = async (page) => {
  await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
    null, { timeout: 20000 });
  return page.evaluate(() => window.orderup.firstFrameMs());
};
try {
  for (let i = 0; i < loads; ++i) {
    // A context of its own each time: no cache, no storage, as a first visit.
    // No console listener either: the driver's copy of every console line would slow the
    // page down, and a player's browser has none.
    const context = await phoneContext(browser);
    let page = await context.newPage();
    await page.goto(server.url + 'orderup.html');
    cold.push(await firstFrame(page));
    // The worker's first install: the whole build in its cache, the page in its control.
    await page.waitForFunction(() => navigator.serviceWorker.controller &&
      navigator.serviceWorker.controller.state === 'activated', null, { timeout: 20000, polling: 5 });
    installed.push(await page.evaluate(() => performance.now()));
    await page.close();
    // The next start, from the cache.
    page = await context.newPage();
    await page.goto(server.url + 'orderup.html');
    warm.push(await firstFrame(page));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const report = (what, times, target) => {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${what.padEnd(14)} median ${median.toFixed(0)} ms, min ${times[0].toFixed(0)} ms, max ${
    times[times.length - 1].toFixed(0)} ms over ${loads} loads${target ? ` (target ${target} ms)` : ''}${
    target && median > target ? '  OVER' : ''}`);
};
report('first frame', cold, 1000);
report('cache filled', installed);
report('warm start', warm);
