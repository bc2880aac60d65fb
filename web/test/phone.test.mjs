// The game as a phone game in headless Chromium, a 20:9 phone held sideways (915 x 412 CSS px at
// 2.6): driven by two thumbs through the DevTools protocol's touch events (each finger its own
// pointer), the layout that fills the screen, the drawing resolution each quality level allows,
// full screen, the drive paused while the player is away or holds the phone upright, tilt
// steering from the page's device orientation, and the offline, installable site.
//   node --test web/test/phone.test.mjs      (after the web build; ctest runs it as web/browser)
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { execFileSync } from 'node:child_process';
import { serve } from '../serve.mjs';
import {
  Fingers, kPhone, kPhoneUpright, nextFrames, openBrowser, repo, screenshot, waitForScene, watch,
} from './harness.mjs';

let web;
before(async () => { web = await openBrowser(); });
after(async () => { if (web) await web.close(); });

const kDrive = 'PointGunduz';  // a drive whose engine runs from the start

// A phone with the game in a drive.
async function drive(options = {}) {
  const { context, page } = await web.phone(options);
  await page.goto(web.url);
  await waitForScene(page, 'Scene selection');
  await page.evaluate((n) => Module.roadmere.loadScene(n), kDrive);
  await waitForScene(page, kDrive, { frames: 10 });
  return { context, page, fingers: await Fingers.on(page) };
}

const speed = async (page) => parseFloat(await page.evaluate(() => Module.roadmere.text('Canvas/Hud/Dash/Speed')));
const steer = (page) => page.evaluate(() => Module.roadmere.steer());
const shown = (page, path) => page.evaluate((p) => !!Module.roadmere.rect(p), path);
const timeScale = (page) => page.evaluate(() => Module.roadmere.timeScale());
const hold = (page, ms) => page.waitForTimeout(ms);

describe('a drive by two thumbs', () => {
  it('turns while it gains speed with GAS held and "<" pressed, in either order', async () => {
    for (const order of [['Throttle', 'SteerLeft'], ['SteerLeft', 'Throttle']]) {
      const { context, page, fingers } = await drive();
      try {
        await fingers.pressOn(1, `Canvas/Hud/${order[0]}`);
        await nextFrames(page, 3);
        await fingers.pressOn(2, `Canvas/Hud/${order[1]}`);
        await hold(page, 800);
        const first = await speed(page);
        await hold(page, 800);
        assert.ok((await steer(page)) < -0.5, `${order.join(' then ')}: the car steers left (${await steer(page)})`);
        assert.ok(first > 0 && (await speed(page)) > first, `${order.join(' then ')}: the car gains speed (${first}, then ${await speed(page)} km/h)`);
        await fingers.liftAll();
      } finally {
        await context.close();
      }
    }
  });

  it('keeps the other finger\'s control when one finger lifts', async () => {
    const { context, page, fingers } = await drive();
    try {
      await fingers.pressOn(1, 'Canvas/Hud/Throttle');
      await fingers.pressOn(2, 'Canvas/Hud/SteerLeft');
      await hold(page, 600);
      await fingers.lift(2);
      await hold(page, 600);
      assert.ok(Math.abs(await steer(page)) < 0.05, 'the steering has come back once "<" is let go');
      const before = await speed(page);
      await hold(page, 600);
      assert.ok((await speed(page)) > before, 'GAS is still held by its finger');
      await fingers.pressOn(2, 'Canvas/Hud/SteerLeft');
      await hold(page, 400);
      await fingers.lift(1);
      // At speed the steering eases in gently and turns less far: still clearly to the left.
      await hold(page, 800);
      assert.ok((await steer(page)) < -0.25, `"<" is still held by its finger after GAS is let go (${await steer(page)})`);
      await fingers.liftAll();
    } finally {
      await context.close();
    }
  });

  it('opens the pause panel on a tap of the pause button while a pedal is held', async () => {
    const { context, page, fingers } = await drive();
    try {
      await fingers.pressOn(1, 'Canvas/Hud/Throttle');
      await hold(page, 300);
      await fingers.pressOn(2, 'Canvas/Hud/PauseButton');
      await nextFrames(page, 2);
      await fingers.lift(2);
      await nextFrames(page, 3);
      assert.ok(await shown(page, 'Canvas/PausePanel'), 'the pause panel is open');
      assert.equal(await timeScale(page), 0, 'the drive is frozen');
      await fingers.liftAll();
    } finally {
      await context.close();
    }
  });

  it('shows no key names in a drive on a touch screen', async () => {
    const { context, page } = await web.phone();
    try {
      // Free roam starts with the engine off: its hint and START button are up.
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      await page.evaluate(() => Module.roadmere.loadScene('SerbesGunduz'));
      await waitForScene(page, 'SerbesGunduz', { frames: 10 });
      assert.ok(await shown(page, 'Canvas/Hud/StartEngine'));
      const keyNames = async (when) => {
        const texts = await page.evaluate(() => Module.roadmere.shownTexts());
        const keyish = texts.filter((t) => /\bPress [A-Z0-9]\b|^[A-Z0-9]: |\b(Esc|Escape|Space|Enter|Shift|Ctrl)\b/.test(t));
        assert.deepEqual(keyish, [], `${when}, texts on the screen: ${texts.join(' | ')}`);
      };
      // Before any finger has touched it, the page already knows it is a touch screen.
      await keyNames('before the first touch');
      // The player's finger on the screen, as in every drive on a phone.
      const dash = await page.evaluate(() => Module.roadmere.rect('Canvas/Hud/Dash'));
      await page.touchscreen.tap(dash.x + dash.width / 2, dash.y + dash.height / 2);
      await nextFrames(page, 3);
      await keyNames('after a tap');
    } finally {
      await context.close();
    }
  });
});

