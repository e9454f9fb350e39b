// The game in Chromium, as a player meets it: the start screen drawn as on the desktop,
// the first level played through its tutorial with the mouse (the start button by
// touch), the coins earned shown, and all of it still there after a reload. The page
// says nothing on the console's error channel meanwhile.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  coloursAt, dumpWhen, errorsIn, labelText, openGame, pageAndBrowser, phoneContext, playOrder,
  sourceDir, tapPoint, waitForGame,
} from './support.mjs';

describe('the game in a page', () => {
  const run = pageAndBrowser();

  test('the start screen appears with the desktop\'s colours at the play button', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const dump = await page.evaluate(() => window.orderup.dump());
    assert.equal(dump.scene, 0);
    assert.equal(labelText(dump, 'CoinPanel/CoinMainMenuShop'), '35');

    // The desktop's own picture of the start screen at the same size (540 x 960):
    // the button's body, both ends, and its darker lower edge.
    const play = await page.evaluate(() => window.orderup.find('LevelNextStart'));
    assert.ok(play.found, play.why);
    const points = [
      [play.x + 0.06 * play.width, play.y + 0.45 * play.height],
      [play.x + 0.94 * play.width, play.y + 0.45 * play.height],
      [play.x + 0.5 * play.width, play.y + 0.12 * play.height],
      [play.x + 0.5 * play.width, play.y + 0.9 * play.height],
    ];
    const page_ = await coloursAt(context, await page.screenshot(), points);
    const desktop = await coloursAt(context, readFileSync(join(sourceDir, 'docs', 'start-540x960.png')),
      points);
    for (let i = 0; i < points.length; ++i) {
      const [r, g, b] = page_[i];
      assert.ok(g > r + 40 && g > b + 40, `the play button is green at ${points[i]}: ${page_[i]}`);
      for (let c = 0; c < 3; ++c)
        assert.ok(Math.abs(page_[i][c] - desktop[i][c]) <= 12,
          `colour at ${points[i]}: page ${page_[i]}, desktop ${desktop[i]}`);
    }
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('level 1 is played through its tutorial, and a reload keeps the coins and the tutorial',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html');
      const start = await tapPoint(page, 'LevelNextStart');
      await page.touchscreen.tap(start.x, start.y);
      await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
      const before = await page.evaluate(() => window.orderup.dump());
      assert.equal(before.prefs.TUTORIAL ?? 0, 0, 'a new player starts with the tutorial');

      assert.equal(await playOrder(page), 4, 'bottom bun, patty, cheese, top bun');
      // The card's wallet counts the reward up from 35 as its coins land.
      const won = await dumpWhen(page, 'the card\'s wallet has counted up to 42.5',
        (dump) => labelText(dump, 'Wallet/Total') === '42.5');
      assert.equal(won.coins, 42.5);
      assert.equal(labelText(won, 'CoinPanel/CoinAmount'), '42.5');
      assert.equal(labelText(won, 'Wallet/Total'), '42.5');
      assert.equal(won.prefs.TUTORIAL, 1);

      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined);
      const reloaded = await page.evaluate(() => window.orderup.dump());
      assert.equal(reloaded.scene, 0);
      assert.equal(reloaded.coins, 42.5);
      assert.equal(labelText(reloaded, 'CoinPanel/CoinMainMenuShop'), '42.5');
      assert.equal(reloaded.prefs.TUTORIAL, 1);
      assert.equal(reloaded.save.coinNumber, 42.5);

      // The tutorial is done: the next level's buttons all take taps at once.
      const again = await tapPoint(page, 'LevelNextStart');
      await page.mouse.click(again.x, again.y);
      await waitForGame(page, 'a level', () => window.orderup.dump().scene >= 1);
      await waitForGame(page, 'the order', () => window.orderup.accepted().length > 0);
      assert.ok(await playOrder(page) > 0, 'the next order is played without a guide');
      const next = await dumpWhen(page, 'the next order paid', (dump) => dump.coins > 42.5);
      assert.ok(next.coins > 42.5, `coins ${next.coins}`);

      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });
});
