// What the browser tests share: a static server for the built page on the loopback
// address, Debian's Chromium driven by playwright-core, and a page with the game loaded.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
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
// ("/remote.json") to a handler (req, res) that answers it instead of a file; `log`
// collects every path asked for.
export async function serve(root = pageDir, routes = {}) {
  const log = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    log.push(url.pathname + url.search);
    const route = routes[url.pathname];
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

export function launch() {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('no chromium on PATH (bash scripts/setup.sh installs it)');
  return chromium.launch({
    executablePath,
    headless: true,
    // This machine's network is closed: Chromium's own background traffic only fails.
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
    ],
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
