// The page as a phone's home-screen game: Chromium finds it installable (its manifest
// parses, its icons are the sizes they say, a service worker controls the page), it
// starts and plays with the network gone, keeping the progress, and a new build takes
// over only at the start after the one that fetched it, whole, its old cache removed.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  dumpWhen, errorsIn, launch, launchProfile, pageDir, phoneContext, playOrder, serve, sourceDir,
  tapPoint, waitForGame,
} from './support.mjs';

// Opens the page and waits for its first frame, through the reload a new build's
// take-over makes (orderup.html).
async function start(context, url) {
  const page = await context.newPage();
  const console = [];
  page.on('console', (m) => console.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => console.push({ type: 'pageerror', text: String(e) }));
  await page.goto(url);
  for (let tries = 0; ; ++tries) {
    try {
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
        null, { timeout: 20000 });
      return { page, console };
    } catch (e) {
      // The page that asked the new build to take over started again meanwhile.
      if (tries === 3 || !/context was destroyed|navigation/i.test(String(e))) throw e;
    }
  }
}

// Until the page is controlled by an activated worker; its script's build name.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller &&
    navigator.serviceWorker.controller.state === 'activated', null, { timeout: 20000 });
  return page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).active.scriptURL);
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

// Until the page's registration has a new worker waiting (installed, not yet in control).
async function newBuildWaiting(page) {
  for (let tries = 0; tries < 200; ++tries) {
    if (await page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting))
      return;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error('no new build waiting after 20 s');
}

// The build name a page folder's worker was made with.
function buildOf(folder) {
  return /var orderupBuild = '([0-9a-f]{16})'/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1];
}

// The build's files as its worker lists them.
function filesOf(folder) {
  const text = readFileSync(join(folder, 'sw.js'), 'utf8');
  const listed = /var orderupBuildFiles = (\{[\s\S]*?\});/.exec(text)[1].replace(/,\n\}/, '\n}');
  return Object.keys(JSON.parse(listed));
}

// A copy of the built page, "rebuilt" with one changed file: the worker made again by the
// build's own step (cmake/WebWorker.cmake).
function rebuild(folder, change) {
  change(folder);
  const list = join(folder, '..', 'files.txt');
  writeFileSync(list, filesOf(folder).join('\n') + '\n');
  execFileSync('cmake', [`-DPAGE=${folder}`, `-DFILES=${list}`,
    `-DWORKER=${join(sourceDir, 'app', 'web', 'sw.js')}`, `-DOUT=${join(folder, 'sw.js')}`,
    '-P', join(sourceDir, 'cmake', 'WebWorker.cmake')]);
}

