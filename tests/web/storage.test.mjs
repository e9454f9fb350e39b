// The progress in the browser's storage keeps the desktop's promise: after a reload the
// game has either the old state or the new one, never a mix. A write the browser refuses
// (a full storage) leaves the old state whole, a storage turned off lets the game play
// without keeping anything, and a stored value that is no progress of this game is kept
// aside while the game starts afresh. Two tabs of the page share that storage, so only
// one plays at a time: a later one waits until the first is closed.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  dumpWhen, errorsIn, labelText, launch, openGame, pageAndBrowser, phoneContext, playOrder,
  tapPoint, waitForGame,
} from './support.mjs';

const KEY = 'orderup-progress';

describe('the progress in the browser\'s storage', () => {
  const run = pageAndBrowser();

  test('a refused write leaves the old progress whole: no coins without the tutorial done',
    async () => {
      const context = await phoneContext(run.browser);
      // While the page says so, localStorage refuses every write as a full one does.
      await context.addInitScript(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function(key, value) {
          if (window.refuseStorage)
            throw new DOMException('the quota has been exceeded', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };
      });
      const { page, console } = await openGame(context, run.server.url + 'orderup.html');
      const first = await page.evaluate((key) => localStorage.getItem(key), KEY);
      assert.ok(first && first.includes('"orderup-progress"'), 'the first launch is kept at once');

      await page.evaluate(() => { window.refuseStorage = true; });
      const start = await tapPoint(page, 'LevelNextStart');
      await page.mouse.click(start.x, start.y);
      await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
      await playOrder(page);
      const won = await dumpWhen(page, 'the order paid', (dump) => dump.coins === 42.5);
      assert.equal(won.prefs.TUTORIAL, 1);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), first,
        'the stored progress is still the first launch\'s');
      const refused = errorsIn(console);
      assert.equal(refused.length, 1, JSON.stringify(refused));
      assert.match(refused[0].text, /cannot keep the progress "orderup-progress" in the browser's localStorage: QuotaExceededError/);

      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined);
      const old = await page.evaluate(() => window.orderup.dump());
      assert.equal(old.coins, 35);
      assert.equal(old.save.coinNumber, 35);
      assert.equal(old.prefs.TUTORIAL ?? 0, 0);
      assert.equal(labelText(old, 'CoinPanel/CoinMainMenuShop'), '35');
      await context.close();
    });

  test('with the site\'s storage turned off the game plays on, keeping nothing', async () => {
    const context = await phoneContext(run.browser);
    // As a browser that blocks the site's data: the storage cannot even be looked at.
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', { configurable: true, get() {
        throw new DOMException('Access is denied for this document.', 'SecurityError');
      } });
    });
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const start = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(start.x, start.y);
    await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
    await playOrder(page);
    await dumpWhen(page, 'the order paid', (dump) => dump.coins === 42.5);
    const errors = errorsIn(console);
    assert.equal(errors.length, 1, JSON.stringify(errors));
    assert.match(errors[0].text, /cannot read the progress "orderup-progress" from the browser's localStorage: Access is denied.*the game plays on/);
    await context.close();
  });

  test('a stored value that is no progress is kept aside and the game starts afresh', async () => {
    const context = await phoneContext(run.browser);
    await context.addInitScript((key) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem(key, '{"coins": 1000000');
      }
    }, KEY);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const dump = await page.evaluate(() => window.orderup.dump());
    assert.equal(dump.coins, 35);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key + '.corrupt'), KEY),
      '{"coins": 1000000');
    assert.ok(console.some((l) => l.type === 'warning' && l.text.includes('kept as "orderup-progress.corrupt"')),
      JSON.stringify(console.filter((l) => l.type !== 'log')));
    assert.deepEqual(errorsIn(console), []);
    await waitForGame(page, 'a fresh progress kept', (key) =>
      (localStorage.getItem(key) || '').includes('"format":"orderup-progress"'), KEY);
    await context.close();
  });

  test('a second tab waits for the first to close and then goes on with its progress',
    async () => {
      const context = await phoneContext(run.browser);
      const first = await openGame(context, run.server.url + 'orderup.html');
      const second = await context.newPage();
      const secondConsole = [];
      second.on('console', (m) => secondConsole.push({ type: m.type(), text: m.text() }));
      await second.goto(run.server.url + 'orderup.html');
      await second.waitForFunction(() =>
        /open in another tab/.test(document.getElementById('status').textContent), null,
        { timeout: 10000 });

      // The first tab earns coins and finishes the tutorial meanwhile (in front: a tab
      // behind another is hidden, and a hidden tab runs no frames).
      await first.page.bringToFront();
      const start = await tapPoint(first.page, 'LevelNextStart');
      await first.page.mouse.click(start.x, start.y);
      await waitForGame(first.page, 'the first level', () => window.orderup.dump().scene === 1);
      await playOrder(first.page);
      await dumpWhen(first.page, 'the order paid', (dump) => dump.coins === 42.5);
      assert.equal(await second.evaluate(() => window.orderup.firstFrameMs()), undefined,
        'the second tab has not started');
      await first.page.close();

      await second.waitForFunction(() => window.orderup.firstFrameMs() !== undefined, null,
        { timeout: 10000 });
      const dump = await second.evaluate(() => window.orderup.dump());
      assert.equal(dump.coins, 42.5);
      assert.equal(dump.prefs.TUTORIAL, 1);
      assert.equal(await second.evaluate(() =>
        getComputedStyle(document.getElementById('status')).display), 'none', 'the notice is gone');
      assert.deepEqual(errorsIn([...first.console, ...secondConsole]), []);
      await context.close();
    });

  test('without Web Locks the game still plays, saying what a second tab would do', async () => {
    const context = await phoneContext(run.browser);
    await context.addInitScript(() => { delete Navigator.prototype.locks; });
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    assert.equal((await page.evaluate(() => window.orderup.dump())).coins, 35);
    assert.ok(console.some((l) => l.type === 'warning' && /no Web Locks/.test(l.text)),
      JSON.stringify(console.filter((l) => l.type !== 'log')));
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });
});
