// What the browser test and the web benchmarks share: the built site served on 127.0.0.1,
// Debian's Chromium driven by playwright-core (from the web cache that tools/setup-web.sh fills),
// a phone-sized page with touch, and the game's own hooks (Module.roadmere, web/src/pre.js).
import { createRequire } from 'node:module';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');

function webCache() {
  if (process.env.ROADMERE_WEB_CACHE) return process.env.ROADMERE_WEB_CACHE;
  const base = process.env.XDG_CACHE_HOME || join(homedir(), '.cache');
  return join(base, 'roadmere-web');
}

function playwright() {
  const modules = join(webCache(), 'node', 'node_modules');
  if (!existsSync(join(modules, 'playwright-core'))) {
    throw new Error(`playwright-core is not in ${modules}: run tools/setup-web.sh`);
  }
  return createRequire(join(modules, 'noop.js'))('playwright-core');
}

// A phone held sideways (the game is landscape; a 20:9 screen at a phone's pixel density), and
// the same phone upright.
export const kPhone = { width: 915, height: 412, deviceScaleFactor: 2.6 };
export const kPhoneUpright = { width: 412, height: 915 };

// The site (build/web/site unless $ROADMERE_WEB_SITE says otherwise), served and opened in
// headless Chromium. Software WebGL 2 (SwiftShader) stands for the phone's GPU; sound needs the
// player's gesture, as in a browser of a person.
export async function openBrowser() {
  const site = process.env.ROADMERE_WEB_SITE || join(repo, 'build', 'web', 'site');
  if (!existsSync(join(site, 'roadmere.wasm'))) throw new Error(`no web build in ${site}`);
  const { server, url } = await serve(site, 0);
  const { chromium } = playwright();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=user-gesture-required'],
  });
  return {
    url,
    site,
    browser,
    async phone(options = {}) {
      const context = await browser.newContext({
        viewport: { width: kPhone.width, height: kPhone.height },
        deviceScaleFactor: kPhone.deviceScaleFactor,
        isMobile: true,
        hasTouch: true,
        ...options,
      });
      const page = await context.newPage();
      watch(page);
      return { context, page };
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// Keeps PAGE's console lines in page.log, and makes page.failed reject at the page's first
// uncaught error (the game has stopped then: waiting for it is pointless).
export function watch(page) {
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.failed = new Promise((_, reject) => {
    page.on('pageerror', (e) => {
      page.log.push('page error: ' + e.message);
      reject(new Error('the page stopped with an error: ' + e.message));
    });
  });
  page.failed.catch(() => {});
  return page;
}

// Waits until the game runs SCENE and has drawn FRAMES frames of it.
export async function waitForScene(page, scene, { frames = 3, timeout = 60000 } = {}) {
  try {
    const shown = page.waitForFunction(
      ({ scene, frames }) => {
        const g = window.Module && Module.roadmere;
        if (!g || g.sceneName !== scene) return false;
        g.waitFrom = g.waitFrom || {};
        if (!(scene in g.waitFrom)) g.waitFrom[scene] = g.frames;
        return g.frames - g.waitFrom[scene] >= frames;
      },
      { scene, frames },
      { timeout, polling: 50 });
    await (page.failed ? Promise.race([shown, page.failed]) : shown);
  } catch (e) {
    const now = await page.evaluate(() => window.Module && Module.roadmere && Module.roadmere.sceneName).catch(() => '?');
    // Before the game runs, the page's loading line says how far it got.
    const status = await page.evaluate(() => document.getElementById('status').textContent).catch(() => '?');
    throw new Error(`scene '${scene}' did not show (the game is in '${now}'; the page says '${status}'): ${e.message}\n` +
                    page.log.slice(-15).join('\n'));
  }
  await page.evaluate(() => { delete Module.roadmere.waitFrom; });
}

// Frames drawn so far.
export function frames(page) { return page.evaluate(() => Module.roadmere.frames); }

// Waits for N more frames.
export async function nextFrames(page, n = 2) {
  const from = await frames(page);
  await page.waitForFunction((f) => Module.roadmere.frames >= f, from + n, { polling: 16 });
}

// Taps the middle of the shown widget at PATH with a finger.
export async function tap(page, path) {
  const r = await page.evaluate((p) => Module.roadmere.rect(p), path);
  if (!r) throw new Error(`nothing shown at '${path}' to tap (scene '${await scene(page)}')`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  await nextFrames(page, 2);
}

export function scene(page) { return page.evaluate(() => Module.roadmere.sceneName); }
export function text(page, path) { return page.evaluate((p) => Module.roadmere.text(p), path); }
export function storeFloat(page, key) { return page.evaluate((k) => Module.roadmere.getFloat(k), key); }
export function storeInt(page, key) { return page.evaluate((k) => Module.roadmere.getInt(k), key); }

// Waits until the store has written its changes and the data folder is in IndexedDB.
export async function saved(page) {
  await page.waitForFunction(() => !Module.roadmere.storeDirty(), null, { polling: 50, timeout: 10000 });
  await nextFrames(page, 2);
  const ok = await page.evaluate(() => Module.roadmere.saved());
  if (!ok) throw new Error('the data folder could not be written to IndexedDB');
}

// Statistics of a PNG as the browser decodes it: distinct colours (in steps of 8 per channel)
// and the spread of brightness. A blank or single-colour picture has one colour and no spread.
export async function pictureStats(page, png) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const d = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const colours = new Set();
    let sum = 0, sum2 = 0;
    const n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) {
      colours.add(((d[i] >> 3) << 10) | ((d[i + 1] >> 3) << 5) | (d[i + 2] >> 3));
      const y = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      sum += y;
      sum2 += y * y;
    }
    const mean = sum / n;
    return { width: bitmap.width, height: bitmap.height, colours: colours.size,
             spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)) };
  }, png.toString('base64'));
}