describe('the page on a phone\'s home screen', () => {
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
  });

  test('Chromium finds it installable: its manifest, its icons and a worker in control', async () => {
    const server = await serve();
    // A profile of its own: Chromium installs nothing from an incognito one, which every
    // other context of the tests is.
    const profile = mkdtempSync(join(tmpdir(), 'orderup-profile-'));
    const context = await launchProfile(profile);
    try {
      const { page, console } = await start(context, server.url + 'orderup.html');
      await controlled(page);
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], 'the manifest parses');
      assert.equal(new URL(manifest.url).pathname, '/orderup.webmanifest');
      const parsed = manifest.parsed || JSON.parse(manifest.data);
      const fields = JSON.parse(manifest.data);
      assert.equal(fields.name, 'Order Up');
      assert.equal(fields.short_name, 'Order Up');
      assert.ok(['fullscreen', 'standalone'].includes(fields.display), fields.display);
      assert.equal(fields.orientation, 'portrait');
      assert.equal(fields.theme_color, '#ffc894', 'the start screen\'s colour');
      assert.equal(fields.background_color, '#ffc894');
      assert.ok(parsed);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));

      // Each icon is a picture of the size it claims, drawn from the game's burger on the
      // start screen's colour (a corner is that colour).
      const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
        const img = new Image();
        img.src = icon.src;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const g = canvas.getContext('2d');
        g.drawImage(img, 0, 0);
        const corner = Array.from(g.getImageData(2, 2, 1, 1).data);
        const middle = Array.from(g.getImageData(img.naturalWidth / 2, img.naturalHeight / 2, 1, 1).data);
        return { sizes: icon.sizes, size: `${img.naturalWidth}x${img.naturalHeight}`, corner, middle };
      })), fields.icons);
      assert.deepEqual(icons.map((i) => i.sizes), ['192x192', '512x512']);
      for (const icon of icons) {
        assert.equal(icon.size, icon.sizes);
        assert.deepEqual(icon.corner, [0xff, 0xc8, 0x94, 255]);
        assert.notDeepEqual(icon.middle, icon.corner, 'the burger is in the middle');
      }
      assert.deepEqual(errorsIn(console), []);
    } finally {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

  test('with the network gone a reload starts the game, plays an order and keeps it', async () => {
    const server = await serve();
    const context = await phoneContext(browser);
    try {
      const { page, console } = await start(context, server.url + 'orderup.html');
      await controlled(page);
      assert.deepEqual(await cacheNames(page), [`orderup-build-${buildOf(pageDir)}`]);

      // The network gone: the server is down and the browser offline.
      await server.close();
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
        null, { timeout: 20000 });
      const tap = await tapPoint(page, 'LevelNextStart');
      await page.mouse.click(tap.x, tap.y);
      await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
      await playOrder(page);
      await dumpWhen(page, 'the order paid', (dump) => dump.coins === 42.5);
      // The sounds came from the cache as well: every tap was heard.
      const audio = await page.evaluate(() => window.orderup.audio());
      assert.ok(audio.started.length > 0, JSON.stringify(audio));
      assert.deepEqual(errorsIn(console), [], 'no file was missing');
      const silent = console.filter((l) => l.text.includes('stays silent'));
      assert.deepEqual(silent, [], 'every sound came from the cache');

      await page.reload();
      await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
        null, { timeout: 20000 });
      const again = await page.evaluate(() => window.orderup.dump());
      assert.equal(again.coins, 42.5, 'the progress made offline is kept');
      assert.equal(again.prefs.TUTORIAL, 1);
    } finally {
      await context.close();
      await server.close().catch(() => {});
    }
  });

  test('a new build takes over at the second start after it, whole, and the first cache goes',
    async () => {
      const folder = join(mkdtempSync(join(tmpdir(), 'orderup-build-')), 'page');
      cpSync(pageDir, folder, { recursive: true });
      const server = await serve(folder);
      const context = await phoneContext(browser);
      // Which build's page is running: the rebuilt one says so in its head.
      const marker = (page) => page.evaluate(() =>
        document.querySelector('meta[name="orderup-build-test"]')?.content ?? 'first');
      try {
        const first = buildOf(folder);
        let { page } = await start(context, server.url + 'orderup.html');
        await controlled(page);
        await page.close();

        rebuild(folder, (dir) => {
          const html = join(dir, 'orderup.html');
          writeFileSync(html, readFileSync(html, 'utf8').replace('<head>',
            '<head>\n<meta name="orderup-build-test" content="second">'));
        });
        const second = buildOf(folder);
        assert.notEqual(second, first, 'a changed file names another build');

        // The next start finds the new build and fetches it, but plays the first to its end,
        // a level included.
        ({ page } = await start(context, server.url + 'orderup.html'));
        assert.equal(await marker(page), 'first');
        await newBuildWaiting(page);
        assert.deepEqual((await cacheNames(page)).sort(),
          [`orderup-build-${first}`, `orderup-build-${second}`].sort());
        const tap = await tapPoint(page, 'LevelNextStart');
        await page.mouse.click(tap.x, tap.y);
        await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
        await playOrder(page);
        await dumpWhen(page, 'the order paid', (dump) => dump.coins === 42.5);
        assert.equal(await marker(page), 'first', 'nothing changed under the level');
        assert.match(await controlled(page), /sw\.js$/);
        assert.ok(await page.evaluate(async () =>
          !!(await navigator.serviceWorker.getRegistration()).waiting), 'still waiting');
        await page.close();

        // The start after that is the new build's, from its page on, and the first cache is gone.
        ({ page } = await start(context, server.url + 'orderup.html'));
        assert.equal(await marker(page), 'second');
        await controlled(page);
        assert.deepEqual(await cacheNames(page), [`orderup-build-${second}`]);
        const dump = await page.evaluate(() => window.orderup.dump());
        assert.equal(dump.coins, 42.5, 'the progress carries over to the new build');
        // Served from the new build's cache: offline it starts the same.
        await context.setOffline(true);
        await page.reload();
        await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
          null, { timeout: 20000 });
        assert.equal(await marker(page), 'second');
      } finally {
        await context.close();
        await server.close();
        rmSync(join(folder, '..'), { recursive: true, force: true });
      }
    });

  test('a server half-way through a deployment is no new build: the old one plays on', async () => {
    const folder = join(mkdtempSync(join(tmpdir(), 'orderup-build-')), 'page');
    cpSync(pageDir, folder, { recursive: true });
    const server = await serve(folder);
    const context = await phoneContext(browser);
    try {
      const first = buildOf(folder);
      let { page } = await start(context, server.url + 'orderup.html');
      await controlled(page);
      await page.close();
      // The new worker is up, but one of the files it lists is still the old one.
      const content = join(folder, 'assets', 'content.json');
      const old = readFileSync(content);
      rebuild(folder, () => writeFileSync(content, Buffer.concat([old, Buffer.from('\n')])));
      writeFileSync(content, old);

      // How the new worker's install ends: 'installed', 'redundant' or 'no new worker'.
      const newWorker = (page) => page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const worker = registration.installing || registration.waiting;
        if (!worker) return 'no new worker';
        if (worker.state === 'installed' || worker.state === 'redundant') return worker.state;
        return new Promise((ok) => worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' || worker.state === 'redundant') ok(worker.state);
        }));
      });
      ({ page } = await start(context, server.url + 'orderup.html'));
      assert.equal(await newWorker(page), 'redundant', 'the new worker refused the mixed files');
      assert.deepEqual(await cacheNames(page), [`orderup-build-${first}`], 'nothing half kept');
      await page.close();
      // The next start tries the new build again, and refuses it again.
      ({ page } = await start(context, server.url + 'orderup.html'));
      assert.equal(await newWorker(page), 'redundant');
      assert.deepEqual(await cacheNames(page), [`orderup-build-${first}`]);
    } finally {
      await context.close();
      await server.close();
      rmSync(join(folder, '..'), { recursive: true, force: true });
    }
  });
});
