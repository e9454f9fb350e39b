// "Share usage data" in the page: off, the page sends no telemetry from that moment on,
// across reloads; a browser sending Global Privacy Control starts a player who never
// chose with it off, and a choice the player made stands whatever the browser sends.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  dumpWhen, errorsIn, openGame, pageAndBrowser, phoneContext, tapPoint,
} from './support.mjs';

const routes = {
  '/settings.json': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ telemetry: { rootUrl: `http://${req.headers.host}/telemetry/`, folder: 'game' } }));
  },
  '/telemetry/': (req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.end('ok');
  },
};

const reports = (server) => server.log.filter((p) => p.startsWith('/telemetry/game/'));

// Lets the page run `frames` frames (a report goes out within the first few).
const frames = (page, n) => page.evaluate((count) => new Promise((ok) => {
  const step = (left) => (left === 0 ? ok() : requestAnimationFrame(() => step(left - 1)));
  step(count);
}), n);

async function turnOver(page) {
  for (const name of ['ShowSettingsPanel', 'UsageDataToggle', 'HideSettingsPanel']) {
    const at = await tapPoint(page, name);
    await page.mouse.click(at.x, at.y);
  }
}

describe('the player\'s say over usage data in the page', () => {
  const run = pageAndBrowser({ routes });

  test('turned off in the panel, no telemetry goes out at the next start', async () => {
    const context = await phoneContext(run.browser);
    try {
      const url = run.server.url + 'orderup.html?settings=settings.json';
      const from = reports(run.server).length;
      const { page, console } = await openGame(context, url);
      await dumpWhen(page, 'the first report', () => reports(run.server).length > from);
      const on = await page.evaluate(() => window.orderup.dump());
      assert.equal(on.prefs.ShareUsageData ?? 1, 1, 'on by default');

      await turnOver(page);
      await dumpWhen(page, 'the switch stored off', (dump) => dump.prefs.ShareUsageData === 0);
      const sent = reports(run.server).length;
      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined);
      await frames(page, 60);
      assert.equal(reports(run.server).length, sent, 'no report at the start after');
      assert.deepEqual(errorsIn(console), []);
    } finally {
      await context.close();
    }
  });

  test('Global Privacy Control starts a player who never chose with the switch off', async () => {
    const context = await phoneContext(run.browser);
    await context.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'globalPrivacyControl', { configurable: true, get: () => true });
    });
    try {
      const url = run.server.url + 'orderup.html?settings=settings.json';
      const from = reports(run.server).length;
      const { page, console } = await openGame(context, url);
      await frames(page, 60);
      const off = await page.evaluate(() => window.orderup.dump());
      assert.equal(off.prefs.ShareUsageData, 0);
      assert.equal(reports(run.server).length, from, 'no report at the first start');
      assert.ok(console.some((l) => l.text.includes('Global Privacy Control')),
        'the console says why');

      // The player turns it on: that choice stands at the next start, signal or not.
      await turnOver(page);
      await dumpWhen(page, 'the switch stored on', (dump) => dump.prefs.ShareUsageData === 1);
      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined);
      await dumpWhen(page, 'the report of the next start', () => reports(run.server).length > from);
      assert.equal((await page.evaluate(() => window.orderup.dump())).prefs.ShareUsageData, 1);
      assert.deepEqual(errorsIn(console), []);
    } finally {
      await context.close();
    }
  });
});
