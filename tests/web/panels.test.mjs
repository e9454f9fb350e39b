// The start screen's panels in the page, played with the mouse: the ingredient shop sells
// and the upgrade shop opens from it, the reward panel's boxes pay, and what they change
// is still there after a reload, as on the desktop.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  coloursAt, dumpWhen, errorsIn, labelText, openGame, pageAndBrowser, phoneContext, tapPoint,
  waitForGame,
} from './support.mjs';

async function tap(page, path) {
  const { x, y } = await tapPoint(page, path);
  await page.mouse.click(x, y);
}

async function reload(page) {
  await page.reload();
  await waitForGame(page, 'the game after the reload',
    () => window.orderup && window.orderup.firstFrameMs() !== undefined, null, 20000);
  return page.evaluate(() => window.orderup.dump());
}

function shown(page, path) {
  return page.evaluate((p) => window.orderup.find(p).found, path);
}

describe('the start screen\'s panels in a page', () => {
  const run = pageAndBrowser();

  test('the ingredient shop sells for the coins shown and the purchase outlasts a reload',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html');
      await tap(page, 'ShowShopPanelNew');
      assert.ok(await shown(page, 'drink yellow/Lock'), 'the lemonade is locked before');
      await tap(page, 'drink yellow/BuyItem');
      const bought = await dumpWhen(page, 'the lemonade bought',
        (d) => d.save.itemPurchased.includes('drink yellow'));
      assert.equal(bought.coins, 0);
      assert.ok(bought.audio.played.includes('purchase'), JSON.stringify(bought.audio));
      assert.equal(await shown(page, 'drink yellow/Lock'), false, 'its lock is off');

      // The upgrade shop opens from the ingredient shop and closes back to it.
      await tap(page, 'ShowGetMorePanel');
      await waitForGame(page, 'the upgrade shop', () => window.orderup.find('HideGetMorePanel').found);
      await tap(page, 'HideGetMorePanel');
      await waitForGame(page, 'back in the ingredient shop',
        () => !window.orderup.find('HideGetMorePanel').found);

      const reloaded = await reload(page);
      assert.equal(reloaded.coins, 0);
      assert.deepEqual(reloaded.save.itemPurchased, ['drink yellow']);
      assert.equal(labelText(reloaded, 'CoinPanel/CoinMainMenuShop'), '0');
      await tap(page, 'ShowShopPanelNew');
      assert.equal(await shown(page, 'drink yellow/Lock'), false, 'still bought after the reload');
      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });

  test('the upgrade shop\'s grid is cut to its view while the mouse drags it', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    await tap(page, 'ShowShopPanelNew');
    await tap(page, 'ShowGetMorePanel');
    await waitForGame(page, 'the upgrade shop', () => window.orderup.find('HideGetMorePanel').found);
    await page.waitForTimeout(800);  // the view's start-up glide is over
    assert.equal(await shown(page, 'PreviousScreen'), false, 'one page: no page buttons');
    assert.equal(await shown(page, 'NextScreen'), false);
    const view = await page.evaluate(() => window.orderup.find('ScrollSnap'));
    assert.ok(view.found, view.why);
    // Just right of the view, level with the top row of burgers.
    const beside = [view.x + view.width + 12, view.y + view.height * 0.19];
    const before = await coloursAt(context, await page.screenshot(), [beside]);

    const cx = view.x + view.width / 2, cy = view.y + view.height / 2;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    await page.mouse.move(cx + 200, cy, { steps: 10 });
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
    const grid = await page.evaluate(() => window.orderup.find('PanelHolder/0'));
    const during = await coloursAt(context, await page.screenshot(), [beside]);
    await page.mouse.up();
    assert.ok(grid.found && grid.x > view.x + 150, `the grid moved with the mouse: ${JSON.stringify(grid)}`);
    assert.ok(grid.x + grid.width <= view.x + view.width + 0.5, 'what shows of it is within the view');
    assert.deepEqual(during, before, 'nothing of the grid shows beside the view');
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('a box of the reward panel pays into the wallet, and a reload keeps coins and keys',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html');
      await tap(page, 'OpenRewardPanel');
      await dumpWhen(page, 'the two free keys', (d) => d.prefs.puzzleGameUnlockedKeysAmount === 2);
      // The panel takes a box once its keys have arrived: until then a tap does nothing.
      let paid = null;
      for (let tries = 0; tries < 40 && !paid; ++tries) {
        await tap(page, 'RewardPanel/0');
        const dump = await page.evaluate(() => window.orderup.dump());
        if (dump.prefs.puzzleGameUnlockedKeysAmount === 1) paid = dump;
        else await page.waitForTimeout(250);
      }
      assert.ok(paid, 'the box opened with a key');
      assert.ok(paid.coins > 35, `coins ${paid.coins}`);
      const counted = await dumpWhen(page, 'the counter counted up to the wallet',
        (d) => labelText(d, 'CoinCounter/coinCounterText') === String(paid.coins));

      const reloaded = await reload(page);
      assert.equal(reloaded.coins, counted.coins);
      assert.equal(reloaded.prefs.puzzleGameUnlockedKeysAmount, 1);
      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });
});
