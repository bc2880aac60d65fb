// The web build in headless Chromium at a phone's size, played by touch: the hub, the garage and
// a purchase that outlives a reload, typing into a text field, the store written when the page is
// hidden, the reminder, the layout in both orientations, and a driving scene. Screenshots go to
// build/web-test/. (web/test/phone.test.mjs has the drive by two thumbs and the phone's features.)
//   node --test web/test/          (after the web build; ctest runs it as web/browser)
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { join } from 'node:path';
import {
  kPhone, kPhoneUpright, loadingGone, nextFrames, openBrowser, pictureStats, saved, scene, screenshot, shots,
  storeFloat, storeInt, tap, text, waitForScene, watch,
} from './harness.mjs';

let web;
before(async () => { web = await openBrowser(); });
after(async () => { if (web) await web.close(); });

function assertNotBlank(stats, what) {
  assert.ok(stats.colours >= 16 && stats.spread >= 8,
            `${what} looks blank: ${stats.colours} colours, brightness spread ${stats.spread.toFixed(1)}`);
}

describe('the game on a phone, by touch', () => {
  it('shows the hub, opens the garage on a tap and keeps a purchase over a reload', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      await loadingGone(page);

      // The game fills the screen of a phone held sideways, 20:9 as it is.
      const box = await page.locator('#canvas').boundingBox();
      assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, kPhone.width, kPhone.height]);
      const hub = await screenshot(page, 'hub');
      assertNotBlank(await pictureStats(page, hub.png), 'the hub');

      // Sound starts with the first touch. (An automated page counts as touched already, so the
      // sound is held back here the way a browser holds it back before the player's gesture.)
      const audio = () => page.evaluate(() => Module.roadmere.audioContext() && Module.roadmere.audioContext().state);
      await page.evaluate(() => Module.roadmere.audioContext().suspend());
      assert.equal(await audio(), 'suspended');

      await page.evaluate(() => Module.roadmere.setFloat('Coins', 800));
      await tap(page, 'Canvas/GarageButton');
      await waitForScene(page, 'Garage');
      assert.equal(await audio(), 'running');

      assertNotBlank(await pictureStats(page, (await screenshot(page, 'garage')).png), 'the garage');

      // Browse to the Comet (on sale for 750) and buy it.
      assert.equal(await text(page, 'Canvas/CarName'), 'Sprinter');
      await tap(page, 'Canvas/RightButton');
      await tap(page, 'Canvas/RightButton');
      assert.equal(await text(page, 'Canvas/CarName'), 'Comet');
      await tap(page, 'Canvas/ItemLock/BuyButton');
      assert.match(await text(page, 'Canvas/BuyWarning/Question'), /Comet for 750/);
      await tap(page, 'Canvas/BuyWarning/ConfirmButton');
      assert.equal(await storeInt(page, 'Comet'), 1);
      assert.equal(await storeFloat(page, 'Coins'), 50);

      // The store's own flush reaches IndexedDB while the page stays open. A second tab of the
      // game, opened now, says the game runs in another tab and starts no game of its own, so
      // that the two cannot save over each other's progress.
      await saved(page);
      const other = watch(await context.newPage());
      await other.goto(web.url);
      await other.waitForFunction(() => document.body.innerText.includes('already running in another tab'),
                                  null, { timeout: 20000 });
      assert.equal(await other.evaluate(() => typeof Module === 'undefined' || !Module.roadmere), true,
                   'the second tab runs no game');
      await other.close();

      await page.reload();
      await waitForScene(page, 'Scene selection');
      assert.equal(await storeInt(page, 'Comet'), 1, 'the bought car is owned after the reload');
      assert.equal(await storeFloat(page, 'Coins'), 50, 'the coins spent stay spent after the reload');
      assert.equal(await text(page, 'Canvas/CoinsLabel'), 'Coins: 50');
    } finally {
      await context.close();
    }
  });

  it('brings up typing for a text field and passes on what the keyboard types', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      await tap(page, 'Canvas/GarageButton');
      await waitForScene(page, 'Garage');
      await tap(page, await page.evaluate(() => Module.roadmere.find('Customisation/Buttons/Plate')));
      const field = await page.evaluate(() => Module.roadmere.find('Sections/Plate/Field'));
      assert.ok(field, 'the plate section shows its text field');
      const before = await text(page, field);
      // The tap itself focuses the page's typing box: that is what brings up a phone's keyboard.
      await tap(page, field);
      assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'roadmere-typing');
      await page.keyboard.type('AB 12');
      await nextFrames(page, 2);
      assert.equal(await text(page, field), before + 'AB 12');
      await page.keyboard.press('Backspace');
      await nextFrames(page, 2);
      assert.equal(await text(page, field), before + 'AB 1', 'a backspace takes one letter');
      // A phone keyboard's suggestion replaces what the box holds as a whole.
      await page.evaluate(() => {
        const box = document.getElementById('roadmere-typing');
        box.value = box.value.slice(0, -1) + '7X';
        box.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
      });
      await nextFrames(page, 2);
      assert.equal(await text(page, field), before + 'AB 7X');
    } finally {
      await context.close();
    }
  });

  it('writes the store to IndexedDB when the page is hidden, with the reminder it schedules', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 0);
      // Set and hidden in one go: no frame runs in between, so only the pause's flush can have
      // written the value (the store's own flush comes a second after a change).
      // A hidden page draws no more frames, so the write to IndexedDB must begin right away.
      const hidden = await page.evaluate(() => {
        Module.roadmere.setFloat('dilDeger', 2);
        const writes = Module.roadmereWrites;
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        return { dirty: Module.roadmere.storeDirty(), writing: Module.roadmereWrites > writes };
      });
      assert.equal(hidden.dirty, false, 'the page going away flushes the store');
      assert.ok(hidden.writing, 'the page going away writes the data folder to IndexedDB');
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 1, 'going away schedules the reminder');
      assert.ok(await page.evaluate(() => Module.roadmere.saved()));
      assert.ok(page.log.some((l) => l.includes('APP: to the background')), 'the app was told it went away');

      await page.reload();
      await waitForScene(page, 'Scene selection');
      assert.equal(await storeFloat(page, 'dilDeger'), 2);
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 1, 'the reminder outlives the page');
    } finally {
      await context.close();
    }
  });

  it('shows the reminder from a page timer while away, and at the next visit after closing', async () => {
    const { context, page } = await web.phone();
    const visible = (shown) => page.evaluate((s) => {
      Object.defineProperty(document, 'hidden', { value: !s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, shown);
    const hide = () => visible(false);
    const notes = (p) => p.evaluate(() => [...document.querySelectorAll('.roadmere-note')].map((n) => n.textContent));
    try {
      // The browser's clock, so that twelve hours can pass in a moment.
      await context.clock.install({ time: new Date('2030-05-01T10:00:00') });
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      await hide();
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 1);
      await page.clock.fastForward('11:59:00');
      assert.deepEqual(await notes(page), [], 'not due yet');
      await page.clock.fastForward('00:02:00');
      await page.waitForFunction(() => document.querySelector('.roadmere-note'), null, { timeout: 5000 });
      assert.match((await notes(page))[0], /Roadmere/);
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 0);

      // Back, away again, and the page closed this time: the reminder waits for the next visit.
      await visible(true);
      await hide();
      assert.equal(await page.evaluate(() => Module.roadmere.pendingReminders()), 1);
      assert.ok(await page.evaluate(() => Module.roadmere.saved()));
      await page.close();
      await context.clock.setSystemTime(new Date('2030-05-02T23:00:00'));
      const next = watch(await context.newPage());
      await next.goto(web.url);
      await waitForScene(next, 'Scene selection');
      const shown = await notes(next);
      assert.equal(shown.length, 1, next.log.join('\n'));
      assert.match(shown[0], /Roadmere/);
    } finally {
      await context.close();
    }
  });

  it('asks to be turned when the phone is held upright, without shrinking the game to a strip', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      const turn = () => page.evaluate(() => !document.getElementById('turn').hidden);
      assert.equal(await turn(), false);
      await page.setViewportSize(kPhoneUpright);
      await nextFrames(page, 3);
      assert.equal(await turn(), true, 'upright, the page asks to turn the phone');
      const box = await page.locator('#canvas').boundingBox();
      assert.deepEqual([box.width, box.height], [kPhoneUpright.width, kPhoneUpright.height], 'the game is no strip');
      await page.screenshot({ path: join(shots(), 'hub-upright.png') });
      await page.setViewportSize({ width: kPhone.width, height: kPhone.height });
      await nextFrames(page, 3);
      assert.equal(await turn(), false);
      const hub = await screenshot(page, 'hub-turned-back');
      assertNotBlank(await pictureStats(page, hub.png), 'the hub turned back sideways');
      const garage = await page.evaluate(() => Module.roadmere.rect('Canvas/GarageButton'));
      assert.ok(garage && garage.x > 0 && garage.x + garage.width < kPhone.width, 'the hub is laid out sideways again');
    } finally {
      await context.close();
    }
  });

  it('draws a driving scene', async () => {
    const { context, page } = await web.phone();
    try {
      await page.goto(web.url);
      await waitForScene(page, 'Scene selection');
      await page.evaluate(() => Module.roadmere.loadScene('TrafikGunduz'));
      await waitForScene(page, 'TrafikGunduz', { frames: 30 });
      const shot = await screenshot(page, 'driving');
      assertNotBlank(await pictureStats(page, shot.png), 'the traffic scene');
      // The drive is heard, its engine still off: the car's tyres, the town's hum and the police
      // car's engine play through OpenAL (AL_PLAYING is 0x1012).
      const playing = await page.evaluate(
          () => Object.values(AL.currentCtx.sources).filter((s) => s.state === 0x1012).length);
      assert.ok(playing >= 3, `${playing} sounds playing in the drive`);
      assert.ok(!page.log.some((l) => l.startsWith('page error')), page.log.join('\n'));
      assert.equal(await scene(page), 'TrafikGunduz');
    } finally {
      await context.close();
    }
  });
});
