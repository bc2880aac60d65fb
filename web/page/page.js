// The page around the game: lays the game out over the whole screen, downloads it with a loading
// bar (from the service worker's copy after the first visit), then starts it; full screen with
// the landscape orientation locked, from the button or the first tap of a drive. Everything the
// game itself needs from the page is in roadmere.js (web/src/pre.js).
'use strict';

(function () {
  const kAspect = 16 / 9;  // the game's reference screen is 1920 x 1080
  // Narrower than this (a tablet, a narrow desktop window), the interface would crowd: the page
  // then shows the game in the largest box of this shape.
  const kNarrowest = 16 / 10;
  // The most screen pixels per CSS pixel each quality level draws at on a phone (Very Low ..
  // Ultra). A phone's screen has 2.5 to 3.5, four to ten times the pixels of one per CSS pixel, and
  // each costs drawing time; the levels spend theirs on the 3D picture (its scale, shadows and
  // antialiasing) instead. A desktop's browser draws at least one pixel per CSS pixel.
  const kPixelRatio = [0.75, 0.75, 0.75, 1, 1, 1];
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const status = document.getElementById('status');
  const turn = document.getElementById('turn');
  const safe = document.getElementById('safe');
  const fullButton = document.getElementById('fullscreen');
  const touchScreen = 'ontouchstart' in window || navigator.maxTouchPoints > 0;
  let level = 0;  // before the game says, every scene loads at level 0

  function setStatus(text) { status.textContent = text; }
  function fail(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    setStatus(text);
  }

  // The drawing resolution: the screen's pixel ratio, at most what the quality level allows.
  function pixelRatio() {
    const device = window.devicePixelRatio || 1;
    const cap = kPixelRatio[Math.max(0, Math.min(kPixelRatio.length - 1, level))];
    return Math.min(device, touchScreen ? cap : Math.max(1, (cap * 4) / 3));
  }
  window.roadmerePixelRatio = pixelRatio;

  // A phone: a touch screen no wider than 600 CSS pixels on its shorter side (a tablet's is 740 or
  // more). The game draws each quality level there as much as a phone carries.
  function isPhone() { return touchScreen && Math.min(screen.width, screen.height) <= 600; }
  window.roadmereIsPhone = isPhone;

  // Upright on a touch screen the game asks to be turned; the canvas still fills the screen
  // behind the request, so that turning back shows the game as it was.
  function upright() { return touchScreen && window.innerHeight > window.innerWidth; }

  // The whole window when it is wide enough, else the largest box of the narrowest shape that
  // fits, centred. Runs before the game's own resize handling (registered later), so the game
  // reads the new size.
  function layout() {
    const vw = window.innerWidth;
    const vh = window.innerHeight;
    let w = vw, h = vh;
    if (!upright() && vw / vh < kNarrowest) h = Math.round(vw / (touchScreen ? kNarrowest : kAspect));
    w = Math.max(1, w);
    h = Math.max(1, h);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((vw - w) / 2) + 'px';
    canvas.style.top = Math.floor((vh - h) / 2) + 'px';
    const game = window.Module && Module.roadmere;
    // Turned upright during a drive: the drive waits in its pause panel.
    if (upright() && turn.hidden && game) game.pauseDrive();
    turn.hidden = !upright();
    placeFullscreenButton(w, h);
    // Once the game's own resize handling has sized the canvas for this layout.
    if (game) setTimeout(tellSafeArea, 0);
    return { w: w, h: h };
  }

  // The safe areas in the canvas's pixels, so that the interface keeps clear of a notch.
  function tellSafeArea() {
    const c = canvas.getBoundingClientRect();
    const s = safe.getBoundingClientRect();
    const k = canvas.width / Math.max(1, c.width);
    Module.roadmere.safeArea(Math.max(0, s.left - c.left) * k, Math.max(0, s.top - c.top) * k,
                             Math.max(0, c.right - s.right) * k, Math.max(0, c.bottom - s.bottom) * k);
  }

  // Top left, beside a drive's map (30 + 300 reference pixels in) and clear of the hub's coins,
  // as the game's interface scales on this screen.
  function placeFullscreenButton(w, h) {
    const scale = Math.sqrt((w / 1920) * (h / 1080));
    const c = canvas.getBoundingClientRect();
    const s = safe.getBoundingClientRect();
    fullButton.style.left = Math.round(Math.max(c.left, s.left) + 350 * scale) + 'px';
    fullButton.style.top = Math.round(Math.max(c.top, s.top) + 30 * scale) + 'px';
  }

  // Full screen, and the landscape orientation locked where the browser allows it (most phones'
  // browsers do in full screen only). Both need the player's gesture.
  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
  function goFullscreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    let done = Promise.resolve();
    if (request && !fullscreenElement()) {
      try {
        done = Promise.resolve(request.call(root, { navigationUI: 'hide' }));
      } catch (e) {
        done = Promise.reject(e);
      }
    }
    return done.then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      return undefined;
    }).catch(function () {
      // Not allowed here (a desktop, an installed app that is full screen already): play on.
    });
  }
  const canFullscreen = !!(document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen);
  function showFullscreenButton() { fullButton.hidden = !canFullscreen || !!fullscreenElement(); }
  fullButton.addEventListener('click', goFullscreen);
  document.addEventListener('fullscreenchange', showFullscreenButton);
  document.addEventListener('webkitfullscreenchange', showFullscreenButton);

  // The first tap of each drive goes full screen too, and asks for the phone's tilt where the
  // browser wants permission for it (a phone's browser asks only from a tap).
  let tappedScene = '';
  function firstTapOfDrive() {
    const g = Module.roadmere;
    if (!g || !g.inDrive() || tappedScene === g.sceneName) return;
    tappedScene = g.sceneName;
    if (touchScreen) goFullscreen();
    if (window.roadmereAskTilt) window.roadmereAskTilt();
  }
  canvas.addEventListener('touchend', firstTapOfDrive);

  const size = layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', function () { setTimeout(layout, 100); });
  // A long press would open the browser's menu over the game.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // An error that stops the game before its first frame would leave the loading screen up.
  window.addEventListener('error', function (e) {
    if (!loading.classList.contains('done')) fail('The game stopped: ' + (e.message || e.error));
  });

  // Installed and offline: the service worker keeps the game's files (web/src/sw.js).
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('roadmere: no offline copy: ' + e.message);
    });
  }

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
  // A reload of the game's own tab finds the lock still held for a moment by the page it replaces
  // (longer while a new service worker takes over), so a taken lock is asked for again for up to
  // ten seconds before the tab gives up.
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
    for (let attempt = 0; attempt < 50; ++attempt) {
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
    let files;
    try {
      const r = await fetch('files.json', { cache: 'no-cache' });
      files = (await r.json()).files;
    } catch (e) {
      fail('Could not load the game (files.json: ' + e.message + ').');
      return;
    }
    // Each file's name carries its content's hash, so a browser may keep it for good.
    const url = function (name) { return name + '?v=' + files[name].hash; };
    const total = files['roadmere.wasm'].size + files['roadmere.data'].size + files['roadmere.js'].size;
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
        download(url('roadmere.wasm'), function (n) { got.wasm = n; progress(); }),
        download(url('roadmere.data'), function (n) { got.data = n; progress(); }),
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
      onGameStarted: function () { tellSafeArea(); },
      onFirstFrame: function () {
        loading.classList.add('done');
        showFullscreenButton();
      },
      onGameFailed: function (why) { fail('The game could not start: ' + why); },
      onAbort: function (what) { fail('The game stopped: ' + what); },
      // A new quality level draws at its own pixel ratio: the game's resize handling reads it.
      onQuality: function (l) {
        if (l === level) return;
        level = l;
        window.dispatchEvent(new Event('resize'));
      },
    };
    // A script asked for while a new service worker takes over from the old one can fail once
    // (the old worker goes away under the request): it is asked for again before giving up.
    let tries = 0;
    const addScript = function () {
      const script = document.createElement('script');
      script.src = url('roadmere.js');
      script.onerror = function () {
        script.remove();
        if (++tries < 3) setTimeout(addScript, 300 * tries);
        else fail('Could not load the game (roadmere.js). Reload the page to try again.');
      };
      document.body.appendChild(script);
    };
    addScript();
  }
  start();
})();