describe('the page on a phone', () => {
  it('fills a 20:9 screen with the drive, the controls in its corners and large enough for a thumb', async () => {
    const { context, page } = await drive();
    try {
      const box = await page.locator('#canvas').boundingBox();
      assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, kPhone.width, kPhone.height], 'no black bars');
      const rect = (p) => page.evaluate((q) => Module.roadmere.rect(q), p);
      const W = kPhone.width, H = kPhone.height;
      const left = await rect('Canvas/Hud/SteerLeft');
      const gas = await rect('Canvas/Hud/Throttle');
      // A finger's width from the edges at most.
      assert.ok(left.x < 20 && left.y + left.height > H - 20, `the steering sits in the bottom left corner: ${JSON.stringify(left)}`);
      assert.ok(gas.x + gas.width > W - 20 && gas.y + gas.height > H - 20, `GAS sits in the bottom right corner: ${JSON.stringify(gas)}`);
      for (const p of ['SteerLeft', 'SteerRight', 'Throttle', 'Brake']) {
        const r = await rect('Canvas/Hud/' + p);
        assert.ok(r.width >= 80 && r.height >= 80, `${p} is ${r.width.toFixed(0)} x ${r.height.toFixed(0)} CSS px`);
      }
      for (const p of ['Handbrake', 'PauseButton', 'ViewButton']) {
        const r = await rect('Canvas/Hud/' + p);
        if (r) assert.ok(r.width >= 48 && r.height >= 48, `${p} is ${r.width.toFixed(0)} x ${r.height.toFixed(0)} CSS px`);
      }
      await screenshot(page, 'drive-20x9');
    } finally {
      await context.close();
    }
  });

  it('keeps the interface clear of a notch: the browser\'s safe areas', async () => {
    const { context, page } = await drive();
    try {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 44, leftMax: 44, right: 30, rightMax: 30 } });
      await page.evaluate(() => window.dispatchEvent(new Event('resize')));
      await nextFrames(page, 3);
      const box = await page.locator('#canvas').boundingBox();
      assert.deepEqual([box.x, box.width], [0, kPhone.width], 'the 3D view still fills the screen');
      const left = await page.evaluate(() => Module.roadmere.rect('Canvas/Hud/SteerLeft'));
      const gas = await page.evaluate(() => Module.roadmere.rect('Canvas/Hud/Throttle'));
      assert.ok(left.x >= 44 && left.x < 44 + 20, `the steering keeps right of the notch: ${left.x}`);
      assert.ok(gas.x + gas.width <= kPhone.width - 30 + 0.5, `GAS keeps left of the right edge's inset: ${gas.x + gas.width}`);
      const button = await page.locator('#fullscreen').boundingBox();
      assert.ok(button.x >= 44, 'so does the full screen button');
    } finally {
      await context.close();
    }
  });

  it('draws at the pixel ratio the quality level allows, not the screen\'s full one', async () => {
    const { context, page } = await drive();
    try {
      const px = () => page.evaluate(() => [canvas.width, canvas.height]);
      assert.deepEqual(await px(), [Math.round(0.75 * kPhone.width), Math.round(0.75 * kPhone.height)], 'level 0');
      const from = page.log.length;
      await page.evaluate((n) => { Module.roadmere.setInt('Quality', 5); Module.roadmere.loadScene(n); }, kDrive);
      await nextFrames(page, 10);
      assert.deepEqual(await px(), [kPhone.width, kPhone.height], 'level 5');
      // Ultra at its top is far too slow for a CPU renderer: the governor takes the 3D scene's
      // pixels down in steps of 1/16, on a phone below the desktop's floor (70%) if it must, never
      // below the phone's (40%).
      const deadline = Date.now() + 30000;
      const steps = () => page.log.slice(from).filter((l) => l.includes('RENDER: the governor draws the 3D scene at'));
      const percents = () => steps().map((l) => Number(/ (\d+)% /.exec(l)[1]));
      while (!percents().some((p) => p < 70) && Date.now() < deadline) await page.waitForTimeout(250);
      assert.ok(percents().some((p) => p < 70), steps().join('\n') || 'the governor did nothing');
      assert.ok(percents().every((p) => p >= 40), 'never below the floor: ' + steps().join(' | '));
    } finally {
      await context.close();
    }
  });

  it('goes full screen from its button and from the first tap of a drive', async () => {
    const full = (page) => page.evaluate(() => !!document.fullscreenElement);
    {
      const { context, page } = await web.phone();
      try {
        await page.goto(web.url);
        await waitForScene(page, 'Scene selection');
        await page.waitForFunction(() => !document.getElementById('fullscreen').hidden);
        await page.locator('#fullscreen').tap();
        await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 5000 });
        await page.waitForFunction(() => document.getElementById('fullscreen').hidden);
      } finally {
        await context.close();
      }
    }
    const { context, page } = await drive();
    try {
      assert.equal(await full(page), false);
      const r = await page.evaluate(() => Module.roadmere.rect('Canvas/Hud/Dash'));
      await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
      await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 5000 });
    } finally {
      await context.close();
    }
  });

  it('opens the pause panel, frozen, when the player leaves the page or turns the phone upright', async () => {
    const { context, page } = await drive();
    const visible = (v) => page.evaluate((s) => {
      Object.defineProperty(document, 'hidden', { value: !s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, v);
    try {
      await visible(false);
      await visible(true);
      await nextFrames(page, 3);
      assert.ok(await shown(page, 'Canvas/PausePanel'), 'back on the page, the drive waits in its pause panel');
      assert.equal(await timeScale(page), 0);
      // Leaving again does not undo the pause.
      await visible(false);
      await visible(true);
      await nextFrames(page, 3);
      assert.equal(await timeScale(page), 0);

      await page.evaluate((n) => Module.roadmere.loadScene(n), kDrive);
      await waitForScene(page, kDrive, { frames: 10 });
      assert.equal(await shown(page, 'Canvas/PausePanel'), false);
      await page.setViewportSize(kPhoneUpright);
      await nextFrames(page, 3);
      assert.ok(await shown(page, 'Canvas/PausePanel'), 'held upright, the drive waits in its pause panel');
      assert.equal(await timeScale(page), 0);
    } finally {
      await context.close();
    }
  });

  it('steers by tilt from the page\'s device orientation, calibrated to how the phone is held', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      const tilt = (beta) => page.evaluate((b) => {
        window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 0, beta: b, gamma: -90 }));
      }, beta);
      await tilt(90);
      await page.evaluate((n) => { Module.roadmere.setInt('TouchSteering', 2); Module.roadmere.loadScene(n); }, kDrive);
      await waitForScene(page, kDrive, { frames: 5 });
      await tilt(90);
      await nextFrames(page, 5);
      assert.ok(await shown(page, 'Canvas/Hud/SteerTilt'), 'the tilt display takes the steering buttons\' place');
      assert.equal(await shown(page, 'Canvas/Hud/SteerLeft'), false);
      assert.ok(Math.abs(await steer(page)) < 0.02, 'held as at the start: straight ahead');
      await tilt(75);
      await nextFrames(page, 5);
      const one = await steer(page);
      await tilt(105);
      await nextFrames(page, 5);
      const other = await steer(page);
      // 15° either way: (15 - 2) / (30 - 2) of full lock.
      assert.ok(Math.abs(Math.abs(one) - 0.46) < 0.05 && Math.abs(one + other) < 0.02, `steering ${one} and ${other}`);
    } finally {
      await context.close();
    }
  });
});

