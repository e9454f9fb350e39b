// The page's sound through Web Audio: nothing may sound before the player touches the
// page, so the device starts at the first press, with the start screen's loop; then the
// taps are heard, and the switches, a hidden tab and an ad on the screen silence it as
// on the desktop. `?audio=no` leaves the page silent.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  dumpWhen, errorsIn, openGame, pageAndBrowser, phoneContext, tapPoint, waitForGame,
} from './support.mjs';

function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Waits until the sound device's report satisfies `check`; returns the effects it started
// meanwhile (each report hands them over once).
async function soundWhen(page, what, check, arg = null) {
  const started = [];
  let last = null;
  const deadline = Date.now() + 10000;
  for (;;) {
    last = await page.evaluate(() => window.orderup.audio());
    started.push(...last.started);
    if (check(last, started, arg)) return started;
    if (Date.now() > deadline)
      throw new Error(`${what}: not heard within 10 s (last report ${JSON.stringify(last)}, ` +
        `started ${JSON.stringify(started)})`);
    await page.waitForTimeout(30);
  }
}

async function tap(page, path) {
  const { x, y } = await tapPoint(page, path);
  await page.mouse.click(x, y);
}

// Taps `path` again and again, as a player would while the panel still plays its last
// opening, until `check` holds for the game's dump and the page.
async function tapUntil(page, path, what, check) {
  for (let tries = 0; tries < 40; ++tries) {
    await tap(page, path);
    const dump = await page.evaluate(() => window.orderup.dump());
    if (await check(dump)) return dump;
    await page.waitForTimeout(250);
  }
  throw new Error(`${what}: not seen after 40 taps on ${path}`);
}

describe('the page\'s sound', () => {
  // The ads close after a second, so a test can wait for their close control. A phone's
  // browser keeps a page quiet until the player's first press; so does this one.
  const run = pageAndBrowser({
    routes: {
      '/quick-ads.json': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ ads: { interstitial: true, rewarded: true, closeAfterSeconds: 1 } }));
      },
    },
    args: ['--autoplay-policy=user-gesture-required'],
  });

  test('the device starts at the first press, with the start screen\'s loop, and taps are heard',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html');
      // The game wants its loop from the first frame on, but nobody has pressed the page.
      const dump = await dumpWhen(page, 'the start screen asks for its loop',
        (d) => d.audio.music === 'musicStart');
      assert.equal(dump.scene, 0);
      const waiting = await page.evaluate(() => window.orderup.audio());
      assert.deepEqual(waiting, { device: 'waiting', context: null, music: null, started: [] });

      // A press on no button at all (the middle of the title) starts the device.
      await page.mouse.click(270, 150);
      await soundWhen(page, 'the device opens with the start screen\'s loop',
        (a) => a.device === 'open' && a.context === 'running' && a.music === 'musicStart');

      await tap(page, 'ShowSettingsPanel');
      const heard = await soundWhen(page, 'the button\'s sound', (a, s) => s.includes('button'));
      assert.deepEqual(heard, ['button']);
      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });

  test('with ?audio=no the page has no sound device, and the game still knows its loop',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html?audio=no');
      await page.mouse.click(270, 150);
      await dumpWhen(page, 'the start screen asks for its loop', (d) => d.audio.music === 'musicStart');
      assert.equal(await page.evaluate(() => window.orderup.audio()), null);
      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });

  test('the switches, a hidden tab and an ad silence what they name, and the switches stay',
    async () => {
      const context = await phoneContext(run.browser);
      const { page, console } = await openGame(context, run.server.url + 'orderup.html?settings=quick-ads.json');
      // A phone's first press is a touch, whose end is what lets a page sound.
      const open = await tapPoint(page, 'ShowSettingsPanel');
      await page.touchscreen.tap(open.x, open.y);
      await soundWhen(page, 'the device runs after a touch',
        (a) => a.device === 'open' && a.context === 'running' && a.music === 'musicStart');

      await tap(page, 'MusicToggle');
      await soundWhen(page, 'no loop with music off', (a) => a.music === null);
      await tap(page, 'SoundToggle');
      await dumpWhen(page, 'both switches stored off',
        (d) => d.prefs.MusicOn === 0 && d.prefs.SoundOn === 0);
      await page.evaluate(() => window.orderup.audio());
      await tap(page, 'VibrationToggle');
      await tap(page, 'HideSettingsPanel');
      await dumpWhen(page, 'the panel closed', () => true);
      const quiet = await soundWhen(page, 'a few frames', (a) => a.music === null);
      assert.deepEqual(quiet, [], 'no effect with sound off');

      // After a reload the switches are as the player left them.
      await page.reload();
      await waitForGame(page, 'the game after the reload',
        () => window.orderup && window.orderup.firstFrameMs() !== undefined, null, 20000);
      const reloaded = await page.evaluate(() => window.orderup.dump());
      assert.equal(reloaded.prefs.MusicOn, 0);
      assert.equal(reloaded.prefs.SoundOn, 0);
      assert.equal(reloaded.prefs.VibrationOn, 0);
      assert.equal(reloaded.audio.music, null);
      await tap(page, 'ShowSettingsPanel');
      await tap(page, 'MusicToggle');
      await tap(page, 'SoundToggle');
      await tap(page, 'HideSettingsPanel');
      await soundWhen(page, 'the loop back with music on',
        (a, s) => a.device === 'open' && a.music === 'musicStart' && s.includes('button'));

      // A hidden tab suspends the device, and showing it again resumes it.
      await setHidden(page, true);
      await soundWhen(page, 'the device suspended while hidden', (a) => a.context === 'suspended');
      await setHidden(page, false);
      await soundWhen(page, 'the device running once shown', (a) => a.context === 'running');

      // An ad on the screen: a box of the reward panel without a key plays a video.
      await tap(page, 'OpenRewardPanel');
      await tapUntil(page, 'RewardPanel/0', 'a key spent',
        (d) => d.prefs.puzzleGameUnlockedKeysAmount === 1);
      await tapUntil(page, 'RewardPanel/4', 'both free keys spent',
        (d) => d.prefs.puzzleGameUnlockedKeysAmount === 0);
      await tapUntil(page, 'RewardPanel/1', 'the video ad on the screen',
        () => page.evaluate(() => window.orderup.find('AdClose').found));
      await soundWhen(page, 'the device suspended while the ad is up',
        (a) => a.context === 'suspended');
      await tap(page, 'AdClose');
      await soundWhen(page, 'the device running after the ad', (a) => a.context === 'running');
      assert.deepEqual(errorsIn(console), []);
      await context.close();
    });
});
