// The page around the game: the canvas follows the page's size and the device pixel
// ratio (and taps still land), a hidden tab runs no frames and its time does not count,
// and telemetry and the remote settings go out through the browser's fetch, under its
// CORS rules.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  errorsIn, openGame, pageAndBrowser, phoneContext, serve, tapPoint, waitForGame,
} from './support.mjs';

// Runs `n` of the page's animation frames.
function animationFrames(page, n) {
  return page.evaluate((count) => new Promise((done) => {
    const next = (left) => (left === 0 ? done() : requestAnimationFrame(() => next(left - 1)));
    next(count);
  }), n);
}

function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

describe('the page around the game', () => {
  const run = pageAndBrowser();

  test('the canvas follows the page\'s size and pixel ratio, and taps land', async () => {
    const context = await phoneContext(run.browser, { viewport: { width: 400, height: 800 },
      deviceScaleFactor: 2 });
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const size = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    });
    assert.deepEqual(await size(), [800, 1600]);

    // A squat window: the 3:4 column in the middle, the backdrop at its sides.
    await page.setViewportSize({ width: 900, height: 600 });
    await waitForGame(page, 'the canvas resized', () =>
      document.getElementById('canvas').width === 1800);
    assert.deepEqual(await size(), [1800, 1200]);
    const play = await page.evaluate(() => window.orderup.find('LevelNextStart'));
    assert.ok(play.x > 300 && play.x + play.width < 600, `centred: ${JSON.stringify(play)}`);
    const at = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(at.x, at.y);
    await waitForGame(page, 'the level after a tap', () => window.orderup.dump().scene === 1);
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('a touch the browser cancels clicks nothing; the next touch does', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const play = await tapPoint(page, 'LevelNextStart');
    const cdp = await context.newCDPSession(page);
    const touch = (type) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchStart' || type === 'touchMove' ? [{ ...play, id: 1 }] : [],
    });
    // A finger on PLAY that the system takes over (a notification pulled down, say).
    await touch('touchStart');
    await animationFrames(page, 3);
    await touch('touchCancel');
    await animationFrames(page, 30);
    assert.equal((await page.evaluate(() => window.orderup.dump())).scene, 0, 'no click');
    await touch('touchStart');
    await animationFrames(page, 3);
    await touch('touchEnd');
    await waitForGame(page, 'the level after a touch', () => window.orderup.dump().scene === 1);
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('the screen\'s safe area is the page\'s CSS safe-area insets', async () => {
    const topBar = async (insets) => {
      const context = await phoneContext(run.browser);
      const page = await context.newPage();
      // A notch of 40 CSS pixels at the top, a bar of 30 at the bottom.
      if (insets) {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
      }
      await page.goto(run.server.url + 'orderup.html');
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined);
      const coins = await page.evaluate(() => window.orderup.find('CoinPanel'));
      const device = await page.evaluate(() => window.orderup.device());
      await context.close();
      return { ...coins, screen: device.screen };
    };
    const plain = await topBar(null);
    const notched = await topBar({ top: 40, bottom: 30, left: 0, right: 0 });
    assert.ok(plain.found && notched.found);
    assert.deepEqual(plain.screen, { width: 540, height: 960, safeArea: [0, 0, 540, 960] });
    assert.deepEqual(notched.screen, { width: 540, height: 960, safeArea: [0, 30, 540, 890] });
    assert.ok(Math.abs(notched.y - plain.y - 40) < 1.5,
      `the top bar keeps below the notch: ${plain.y} -> ${notched.y}`);
  });

  test('a settings file that cannot be had stops the game with a word on the page', async () => {
    const context = await phoneContext(run.browser);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
    await page.goto(run.server.url + 'orderup.html?settings=missing.json');
    await page.waitForFunction(() => window.orderup && window.orderup.exitStatus() !== undefined);
    assert.equal(await page.evaluate(() => window.orderup.exitStatus()), 1);
    assert.match(await page.textContent('#status'), /stopped \(1\)/);
    assert.ok(lines.some((l) => l.type === 'error' && l.text.includes('missing.json')),
      JSON.stringify(lines.filter((l) => l.type !== 'log')));
    assert.ok(lines.some((l) => l.type === 'error' && l.text.includes('/settings.json')),
      'the game names the file it cannot read');
    await context.close();
  });

  test('a bad option in the address stops the game naming it, and points at the address', async () => {
    const context = await phoneContext(run.browser);
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
    await page.goto(run.server.url + 'orderup.html?seed=-1');
    await page.waitForFunction(() => window.orderup && window.orderup.exitStatus() !== undefined);
    assert.equal(await page.evaluate(() => window.orderup.exitStatus()), 2);
    const said = lines.filter((l) => l.type === 'error').map((l) => l.text).join('\n');
    assert.match(said, /-1/);
    assert.match(said, /in its address/);
    assert.doesNotMatch(said, /--help/);
    await context.close();
  });

  test('a link may not point the game at a settings file of another site', async () => {
    // That file would choose where the player's telemetry goes; the other site allows
    // every origin, so only the page itself can refuse it.
    const elsewhere = await serve(undefined, {
      '/settings.json': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
        res.end(JSON.stringify({ telemetry: { rootUrl: `http://${req.headers.host}/telemetry/` } }));
      },
    });
    const context = await phoneContext(run.browser);
    try {
      for (const settings of [`${elsewhere.url}settings.json`, 'data:application/json,{}']) {
        const page = await context.newPage();
        const lines = [];
        page.on('console', (m) => lines.push({ type: m.type(), text: m.text() }));
        await page.goto(run.server.url + 'orderup.html?settings=' + encodeURIComponent(settings));
        await page.waitForFunction(() => window.orderup && window.orderup.exitStatus() !== undefined);
        assert.equal(await page.evaluate(() => window.orderup.exitStatus()), 1, settings);
        assert.ok(lines.some((l) => l.type === 'error' && l.text.includes(settings) &&
          l.text.includes('not on this page\'s site')), JSON.stringify(lines.filter((l) => l.type !== 'log')));
        await page.close();
      }
      assert.deepEqual(elsewhere.log, [], 'nothing was asked of the other site');
    } finally {
      await context.close();
      await elsewhere.close();
    }
  });

  test('a hidden tab runs no frames, and the time it was hidden does not count', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    await animationFrames(page, 5);
    const before = await page.evaluate(() => window.orderup.frames());
    await setHidden(page, true);
    const hiddenAt = await page.evaluate(() => window.orderup.frames());
    await animationFrames(page, 60);
    const hidden = await page.evaluate(() => window.orderup.frames());
    assert.equal(hidden.run, hiddenAt.run, 'no frame while hidden');

    await setHidden(page, false);
    await animationFrames(page, 5);
    const shown = await page.evaluate(() => window.orderup.frames());
    assert.ok(shown.run > hidden.run, 'frames again once shown');
    // About a second hidden; the game went on by the few frames since.
    assert.ok(shown.time - before.time < 0.5, `game time ${before.time} -> ${shown.time}`);
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('telemetry and the remote settings go out through fetch, with the browser\'s facts',
    async () => {
    const asked = [];
    const routes = {
      '/settings.json': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({
          telemetry: { rootUrl: `http://${req.headers.host}/telemetry/`, folder: 'game' },
          remoteConfig: { source: `http://${req.headers.host}/remote.json` },
        }));
      },
      '/telemetry/': (req, res) => {
        res.writeHead(200, { 'Content-Type': 'text/plain' });
        res.end('ok');
      },
      '/remote.json': (req, res) => {
        asked.push('remote');
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end('{"gameplay_time": 45}');
      },
    };
    const local = await serve(undefined, routes);
    const context = await phoneContext(run.browser, {
      locale: 'de-DE',
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
        'Chrome/124.0.0.0 Mobile Safari/537.36',
    });
    try {
      const { page, console } = await openGame(context, local.url + 'orderup.html?settings=settings.json');
      const seen = async (what) => {
        for (let i = 0; i < 200 && !what(); ++i) await animationFrames(page, 3);
        return what();
      };
      assert.ok(await seen(() => asked.includes('remote')), 'the remote settings were asked for');
      assert.ok(await seen(() => console.some((l) => l.text.includes('Fetch completed successfully'))),
        JSON.stringify(console.filter((l) => l.type !== 'log')));
      assert.ok(await seen(() => local.log.some((p) => p.startsWith('/telemetry/game/'))),
        JSON.stringify(local.log));
      const report = local.log.find((p) => p.startsWith('/telemetry/game/'));
      assert.match(report, /\?udid=[0-9a-f]{32}&/, 'the page keeps a device identifier of its own');
      const device = await page.evaluate(() => window.orderup.device());
      assert.equal(device.systemLanguage, 'German');
      assert.equal(device.model, 'Pixel 7');
      assert.equal(device.operatingSystem, 'Android 14');
      assert.equal(device.processorType, 'WebAssembly');
      assert.deepEqual(errorsIn(console), []);
    } finally {
      await context.close();
      await local.close();
    }
  });

  test('answers without end: the report reads its status only, the remote settings stop at 1 MiB',
    async () => {
      const streams = [];
      const endless = (req, res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        const chunk = ' '.repeat(64 * 1024);
        const state = { res, sent: 0, open: true };
        streams.push(state);
        res.on('close', () => { state.open = false; });
        const more = () => {
          if (!state.open || state.sent > (64 << 20)) return res.end();
          state.sent += chunk.length;
          if (res.write(chunk)) setImmediate(more); else res.once('drain', more);
        };
        more();
      };
      const routes = {
        '/settings.json': (req, res) => {
          res.writeHead(200, { 'Content-Type': 'application/json' });
          res.end(JSON.stringify({
            telemetry: { rootUrl: `http://${req.headers.host}/telemetry/`, folder: 'game' },
            remoteConfig: { source: `http://${req.headers.host}/remote.json` },
          }));
        },
        '/telemetry/': endless,
        '/remote.json': endless,
      };
      const local = await serve(undefined, routes);
      const context = await phoneContext(run.browser);
      try {
        const { page, console } = await openGame(context, local.url + 'orderup.html?settings=settings.json');
        const seen = async (what) => {
          for (let i = 0; i < 300 && !what(); ++i) await animationFrames(page, 3);
          return what();
        };
        assert.ok(await seen(() => console.some((l) => l.text.includes('Link hit is successfull'))),
          JSON.stringify(console.filter((l) => l.type !== 'log')));
        assert.ok(await seen(() => console.some((l) =>
          l.text.includes('/remote.json is larger than 1048576 bytes') &&
          l.text.includes('MessageLengthLimitExceeded'))),
        JSON.stringify(console.filter((l) => l.type !== 'log')));
        assert.ok(await seen(() => console.some((l) => l.text.includes('Fetch encountered an error'))));
        // Both requests were stopped, far short of what the server would have sent.
        assert.ok(await seen(() => streams.length === 2 && streams.every((s) => !s.open)),
          JSON.stringify(streams.map((s) => [s.sent, s.open])));
        assert.ok(streams.every((s) => s.sent < (32 << 20)), JSON.stringify(streams.map((s) => s.sent)));
      } finally {
        await context.close();
        await local.close();
      }
    });

  test('a telemetry server that never answers fails as a time-out, named with its seconds',
    async () => {
      const hanging = [];
      const routes = {
        '/settings.json': (req, res) => {
          res.writeHead(200, { 'Content-Type': 'application/json' });
          res.end(JSON.stringify({
            telemetry: { rootUrl: `http://${req.headers.host}/telemetry/`, totalTimeoutSeconds: 0.5 },
          }));
        },
        '/telemetry/': (req, res) => { hanging.push(res); },
      };
      const local = await serve(undefined, routes);
      const context = await phoneContext(run.browser);
      try {
        const { page, console } = await openGame(context, local.url + 'orderup.html?settings=settings.json');
        const failed = () => console.some((l) => l.text.includes('Status:Timeout'));
        for (let i = 0; i < 200 && !failed(); ++i) await animationFrames(page, 3);
        assert.ok(failed(), JSON.stringify(console.filter((l) => l.type !== 'log')));
        assert.ok(hanging.length > 0, 'the request went out');
        assert.ok(console.some((l) => /\/telemetry\/.*: no answer within 0\.5 s$/m.test(l.text)),
          JSON.stringify(console.filter((l) => l.text.includes('no answer'))));
        assert.deepEqual(errorsIn(console), []);
      } finally {
        await context.close();
        await local.close();
      }
    });

  test('a telemetry server of another origin that does not allow the page fails as unreachable',
    async () => {
      const elsewhere = await serve();  // no Access-Control-Allow-Origin
      const routes = {
        '/settings.json': (req, res) => {
          res.writeHead(200, { 'Content-Type': 'application/json' });
          res.end(JSON.stringify({ telemetry: { rootUrl: `${elsewhere.url}telemetry/` } }));
        },
      };
      const local = await serve(undefined, routes);
      const context = await phoneContext(run.browser);
      try {
        const { page, console } = await openGame(context, local.url + 'orderup.html?settings=settings.json');
        const failed = () => console.some((l) => l.text.includes('Status:ConnectFailure'));
        for (let i = 0; i < 200 && !failed(); ++i) await animationFrames(page, 3);
        assert.ok(failed(), JSON.stringify(console.filter((l) => l.type !== 'log')));
        assert.ok(elsewhere.log.some((p) => p.startsWith('/telemetry/')), 'the request went out');
        // The only errors are the browser's own word on the refused response.
        for (const e of errorsIn(console)) assert.match(e.text, /CORS|Access-Control-Allow-Origin|Failed to load resource/);
      } finally {
        await context.close();
        await local.close();
        await elsewhere.close();
      }
    });
});
