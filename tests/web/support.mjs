// What the browser tests share: a static server for the built page on the loopback
// address, Debian's Chromium driven by playwright-core, and a page with the game loaded.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '..', '..');
// The page as the web preset builds it; ORDERUP_WEB_PAGE names another.
export const pageDir = process.env.ORDERUP_WEB_PAGE || join(sourceDir, 'build', 'web', 'page');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1 (a port of the system's choosing). `routes` maps a path
// ("/remote.json", or "/telemetry/" for everything under it) to a handler (req, res, url)
// that answers it instead of a file; `log` collects every path asked for.
export async function serve(root = pageDir, routes = {}) {
  const log = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    log.push(url.pathname + url.search);
    const prefix = Object.keys(routes).find((p) => p.endsWith('/') && url.pathname.startsWith(p));
    const route = routes[url.pathname] || routes[prefix];
    if (route) return route(req, res, url);
    const file = normalize(join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('not found');
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    log,
    close: () => new Promise((ok) => {
      server.closeAllConnections();
      server.close(ok);
    }),
  };
}

// Debian's chromium from PATH (or CHROMIUM): the tests never download a browser.
// One page server and one Chromium for the tests of a describe block: made before its
// first test, closed after its last. Read `run.server` and `run.browser` inside the tests.
export function pageAndBrowser({ routes = {}, args = [] } = {}) {
  const run = {};
  before(async () => {
    run.server = await serve(pageDir, routes);
    run.browser = await launch(args);
  });
  after(async () => {
    await run.browser?.close();
    await run.server?.close();
  });
  return run;
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {
      encoding: 'utf8',
    }).trim();
  } catch {
    return '';
  }
}

// `args`: more of Chromium's switches.
function browserOptions(args) {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('no chromium on PATH (bash scripts/setup.sh tests installs it)');
  return {
    executablePath,
    headless: true,
    // This machine's network is closed: Chromium's own background traffic only fails.
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...args,
    ],
  };
}

export function launch(args = []) {
  return chromium.launch(browserOptions(args));
}

// A browser with a profile in `folder`, as a player's (the contexts of `launch` are
// incognito ones), as a phone-shaped context of its own; closing it closes the browser.
export function launchProfile(folder, args = []) {
  return chromium.launchPersistentContext(folder, {
    ...browserOptions(args),
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    hasTouch: true,
  });
}

// A phone-shaped page with touch, the game loaded and its first frame drawn. Every
// console line and page error is kept in `console` ({type, text}).
export async function openGame(context, url) {
  const page = await context.newPage();
  const console = [];
  page.on('console', (m) => console.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => console.push({ type: 'pageerror', text: String(e) }));
  await page.goto(url);
  await page.waitForFunction(() => window.orderup && window.orderup.firstFrameMs() !== undefined,
    null, { timeout: 20000 });
  return { page, console };
}

export function phoneContext(browser, extra = {}) {
  return browser.newContext({
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    hasTouch: true,
    ...extra,
  });
}

// The text of the first node whose path ends in `path` ("CoinPanel/CoinAmount") in the
// scene's tree, as the dump shows it; undefined when there is none.
export function labelText(dump, path) {
  const want = path.split('/');
  const visit = (node, trail) => {
    const here = [...trail, node.name];
    const tail = here.slice(-want.length);
    if (node.text !== undefined && tail.length === want.length && tail.every((n, i) => n === want[i]))
      return node.text;
    for (const child of node.children || []) {
      const found = visit(child, here);
      if (found !== undefined) return found;
    }
    return undefined;
  };
  for (const root of dump.tree) {
    const found = visit(root, []);
    if (found !== undefined) return found;
  }
  return undefined;
}

// Waits until `check(arg)`, run in the page, holds; otherwise fails naming `what`.
export async function waitForGame(page, what, check, arg = null, timeout = 10000) {
  try {
    await page.waitForFunction(check, arg, { timeout, polling: 50 });
  } catch (e) {
    const dump = await page.evaluate(() => window.orderup.dump()).catch(() => null);
    throw new Error(`${what}: not seen within ${timeout} ms (scene ${dump && dump.scene}, coins ${
      dump && dump.coins})`);
  }
}

// The centre of the node at `path` on the page, once it is there, takes taps and stands
// still (a panel sliding in moves its buttons for a while).
export async function tapPoint(page, path) {
  await waitForGame(page, `${path} takes a tap`, (p) => {
    const at = window.orderup.find(p);
    return at.found && (!at.button || at.interactable);
  }, path).catch(() => {});
  let at = await page.evaluate((p) => window.orderup.find(p), path);
  for (let tries = 0; at.found && tries < 100; ++tries) {
    const next = await page.evaluate((p) => new Promise((ok) => requestAnimationFrame(() =>
      requestAnimationFrame(() => ok(window.orderup.find(p))))), path);
    const still = next.found && ['x', 'y', 'width', 'height'].every((k) => Math.abs(next[k] - at[k]) < 0.5);
    at = next;
    if (still) break;
  }
  if (!at.found) throw new Error(`${path}: ${at.why}`);
  return { x: at.x + at.width / 2, y: at.y + at.height / 2 };
}

// Plays the order on the screen by clicking the ingredient it takes next, each when it
// takes a tap (the tutorial unlocks its buttons one at a time), `most` taps at most;
// returns the taps made.
export async function playOrder(page, most = Infinity) {
  let taps = 0;
  while (taps < most) {
    const next = await page.evaluate(() => window.orderup.accepted());
    if (next.length === 0) return taps;
    if (taps === 20) throw new Error('the order never ended (20 taps)');
    const { x, y } = await tapPoint(page, next[0]);
    await page.mouse.click(x, y);
    ++taps;
    // The tap lands at the next frame; the order then asks for another ingredient.
    await page.waitForFunction((before) => JSON.stringify(window.orderup.accepted()) !== before,
      JSON.stringify(next), { timeout: 5000, polling: 20 });
  }
  return taps;
}

// Console lines that are errors, and errors the page threw.
export function errorsIn(lines) {
  return lines.filter((l) => l.type === 'error' || l.type === 'pageerror');
}

// The mean colour [r, g, b] of the 5 x 5 pixels around each point of a PNG, decoded by
// the browser in a page of its own.
export async function coloursAt(context, png, points) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async ({ data, points }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return points.map(([x, y]) => {
        const d = ctx.getImageData(Math.round(x) - 2, Math.round(y) - 2, 5, 5).data;
        const sum = [0, 0, 0];
        for (let i = 0; i < d.length; i += 4) for (let c = 0; c < 3; ++c) sum[c] += d[i + c];
        return sum.map((v) => Math.round(v / 25));
      });
    }, { data: png.toString('base64'), points });
  } finally {
    await page.close();
  }
}

// Reads the game's dump until `check(dump)` holds, for at most `timeout` ms of the
// page's time; returns that dump, or fails naming `what`.
export async function dumpWhen(page, what, check, timeout = 10000) {
  const started = await page.evaluate(() => performance.now());
  for (;;) {
    const dump = await page.evaluate(() => window.orderup.dump());
    if (check(dump)) return dump;
    const now = await page.evaluate(() => performance.now());
    if (now - started > timeout)
      throw new Error(`${what}: not seen within ${timeout} ms (scene ${dump.scene}, coins ${dump.coins})`);
    await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => ok())));
  }
}