// The test's output folder for screenshots.
export function shots() {
  const out = process.env.ROADMERE_WEB_SHOTS || join(repo, 'build', 'web-test');
  mkdirSync(out, { recursive: true });
  return out;
}

// A screenshot of the game's canvas, saved as NAME.png in the test's output folder.
export async function screenshot(page, name) {
  const out = shots();
  const png = await page.locator('#canvas').screenshot();
  const file = join(out, name + '.png');
  writeFileSync(file, png);
  return { png, file };
}

// Waits until the loading screen has faded away.
export async function loadingGone(page) {
  await page.waitForFunction(() => {
    const l = document.getElementById('loading');
    return l.classList.contains('done') && getComputedStyle(l).opacity === '0';
  }, null, { polling: 50, timeout: 10000 });
}

// Fingers on the touch screen through the DevTools protocol, as a phone's browser reports them:
// each finger keeps its own id from touching down to lifting, so that two can hold two controls.
// (Chromium takes a touchStart's points as every finger down, and a touchEnd's as the fingers
// that lift.)
export class Fingers {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.down = new Map();  // id -> { x, y }
  }
  static async on(page) { return new Fingers(page, await page.context().newCDPSession(page)); }
  static point(id, p) { return { x: p.x, y: p.y, id, radiusX: 6, radiusY: 6, force: 1 }; }
  // Finger ID touches down at X, Y (CSS pixels), the others staying where they are.
  async press(id, x, y) {
    this.down.set(id, { x, y });
    const touchPoints = [...this.down].map(([i, p]) => Fingers.point(i, p));
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
  }
  // Finger ID touches down on the middle of the shown widget at PATH.
  async pressOn(id, path) {
    const r = await this.page.evaluate((p) => Module.roadmere.rect(p), path);
    if (!r) throw new Error(`nothing shown at '${path}' to touch`);
    await this.press(id, r.x + r.width / 2, r.y + r.height / 2);
  }
  // Finger ID lifts; the others stay down.
  async lift(id) {
    const p = this.down.get(id);
    if (!p) return;
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [Fingers.point(id, p)] });
  }
  async liftAll() {
    this.down.clear();
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}
