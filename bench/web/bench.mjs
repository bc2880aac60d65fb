// Benchmarks of the web build, in headless Chromium on this machine:
//   - download size: what the page fetches before the game starts, raw, gzip (as web/serve.mjs
//     sends it) and brotli;
//   - time from opening the page to the first drawn frame of the hub, on a first visit (empty
//     cache and IndexedDB), served from 127.0.0.1;
//   - frames per second on a phone's screen (915 x 412 CSS pixels at a pixel ratio of 2.6) at
//     quality levels 0, 2 and 5 in driving scenes, with the frame-rate governor at work as in play
//     (after a few seconds to settle), the canvas's pixels the level draws at and the time the
//     game's own frame takes, and the share of the canvas the governor draws the 3D scene at.
// SwiftShader draws on the CPU, so the frame rates say more about the game's CPU cost than about
// a phone's GPU.
//   node bench/web/bench.mjs [--runs N] [--seconds S] [--settle S] [--levels 0,2,5] [--scenes A,B,...]
// (--scenes all: every driving scene.) After the web build (./web.sh or cmake --build --preset
// web); the site is build/web/site unless $ROADMERE_WEB_SITE says otherwise.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { kPhone, nextFrames, openBrowser, waitForScene } from '../../web/test/harness.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}
const runs = Number(option('--runs', 5));
const seconds = Number(option('--seconds', 5));
const settle = Number(option('--settle', 6));
const levels = option('--levels', '0,2,5').split(',').map(Number);
const kDriving = ['PointGunduz', 'PointGece', 'Polis', 'SerbesGunduz', 'SerbesGece', 'SerbesGunduzKar',
                  'SerbesGunduzYagmur', 'TrafikGunduz', 'TrafikGece', 'TrafikGunduzKar', 'TrafikGunduzYagmur', 'Drif'];
// The heaviest driving scenes on this machine: the night town and the night traffic.
const wanted = option('--scenes', 'SerbesGece,TrafikGece');
const scenes = wanted === 'all' ? kDriving : wanted.split(',');

const kb = (n) => (n / 1024).toFixed(0).padStart(7) + ' KiB';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const web = await openBrowser();
try {
  // Download size.
  console.log('download (what the page fetches before the game starts)');
  console.log('  file                      raw       gzip-6     brotli-11');
  const total = { raw: 0, gzip: 0, brotli: 0 };
  for (const name of ['index.html', 'page.css', 'page.js', 'manifest.webmanifest', 'icon.svg', 'sw.js', 'files.json', 'roadmere.js', 'roadmere.wasm', 'roadmere.data']) {
    const bytes = readFileSync(join(web.site, name));
    const gz = gzipSync(bytes, { level: 6 }).length;
    const br = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    total.raw += bytes.length;
    total.gzip += gz;
    total.brotli += br;
    console.log(`  ${name.padEnd(20)} ${kb(bytes.length)} ${kb(gz)} ${kb(br)}`);
  }
  console.log(`  ${'total'.padEnd(20)} ${kb(total.raw)} ${kb(total.gzip)} ${kb(total.brotli)}`);

  // Time to the first hub frame, first visit each time.
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { context, page } = await web.phone();
    await page.goto(web.url);
    await waitForScene(page, 'Scene selection', { frames: 1 });
    times.push(await page.evaluate(() => Module.roadmere.firstFrameMs['Scene selection']));
    await context.close();
  }
  console.log(`\nfirst hub frame after opening the page: median ${median(times).toFixed(0)} ms ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')} ms over ${runs} first visits)`);

  // Frames per second in the driving scenes, level by level.
  console.log(`\nframes per second at ${kPhone.width} x ${kPhone.height} CSS px, pixel ratio ${kPhone.deviceScaleFactor}, ` +
              `${seconds} s a scene after ${settle} s to settle`);
  console.log('  level  scene                 fps   game frame   canvas      3D scene');
  const results = [];
  const { context, page } = await web.phone();
  await page.goto(web.url);
  await waitForScene(page, 'Scene selection');
  for (const level of levels) {
    for (const name of scenes) {
      // A scene load applies the stored level, as the options screen's choice does in play.
      await page.evaluate((l) => Module.roadmere.setInt('Quality', l), level);
      const from = page.log.length;
      await page.evaluate((n) => Module.roadmere.loadScene(n), name);
      await waitForScene(page, name, { frames: 10 });
      await page.waitForTimeout(settle * 1000);
      await nextFrames(page, 1);
      const sample = () => page.evaluate(() => ({ f: Module.roadmere.frames, t: performance.now(), w: Module.roadmere.frameWorkMs(),
                                                   px: canvas.width + ' x ' + canvas.height }));
      const a = await sample();
      await page.waitForTimeout(seconds * 1000);
      const b = await sample();
      const n = b.f - a.f;
      // Where the governor left the 3D scene's scale: its last step since the load ("as before":
      // a scene of the same level keeps the scale the scene before it was left at).
      const steps = page.log.slice(from).map((l) => /governor draws the 3D scene at (\d+)%/.exec(l)).filter(Boolean);
      const scale = steps.length ? `${steps[steps.length - 1][1]}%` : 'as before';
      const r = { level, name, fps: (1000 * n) / (b.t - a.t), frameMs: (b.w - a.w) / Math.max(1, n), px: b.px };
      results.push(r);
      console.log(`  ${String(level).padStart(5)}  ${name.padEnd(20)} ${r.fps.toFixed(1).padStart(5)}   ${r.frameMs.toFixed(1).padStart(7)} ms   ${r.px.padEnd(10)}  ${scale}`);
    }
  }
  await context.close();
  for (const level of levels) {
    const at = results.filter((r) => r.level === level);
    const slowest = at.reduce((w, r) => (r.fps < w.fps ? r : w), at[0]);
    if (slowest) console.log(`level ${level}: slowest ${slowest.name}, ${slowest.fps.toFixed(1)} fps`);
  }
} finally {
  await web.close();
}
