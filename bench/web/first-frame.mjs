// The browser build's figures: the time from navigation to the first frame drawn with
// everything in it (the start screen, its pictures and the font), over cold page loads
// in Debian's Chromium, each a first visit whose service worker then installs the build
// into its cache (the time until that cache is complete and the worker controls the
// page is reported too); the same for a warm start, the page opened again in that
// browser and played from the worker's cache; the code's download, orderup.wasm +
// orderup.js gzipped; and the first download, every file the page fetched before its
// first frame, gzipped. Targets: 300 ms (cold), 1.5 MiB (code), 0.7 MiB (first
// download). A benchmark, not a test: it reports, and fails only when the page does not
// come up.
//
// BASELINE, another build's page folder (a copy of the page before a change), is loaded
// in turns with this one in the same run, so a busy machine slows both alike.
//
//   bash scripts/build.sh web && node bench/web/first-frame.mjs [LOADS] [BASELINE]
//   (or npm run bench in tests/web)

import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, pageDir, phoneContext, serve } from '../../tests/web/support.mjs';

const loads = Number(process.argv[2] || 15);
const baseline = process.argv[3] ? resolve(process.argv[3]) : null;
const kib = (n) => (n / 1024).toFixed(1);
const mib = (n) => (n / 1048576).toFixed(3);
const gzipped = (dir, path) => {
  const file = join(dir, decodeURIComponent(path));
  return existsSync(file) ? gzipSync(readFileSync(file), { level: 9 }).length : 0;
};

const sizes = ['orderup.wasm', 'orderup.js'].map((name) => {
  const bytes = readFileSync(join(pageDir, name));
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
});
const total = sizes.reduce((sum, s) => sum + s.gzip, 0);
for (const s of sizes) console.log(`${s.name.padEnd(14)} ${kib(s.raw).padStart(8)} KiB, gzip ${kib(s.gzip).padStart(7)} KiB`);
console.log(`code download  gzip ${mib(total)} MiB (target 1.5 MiB)${total > 1.5 * 1048576 ? '  OVER' : ''}`);

const pages = [{ name: 'this page', dir: pageDir }];
if (baseline) pages.push({ name: 'baseline', dir: baseline });
for (const p of pages) {
  p.server = await serve(p.dir);
  Object.assign(p, { cold: [], installed: [], warm: [], first: 0 });
}
const browser = await launch();
const firstFrame = async (page) => {
  await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
    null, { timeout: 20000 });
  return page.evaluate(() => window.orderup.firstFrameMs());
};
try {
  for (let i = 0; i < loads; ++i) {
    for (const p of pages) {
      // A context of its own each time: no cache, no storage, as a first visit.
      // No console listener either: the driver's copy of every console line would slow the
      // page down, and a player's browser has none.
      const context = await phoneContext(browser);
      let page = await context.newPage();
      await page.goto(p.server.url + 'orderup.html');
      p.cold.push(await firstFrame(page));
      if (i === 0) {
        // The page and what it asked for before its first frame (the service worker's
        // install comes after), each file once.
        const asked = await page.evaluate(() => {
          const first = window.orderup.firstFrameMs();
          return [location.pathname, ...performance.getEntriesByType('resource')
            .filter((e) => e.startTime <= first).map((e) => new URL(e.name).pathname)];
        });
        const files = [...new Set(asked)];
        p.first = files.reduce((sum, u) => sum + gzipped(p.dir, u), 0);
        p.asked = files.length;
      }
      // The worker's first install: the whole build in its cache, the page in its control.
      await page.waitForFunction(() => navigator.serviceWorker.controller &&
        navigator.serviceWorker.controller.state === 'activated', null, { timeout: 20000, polling: 5 });
      p.installed.push(await page.evaluate(() => performance.now()));
      await page.close();
      // The next start, from the cache.
      page = await context.newPage();
      await page.goto(p.server.url + 'orderup.html');
      p.warm.push(await firstFrame(page));
      await context.close();
    }
  }
} finally {
  await browser.close();
  for (const p of pages) await p.server.close();
}
const report = (what, times, target) => {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`  ${what.padEnd(14)} median ${median.toFixed(0)} ms, min ${times[0].toFixed(0)} ms, max ${
    times[times.length - 1].toFixed(0)} ms over ${loads} loads${target ? ` (target ${target} ms)` : ''}${
    target && median > target ? '  OVER' : ''}`);
};
for (const p of pages) {
  console.log(`${p.name} (${p.dir})`);
  console.log(`  first download gzip ${mib(p.first)} MiB in ${p.asked} files (target 0.7 MiB)${
    p.first > 0.7 * 1048576 ? '  OVER' : ''}`);
  report('first frame', p.cold, 300);
  report('cache filled', p.installed);
  report('warm start', p.warm);
}
