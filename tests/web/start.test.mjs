// The page's start: the bundled font, cut to the game's characters at build time, still
// draws every text the game shows (the content's, and every label met on the start
// screen, in the shop, through a level and on its card); the pictures the start screen
// does not draw are made after the first frame (those it draws while the code compiles),
// and every screen is shown with its own.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  dumpWhen, errorsIn, openGame, pageAndBrowser, pageDir, phoneContext, playOrder, sourceDir,
  tapPoint, waitForGame,
} from './support.mjs';

// The characters a TrueType font maps (its cmap's Unicode subtables, formats 4 and 12).
function mappedCharacters(file) {
  const font = readFileSync(file);
  const tables = font.readUInt16BE(4);
  let cmap = -1;
  for (let i = 0; i < tables; ++i) {
    const at = 12 + 16 * i;
    if (font.toString('latin1', at, at + 4) === 'cmap') cmap = font.readUInt32BE(at + 8);
  }
  assert.ok(cmap >= 0, `${file} has no cmap table`);
  const codes = new Set();
  const subtables = font.readUInt16BE(cmap + 2);
  for (let i = 0; i < subtables; ++i) {
    const at = cmap + font.readUInt32BE(cmap + 4 + 8 * i + 4);
    const format = font.readUInt16BE(at);
    if (format === 4) {
      const segments = font.readUInt16BE(at + 6) / 2;
      const ends = at + 14, starts = ends + 2 * segments + 2;
      const deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
      for (let s = 0; s < segments; ++s) {
        const end = font.readUInt16BE(ends + 2 * s), start = font.readUInt16BE(starts + 2 * s);
        const delta = font.readInt16BE(deltas + 2 * s), offset = font.readUInt16BE(offsets + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; ++c) {
          let glyph;
          if (offset === 0) {
            glyph = (c + delta) & 0xffff;
          } else {
            glyph = font.readUInt16BE(offsets + 2 * s + offset + 2 * (c - start));
            if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
          }
          if (glyph !== 0) codes.add(c);
        }
      }
    } else if (format === 12) {
      const groups = font.readUInt32BE(at + 12);
      for (let g = 0; g < groups; ++g) {
        const start = font.readUInt32BE(at + 16 + 12 * g), end = font.readUInt32BE(at + 20 + 12 * g);
        const glyph = font.readUInt32BE(at + 24 + 12 * g);
        for (let c = start; c <= end; ++c) if (glyph + (c - start) !== 0) codes.add(c);
      }
    }
  }
  return codes;
}

const faces = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'].map((name) => ({
  name, codes: mappedCharacters(join(pageDir, 'fonts', name)),
}));

// The characters of `texts` either face lacks, as "FACE lacks 'c' (U+XXXX) in TEXT".
function lacking(texts) {
  const missing = [];
  for (const text of texts) {
    for (const ch of text) {
      if (/\s/.test(ch)) continue;
      for (const face of faces) {
        if (!face.codes.has(ch.codePointAt(0)))
          missing.push(`${face.name} lacks '${ch}' (U+${ch.codePointAt(0).toString(16).toUpperCase()
            .padStart(4, '0')}) in "${text}"`);
      }
    }
  }
  return [...new Set(missing)];
}

function strings(value, out = []) {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => strings(v, out));
  else if (value && typeof value === 'object') Object.values(value).forEach((v) => strings(v, out));
  return out;
}

// Every text of the scene's tree.
function texts(dump, out = new Set()) {
  const visit = (node) => {
    if (typeof node.text === 'string' && node.text !== '') out.add(node.text);
    for (const child of node.children || []) visit(child);
  };
  for (const root of dump.tree) visit(root);
  return out;
}

describe('the page\'s start', () => {
  const run = pageAndBrowser();

  test('the bundled font is cut to a few characters and holds every text of the content', () => {
    for (const face of faces) {
      assert.ok(face.codes.size < 400, `${face.name} maps ${face.codes.size} characters: not cut`);
      for (let c = 0x20; c < 0x7f; ++c)
        assert.ok(face.codes.has(c), `${face.name} lacks printable ASCII ${String.fromCharCode(c)}`);
    }
    const content = JSON.parse(readFileSync(join(sourceDir, 'assets', 'content.json'), 'utf8'));
    assert.deepEqual(lacking(strings(content)), []);
  });

  test('every text shown on the start screen, in the shop, through a level and on its card '
    + 'is in the font', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    const seen = new Set();
    const look = async () => texts(await page.evaluate(() => window.orderup.dump()), seen);
    await look();

    // The panels of the start screen: the shops and the settings, each closed again.
    const tap = async (button) => {
      const at = await tapPoint(page, button);
      await page.mouse.click(at.x, at.y);
      await page.waitForTimeout(700);
      await look();
    };
    const close = async () => {
      await page.keyboard.press('Escape');
      await page.waitForTimeout(700);
      await look();
    };
    await tap('ShowShopPanelNew');
    await tap('ShowGetMorePanel');
    await tap('HideGetMorePanel');
    await close();
    await tap('ShowSettingsPanel');
    await close();

    const start = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(start.x, start.y);
    await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
    await look();
    while (true) {
      const next = await page.evaluate(() => window.orderup.accepted());
      if (next.length === 0) break;
      await playOrder(page, 1);
      await look();
    }
    const card = await dumpWhen(page, 'the result card', (dump) => dump.levelOver);
    texts(card, seen);
    await page.waitForTimeout(1500);
    await look();

    assert.ok(seen.size > 10, `only ${seen.size} texts seen: ${[...seen].join(' | ')}`);
    assert.deepEqual(lacking(seen), []);
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });

  test('the start screen makes only its own pictures before its first frame, the rest after, '
    + 'and no screen is shown without its pictures', async () => {
    const context = await phoneContext(run.browser);
    const { page, console } = await openGame(context, run.server.url + 'orderup.html');
    await waitForGame(page, 'every picture ready', () => {
      const p = window.orderup.pictures();
      return p.ready === p.fetched;
    });
    const first = await page.evaluate(() => window.orderup.pictures());
    assert.ok(first.fetched > 40, `${first.fetched} pictures fetched`);
    assert.ok(first.madeAtFirstFrame > 0 && first.madeAtFirstFrame < first.fetched / 2,
      `the first frame made ${first.madeAtFirstFrame} of ${first.fetched} pictures`);
    // Those the page made while its code compiled are the ones the start screen draws.
    const listed = readFileSync(join(sourceDir, 'app', 'web', 'start-pictures.txt'), 'utf8')
      .split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
    assert.deepEqual([...first.firstFrame].sort(), [...listed].sort(),
      'app/web/start-pictures.txt lists what the start screen draws');
    assert.equal(first.early, listed.length);

    const start = await tapPoint(page, 'LevelNextStart');
    await page.mouse.click(start.x, start.y);
    await waitForGame(page, 'the first level', () => window.orderup.dump().scene === 1);
    await playOrder(page);
    await dumpWhen(page, 'the result card', (dump) => dump.levelOver);
    const later = await page.evaluate(() => window.orderup.pictures());
    assert.equal(later.made, later.fetched, 'no picture made twice');
    assert.equal(later.shownLacking, 0, 'no frame shown without its pictures');
    assert.deepEqual(errorsIn(console), []);
    await context.close();
  });
});