describe('installable and offline', () => {
  it('has a manifest with the game\'s icon, and starts from the service worker with the network off', async () => {
    const context = await web.browser.newContext({ viewport: { width: kPhone.width, height: kPhone.height },
                                                   deviceScaleFactor: kPhone.deviceScaleFactor, isMobile: true, hasTouch: true });
    try {
      const page = watch(await context.newPage());
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        return (await fetch(link.href)).json();
      });
      assert.equal(manifest.name, 'Roadmere');
      assert.equal(manifest.orientation, 'landscape');
      assert.ok(manifest.icons.some((i) => i.src === 'icon.svg'), JSON.stringify(manifest.icons));
      assert.match(readFileSync(join(web.site, 'icon.svg'), 'utf8'), /<svg/);
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller)
          await new Promise((ok) => navigator.serviceWorker.addEventListener('controllerchange', ok, { once: true }));
      });
      await context.setOffline(true);
      await page.reload();
      await waitForScene(page, 'Scene selection');
      assert.equal(await page.evaluate(() => navigator.onLine), false);
    } finally {
      await context.close();
    }
  });

  it('replaces the old build\'s files when a new build is served, keeping the one before for a page started on it', async () => {
    // A copy of the site, served on its own, then built anew with one page file changed.
    const dir = mkdtempSync(join(tmpdir(), 'roadmere-site-'));
    const site = join(dir, 'site');
    const pageDir = join(dir, 'page');
    cpSync(web.site, site, { recursive: true });
    cpSync(join(repo, 'web', 'page'), pageDir, { recursive: true });
    const { server, url } = await serve(site, 0);
    const context = await web.browser.newContext({ viewport: { width: kPhone.width, height: kPhone.height } });
    try {
      const page = watch(await context.newPage());
      const ours = () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        return (await caches.keys()).filter((k) => k.startsWith('roadmere-'));
      });
      const version = () => 'roadmere-' + JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).version;
      // A new build of the site, the worker told to look for it, and the page reloaded once the
      // new worker has taken over.
      const build = async (mark) => {
        for (const d of [site, pageDir]) appendFileSync(join(d, 'page.css'), `\n/* ${mark} */\n`);
        execFileSync('cmake', ['-DSITE=' + site, '-DPAGE=' + pageDir, '-DSW=' + join(repo, 'web', 'src', 'sw.js'),
                               '-DICON=' + join(repo, 'packaging', 'roadmere.svg'), '-P', join(repo, 'web', 'list_files.cmake')]);
        await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
        await page.waitForFunction(async (v) => {
          const reg = await navigator.serviceWorker.getRegistration();
          return reg && reg.active && reg.active.state === 'activated' && !reg.installing && !reg.waiting &&
                 (await caches.keys()).includes(v);
        }, version(), { timeout: 20000, polling: 200 });
        // The worker that has just taken over may still be claiming its pages: a reload or two
        // later the page is its.
        let text = '';
        for (let attempt = 0; attempt < 5 && !text.includes(mark); ++attempt) {
          await page.reload();
          await waitForScene(page, 'Scene selection');
          text = await page.evaluate(async () => (await fetch('page.css')).text());
        }
        return text;
      };
      await page.goto(url);
      await waitForScene(page, 'Scene selection');
      const first = await ours();
      assert.deepEqual(first, [version()]);
      assert.match(await build('the second build'), /the second build/, 'the page gets the new build\'s files');
      const second = version();
      assert.deepEqual(await ours(), [first[0], second], 'the build before stays for a page that started on it');
    } finally {
      await context.close();
      server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('downloads nothing unchanged on a revisit: versioned names kept for good, the rest revalidated', async () => {
    const files = JSON.parse(readFileSync(join(web.site, 'files.json'), 'utf8')).files;
    const wasm = await fetch(`${web.url}roadmere.wasm?v=${files['roadmere.wasm'].hash}`, { method: 'HEAD' });
    assert.match(wasm.headers.get('cache-control'), /immutable/);
    for (const name of ['', 'page.js', 'files.json', 'sw.js']) {
      const first = await fetch(web.url + name);
      await first.arrayBuffer();
      const tag = first.headers.get('etag');
      assert.ok(tag, name);
      const again = await fetch(web.url + name, { headers: { 'If-None-Match': tag } });
      assert.equal(again.status, 304, `${name || 'index.html'} comes back as not modified`);
    }
    // The page asks for the game by its versioned names.
    const { context, page } = await web.phone({ serviceWorkers: 'block' });
    try {
      const asked = [];
      page.on('request', (r) => asked.push(new URL(r.url()).pathname + new URL(r.url()).search));
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      for (const name of ['roadmere.js', 'roadmere.wasm', 'roadmere.data'])
        assert.ok(asked.includes(`/${name}?v=${files[name].hash}`), `${name}: ${asked.join(' ')}`);
    } finally {
      await context.close();
    }
  });
});
