// The pictures (README, docs/playing.md) of the browser version, taken by Chromium (page.screenshot):
// the start screen and the first level two taps in, at a 9:16 phone (540 x 960 CSS
// pixels at ratio 1) and at a 19.5:9 one (360 x 780 at ratio 3, so 1080 x 2340 pixels).
// Writes docs/web-start-WxH.png and docs/web-level-WxH.png; scripts/screenshots.sh runs it.

import { join } from 'node:path';

import {
  launch, openGame, phoneContext, playOrder, serve, sourceDir, tapPoint, waitForGame,
} from './support.mjs';

const shapes = [
  { name: '540x960', viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 },
  { name: '1080x2340', viewport: { width: 360, height: 780 }, deviceScaleFactor: 3 },
];

const server = await serve();
const browser = await launch();
try {
  for (const shape of shapes) {
    const context = await phoneContext(browser, shape);
    const { page } = await openGame(context, server.url + 'orderup.html');
    const shot = (what) => page.screenshot({ path: join(sourceDir, 'docs', `web-${what}-${shape.name}.png`) });
    await page.waitForTimeout(500);  // as the desktop's pictures: half a second in
    await shot('start');
    const play = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(play.x, play.y);
    await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
    await playOrder(page, 2);
    await page.waitForTimeout(500);
    await shot('level');
    console.log(`screenshots: wrote docs/web-start-${shape.name}.png and docs/web-level-${shape.name}.png`);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
