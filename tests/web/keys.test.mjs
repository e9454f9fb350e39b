// The keyboard in the page, as on the desktop: Escape closes the open panel (and never
// leaves the game), the number keys tap the ingredients as the player reads them, and
// Enter presses the completion card's main button.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  errorsIn, openGame, pageAndBrowser, phoneContext, tapPoint, waitForGame,
} from './support.mjs';

// The names of the ingredient buttons in the order the player reads them: rows from the
// top, each from the left.
async function panelInReadingOrder(page) {
  return page.evaluate(() => {
    const dump = window.orderup.dump();
    const find = (nodes) => {
      for (const n of nodes) {
        if (n.name === 'Ingredients') return n;
        const inner = find(n.children || []);
        if (inner) return inner;
      }
      return null;
    };
    const panel = find(dump.tree);
    const placed = panel.children.filter((c) => c.active).map((c) => ({ name: c.name, at: window.orderup.find(c.name) }));
    placed.sort((a, b) => (Math.abs(a.at.y - b.at.y) > a.at.height / 2 ? a.at.y - b.at.y : a.at.x - b.at.x));
    return placed.map((p) => p.name);
  });
}

describe('the keyboard in a page', () => {
  const run = pageAndBrowser();

  test('Escape closes the settings panel, number keys play level 1, Enter goes on', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html?ads-interstitial=no');
    const open = (name) => page.evaluate((n) => {
      const at = window.orderup.find(n);
      return at.found;
    }, name);

    const settings = await tapPoint(page, 'ShowSettingsPanel');
    await page.mouse.click(settings.x, settings.y);
    await waitForGame(page, 'the settings panel', () => window.orderup.find('HideSettingsPanel').found);
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await waitForGame(page, 'the settings panel closed', () => !window.orderup.find('HideSettingsPanel').found);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    assert.equal((await page.evaluate(() => window.orderup.dump())).scene, 0, 'Escape left the game alone');

    const start = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(start.x, start.y);
    await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
    const order = await panelInReadingOrder(page);
    let keys = 0;
    for (;;) {
      const next = await page.evaluate(() => window.orderup.accepted());
      if (next.length === 0) break;
      assert.ok(keys < 10, 'the order never ended');
      await tapPoint(page, next[0]);  // waits until the tutorial lets it take a tap
      const digit = order.indexOf(next[0].split('/').pop()) + 1;
      assert.ok(digit >= 1, `${next[0]} is on the panel`);
      await page.keyboard.press(String(digit));
      ++keys;
      await page.waitForFunction((before) => JSON.stringify(window.orderup.accepted()) !== before,
        JSON.stringify(next), { timeout: 5000, polling: 20 });
    }
    assert.equal(keys, 4, 'bottom bun, patty, cheese, top bun: one key each');

    await waitForGame(page, 'the completion card', () => window.orderup.find('LevelNext').found);
    await page.waitForTimeout(600);  // the card takes nothing in its first moments
    await page.keyboard.press('Enter');
    await waitForGame(page, 'the next order', () => !window.orderup.find('LevelNext').found &&
      window.orderup.accepted().length > 0);
    assert.ok(!(await open('LevelNext')));
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });
});
