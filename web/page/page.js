// The page around the game: fits the game's 16:9 picture into the window (portrait and landscape),
// downloads the game with a loading bar, then starts it. Everything the game itself needs from
// the page is in roadmere.js (web/src/pre.js).
'use strict';

(function () {
  const kAspect = 16 / 9;  // the game's reference screen is 1920 x 1080
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const status = document.getElementById('status');
  const turn = document.getElementById('turn');

  function setStatus(text) { status.textContent = text; }
  function fail(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    setStatus(text);
  }

  // The largest 16:9 box that fits, centred; the game keeps its own layout inside it. Runs before
  // the game's own resize handling (registered later), so the game reads the new size.
  function layout() {
    const vw = window.innerWidth;
    const vh = window.innerHeight;
    const wide = vw / vh > kAspect;  // bars left and right, else above and below
    const w = Math.max(1, wide ? Math.round(vh * kAspect) : vw);
    const h = Math.max(1, wide ? vh : Math.round(vw / kAspect));
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((vw - w) / 2) + 'px';
    canvas.style.top = Math.floor((vh - h) / 2) + 'px';
    turn.hidden = !(vh > vw && 'ontouchstart' in window);
    return { w: w, h: h };
  }
  const size = layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', function () { setTimeout(layout, 100); });
  // A long press would open the browser's menu over the game.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // An error that stops the game before its first frame would leave the loading screen up.
  window.addEventListener('error', function (e) {
    if (!loading.classList.contains('done')) fail('The game stopped: ' + (e.message || e.error));
  });

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('This browser cannot show the game: it has no WebGL 2.');
    return;
  }

  function megabytes(n) { return (n / 1048576).toFixed(1); }

  // Downloads URL into an ArrayBuffer, telling PROGRESS how many bytes have arrived so far.
  async function download(url, progress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    if (!response.body || !response.body.getReader) {
      const whole = await response.arrayBuffer();
      progress(whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.byteLength;
      progress(got);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.byteLength;
    }
    return all.buffer;
  }

  function gameArguments() {
    const args = ['--width', String(size.w), '--height', String(size.h)];
    const query = new URLSearchParams(location.search);
    if (query.get('scene')) args.push('--scene', query.get('scene'));
    return args;
  }

  // One game per site, as one per data folder on the desktop: two tabs would each save their own
  // progress over the other's. The tab with the game holds a lock for as long as it is open (the
  // browser lets go of it when the tab closes or crashes); a later tab says so and goes no further.
  // A reload of the game's own tab finds the lock still held by the page it replaces for a moment,
  // so a taken lock is asked for again for a few seconds before the tab gives up.
  function tryClaim() {
    return new Promise(function (resolve) {
      navigator.locks.request('roadmere-game', { ifAvailable: true }, function (lock) {
        resolve(lock !== null);
        return lock ? new Promise(function () {}) : undefined;
      }).catch(function () { resolve(true); });
    });
  }

  async function claimTheGame() {
    if (!navigator.locks) return true;
    for (let attempt = 0; attempt < 15; ++attempt) {
      if (await tryClaim()) return true;
      await new Promise(function (r) { setTimeout(r, 200); });
    }
    return false;
  }

  async function start() {
    if (!(await claimTheGame())) {
      fail('Roadmere is already running in another tab of this site. Play on there, or close it and reload this page.');
      return;
    }
    let sizes;
    try {
      const r = await fetch('files.json', { cache: 'no-store' });
      sizes = await r.json();
    } catch (e) {
      fail('Could not load the game (files.json: ' + e.message + ').');
      return;
    }
    const total = sizes['roadmere.wasm'] + sizes['roadmere.data'] + sizes['roadmere.js'];
    const got = { wasm: 0, data: 0 };
    function progress() {
      const n = got.wasm + got.data;
      const pct = Math.min(100, Math.round((100 * n) / total));
      fill.style.width = pct + '%';
      loading.setAttribute('aria-valuenow', String(pct));
      setStatus('Loading ' + megabytes(n) + ' of ' + megabytes(total) + ' MB');
    }
    let wasm, data;
    try {
      [wasm, data] = await Promise.all([
        download('roadmere.wasm', function (n) { got.wasm = n; progress(); }),
        download('roadmere.data', function (n) { got.data = n; progress(); }),
      ]);
    } catch (e) {
      fail('Could not load the game (' + e.message + '). Reload the page to try again.');
      return;
    }
    fill.style.width = '100%';
    setStatus('Starting…');

    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      wasmBinary: wasm,
      getPreloadedPackage: function (name) { return name.endsWith('roadmere.data') ? data : null; },
      print: function (line) { console.log(line); },
      printErr: function (line) { console.warn(line); },
      onFirstFrame: function () { loading.classList.add('done'); },
      onGameFailed: function (why) { fail('The game could not start: ' + why); },
      onAbort: function (what) { fail('The game stopped: ' + what); },
    };
    const script = document.createElement('script');
    script.src = 'roadmere.js';
    script.onerror = function () { fail('Could not load the game (roadmere.js).'); };
    document.body.appendChild(script);
  }
  start();
})();
