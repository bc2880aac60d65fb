// The game's side of the page, built into roadmere.js ahead of emscripten's own code (--pre-js):
// the folders the game reads and writes, the data folder kept in the page's IndexedDB, and what
// ties the page to the game (visibility, sound, typing, reminders). The C++ side is
// src/platform/web/web_app.cpp; the page's own layout and loading bar are in web/page/.
'use strict';

Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  ENV.ROADMERE_DATA_DIR = '/data';
  ENV.ROADMERE_CONTENT = '/content';
  ENV.ROADMERE_FONT = '/fonts/DejaVuSans.ttf';
  // The data folder lives in memory while the game runs and in IndexedDB between visits: read it
  // back before the game opens its store.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('roadmere-data');
  FS.syncfs(true, function (e) {
    if (e) err('roadmere: the saved game could not be read from IndexedDB (' + e + '); starting afresh');
    keepLogShort('/data/roadmere.log');
    removeRunDependency('roadmere-data');
  });
});

// The log gains the lines of every visit; in the browser's storage only its last part is kept.
function keepLogShort(path) {
  const kMax = 256 * 1024;
  try {
    const data = FS.readFile(path);
    if (data.length <= kMax) return;
    const tail = data.subarray(data.length - kMax / 2);
    FS.writeFile(path, tail.subarray(tail.indexOf(10) + 1));
  } catch (e) {
    // No log yet.
  }
}

// Writes the data folder back to IndexedDB: one write at a time, and one more after it when the
// game asked again meanwhile, so the last change always gets written.
(function () {
  let busy = false;
  let again = false;
  let waiting = [];
  Module.roadmereWrites = 0;  // writes begun, for the page's test
  function write() {
    busy = true;
    Module.roadmereWrites++;
    FS.syncfs(false, function (e) {
      busy = false;
      if (e) err('roadmere: the game could not be saved to IndexedDB: ' + e);
      if (again) {
        again = false;
        write();
        return;
      }
      const done = waiting;
      waiting = [];
      done.forEach(function (resolve) { resolve(!e); });
    });
  }
  Module.roadmereSync = function () {
    if (busy) again = true;
    else write();
  };
  // Resolves once everything asked for so far is in IndexedDB (true) or failed (false).
  Module.roadmereSaved = function () {
    if (!busy) return Promise.resolve(true);
    return new Promise(function (resolve) { waiting.push(resolve); });
  };
})();

Module.roadmereFailed = function (why) {
  err('roadmere: cannot start: ' + why);
  if (Module.onGameFailed) Module.onGameFailed(why);
};

// Frames drawn, the scene's build index, and when each scene's first frame was drawn (ms since the
// page started loading), for the page, its test and its benchmark.
Module.roadmereFrame = function (frame, buildIndex) {
  const g = Module.roadmere;
  g.frames = frame;
  if (g.buildIndex !== buildIndex) {
    g.buildIndex = buildIndex;
    g.sceneName = UTF8ToString(Module._rm_web_scene(g.handle));
    if (!(g.sceneName in g.firstFrameMs)) g.firstFrameMs[g.sceneName] = performance.now();
    if (Module.onSceneShown) Module.onSceneShown(g.sceneName);
  }
  if (frame === 1 && Module.onFirstFrame) Module.onFirstFrame();
};

Module.roadmereStarted = function (handle) {
  const canvas = Module.canvas;
  const g = (Module.roadmere = {
    handle: handle,
    frames: 0,
    buildIndex: -1,
    sceneName: '',
    firstFrameMs: {},
    scene: function () { return UTF8ToString(Module._rm_web_scene(handle)); },
    getFloat: function (key) { return ccall('rm_web_get_float', 'number', ['number', 'string'], [handle, key]); },
    getInt: function (key) { return ccall('rm_web_get_int', 'number', ['number', 'string'], [handle, key]); },
    setFloat: function (key, v) { ccall('rm_web_set_float', null, ['number', 'string', 'number'], [handle, key, v]); },
    setInt: function (key, v) { ccall('rm_web_set_int', null, ['number', 'string', 'number'], [handle, key, v]); },
    loadScene: function (name) { ccall('rm_web_load_scene', null, ['number', 'string'], [handle, name]); },
    // Where a shown object's widget is on the page, in CSS pixels of the viewport; null if hidden.
    rect: function (path) {
      const out = Module._malloc(16);
      try {
        if (!ccall('rm_web_rect', 'number', ['number', 'string', 'number'], [handle, path, out])) return null;
        const f = HEAPF32.subarray(out >> 2, (out >> 2) + 4);
        const box = canvas.getBoundingClientRect();
        const sx = box.width / canvas.width;
        const sy = box.height / canvas.height;
        return { x: box.left + f[0] * sx, y: box.top + f[1] * sy, width: f[2] * sx, height: f[3] * sy };
      } finally {
        Module._free(out);
      }
    },
    text: function (path) {
      const p = ccall('rm_web_text', 'number', ['number', 'string'], [handle, path]);
      return p ? UTF8ToString(p) : null;
    },
    frameWorkMs: function () { return Module._rm_web_frame_work_ms(handle); },
    find: function (tail) { return UTF8ToString(ccall('rm_web_find', 'number', ['number', 'string'], [handle, tail])) || null; },
    storeDirty: function () { return !!Module._rm_web_store_dirty(handle); },
    pendingReminders: function () { return Module._rm_web_pending_reminders(handle); },
    pageHidden: function (hidden) { Module._rm_web_page_hidden(handle, hidden ? 1 : 0); },
    pauseDrive: function () { Module._rm_web_pause_drive(handle); },
    steer: function () { return Module._rm_web_steer(handle); },
    shownTexts: function () { return UTF8ToString(Module._rm_web_shown_texts(handle)).split('\n').filter(Boolean); },
    timeScale: function () { return Module._rm_web_time_scale(handle); },
    inDrive: function () { return !!Module._rm_web_in_drive(handle); },
    safeArea: function (l, t, r, b) { Module._rm_web_safe_area(handle, l, t, r, b); },
    saved: Module.roadmereSaved,
  });

  // Page visibility is the app's pause notification: the store flushes as the page goes away.
  document.addEventListener('visibilitychange', function () { g.pageHidden(document.hidden); });
  window.addEventListener('pagehide', function () { g.pageHidden(true); });
  window.addEventListener('pageshow', function () { g.pageHidden(document.hidden); });
  if (document.hidden) g.pageHidden(true);

  // Sound: browsers keep the audio context silent until the player touches, clicks or types.
  let heard = false;
  // The game's sound plays in OpenAL's audio context (in SDL's where it fell back on SDL's mixer).
  function audioContext() {
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx) return AL.currentCtx.audioCtx;
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  g.audioContext = audioContext;
  function unlock() {
    const ctx = audioContext();
    if (!ctx || document.hidden) return;
    if (ctx.state !== 'running') ctx.resume();
    heard = true;
  }
  ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, { capture: true });
  });
  document.addEventListener('visibilitychange', function () {
    const ctx = audioContext();
    if (!ctx) return;
    if (document.hidden) ctx.suspend();
    else if (heard) ctx.resume();
  });

  keepDrawingStateInThePage(canvas.getContext('webgl2'));
  setUpTyping(g, canvas, handle);
  setUpTilt(handle);
  if (Module.onGameStarted) Module.onGameStarted(g);
};

// The interface's painter saves and restores the scissor box and the blend state around its
// drawing every frame. A browser answers those questions by waiting for everything drawn so far
// to be finished, which stops the game preparing its next frame while the last is drawn (on a
// phone most of a frame's time). The page keeps them itself: asked once, then followed as set.
function keepDrawingStateInThePage(gl) {
  if (!gl) return;
  const kScissorBox = 0x0c10;
  const kBlend = { srcRgb: 0x80c9, dstRgb: 0x80c8, srcAlpha: 0x80cb, dstAlpha: 0x80ca, eqRgb: 0x8009, eqAlpha: 0x883d };
  const ask = gl.getParameter.bind(gl);
  const known = new Map();
  known.set(kScissorBox, Array.from(ask(kScissorBox)));
  for (const p of Object.values(kBlend)) known.set(p, ask(p));
  gl.getParameter = function (p) {
    if (!known.has(p)) return ask(p);
    const v = known.get(p);
    return p === kScissorBox ? new Int32Array(v) : v;
  };
  function wrap(name, after) {
    const call = gl[name].bind(gl);
    gl[name] = function () {
      call.apply(null, arguments);
      after.apply(null, arguments);
    };
  }
  wrap('scissor', function (x, y, w, h) { known.set(kScissorBox, [x | 0, y | 0, w | 0, h | 0]); });
  wrap('blendFunc', function (s, d) {
    known.set(kBlend.srcRgb, s); known.set(kBlend.srcAlpha, s);
    known.set(kBlend.dstRgb, d); known.set(kBlend.dstAlpha, d);
  });
  wrap('blendFuncSeparate', function (sr, dr, sa, da) {
    known.set(kBlend.srcRgb, sr); known.set(kBlend.dstRgb, dr);
    known.set(kBlend.srcAlpha, sa); known.set(kBlend.dstAlpha, da);
  });
  wrap('blendEquation', function (m) { known.set(kBlend.eqRgb, m); known.set(kBlend.eqAlpha, m); });
  wrap('blendEquationSeparate', function (r, a) { known.set(kBlend.eqRgb, r); known.set(kBlend.eqAlpha, a); });
}

// Tilt steering: the device's orientation, with the screen's own turn, for the game to turn into
// gravity in the screen's plane (engine/input/tilt.h). A browser without the sensor sends nothing,
// or an event without angles. Some phones' browsers want the player's permission, asked from a
// tap (the first of a drive, web/page/page.js).
function setUpTilt(handle) {
  function screenAngle() {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? (window.orientation + 360) % 360 : 0;
  }
  window.addEventListener('deviceorientation', function (e) {
    if (e.beta === null || e.gamma === null || e.beta === undefined) return;
    Module._rm_web_tilt(handle, 1, e.beta, e.gamma, screenAngle());
  });
  let asked = false;
  window.roadmereAskTilt = function () {
    const D = window.DeviceOrientationEvent;
    if (asked || !D || typeof D.requestPermission !== 'function') return;
    asked = true;
    D.requestPermission().catch(function () {});
  };
}

// Typing: a text field of the game that takes the focus focuses an invisible text box of the
// page, which is what brings up a phone's keyboard. What the box receives is passed on as typed
// text and backspaces (keys such as Enter and a physical Backspace reach the game the usual way).
function setUpTyping(g, canvas, handle) {
  const box = document.createElement('input');
  box.type = 'text';
  box.id = 'roadmere-typing';
  box.autocomplete = 'off';
  box.spellcheck = false;
  box.setAttribute('autocorrect', 'off');
  box.setAttribute('aria-label', 'Text for the game');
  // 16px keeps phones from zooming in on focus; the box is invisible and takes no touches.
  box.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
    'font-size:16px;pointer-events:none;';
  document.body.appendChild(box);
  let before = [];
  function reset() {
    box.value = '';
    before = [];
  }
  // SDL's own keypress handler would type the character a second time.
  box.addEventListener('keypress', function (e) { e.stopPropagation(); });
  // A keyboard's Backspace key reaches the game as a key (SDL stops it changing the box): the box
  // follows, so that it keeps holding what the field holds.
  box.addEventListener('keydown', function (e) {
    if (e.key === 'Backspace' && before.length) {
      before.pop();
      box.value = before.join('');
    }
  });
  // Whatever the keyboard did (a key, a word from suggestions, a correction), the difference
  // between the box's text before and after is what was typed.
  box.addEventListener('input', function () {
    const now = Array.from(box.value);
    let same = 0;
    while (same < before.length && same < now.length && before[same] === now[same]) same++;
    for (let i = same; i < before.length; i++) Module._rm_web_backspace(handle);
    const added = now.slice(same).join('');
    if (added) ccall('rm_web_type', null, ['number', 'string'], [handle, added]);
    before = now;
  });
  Module.roadmereWantText = function (on) {
    if (on) {
      if (document.activeElement !== box) {
        reset();
        box.focus({ preventScroll: true });
      }
    } else {
      box.blur();
      reset();
    }
  };
  // A press on a text field focuses the box within the touch itself: phones bring up their
  // keyboard only for a focus that comes from the player's gesture.
  function pressedAt(x, y) {
    const r = canvas.getBoundingClientRect();
    const px = ((x - r.left) * canvas.width) / r.width;
    const py = ((y - r.top) * canvas.height) / r.height;
    if (Module._rm_web_text_field_at(handle, px, py)) {
      reset();
      box.focus({ preventScroll: true });
    }
  }
  canvas.addEventListener('touchend', function (e) {
    const t = e.changedTouches[0];
    if (t) pressedAt(t.clientX, t.clientY);
  });
  canvas.addEventListener('mouseup', function (e) { pressedAt(e.clientX, e.clientY); });
}

// Reminders. A page timer stands for the phone's scheduler while the page is out of sight (its
// frames stop, its timers go on).
(function () {
  let timer = 0;
  Module.roadmereRemindAt = function (dueMs) {
    clearTimeout(timer);
    timer = 0;
    if (dueMs < 0) return;
    const wait = Math.min(Math.max(0, dueMs - Date.now()), 0x7fffffff);
    timer = setTimeout(function () {
      timer = 0;
      Module._rm_web_deliver_due(Module.roadmere.handle);
    }, wait);
  };
})();

// A due reminder: a notification of the browser's where the player has allowed them (through
// the service worker's registration where the page has one: phones' browsers show notifications
// no other way), else a note at the top of the page that stays until closed. The note offers to
// allow notifications only where they can be shown; a browser asks only after the player's click.
function roadmereWorker() {
  return navigator.serviceWorker && navigator.serviceWorker.controller ? navigator.serviceWorker : null;
}
function roadmereOnPhone() {
  if (navigator.userAgentData && typeof navigator.userAgentData.mobile === 'boolean') return navigator.userAgentData.mobile;
  return /Android|iPhone|iPad|Mobile/.test(navigator.userAgent);
}
Module.roadmereCanNotify = function () {
  return typeof Notification !== 'undefined' && (!!roadmereWorker() || !roadmereOnPhone());
};
Module.roadmereNotify = function (title, message) {
  if (Module.roadmereCanNotify() && Notification.permission === 'granted') {
    const worker = roadmereWorker();
    if (worker) {
      worker.ready.then(function (reg) {
        return reg.showNotification(title, { body: message, tag: 'roadmere-reminder', icon: 'icon.svg' });
      }).catch(function (e) { err('roadmere: the reminder could not be shown: ' + e); });
      return true;
    }
    try {
      new Notification(title, { body: message, tag: 'roadmere-reminder', icon: 'icon.svg' });
      return true;
    } catch (e) {
      // This browser shows notifications from a service worker only: the note it is.
    }
  }
  const note = document.createElement('div');
  note.className = 'roadmere-note';
  note.setAttribute('role', 'status');
  note.style.cssText = 'position:fixed;top:8px;left:50%;transform:translateX(-50%);z-index:10;max-width:90vw;' +
    'background:#1d2733;color:#fff;font:15px/1.35 sans-serif;padding:10px 14px;border-radius:8px;' +
    'box-shadow:0 2px 10px #0008;display:flex;gap:12px;align-items:center;';
  const text = document.createElement('div');
  const strong = document.createElement('strong');
  strong.textContent = title;
  text.appendChild(strong);
  text.appendChild(document.createElement('br'));
  text.appendChild(document.createTextNode(message));
  note.appendChild(text);
  function button(label, onClick) {
    const b = document.createElement('button');
    b.textContent = label;
    b.style.cssText = 'font:inherit;color:#fff;background:#2e7dd7;border:0;border-radius:6px;padding:6px 12px;' +
      'min-width:48px;min-height:48px;';
    b.addEventListener('click', onClick);
    note.appendChild(b);
  }
  if (Module.roadmereCanNotify() && Notification.permission === 'default') {
    button('Notify me', function () {
      Notification.requestPermission().finally(function () { note.remove(); });
    });
  }
  button('\u2715', function () { note.remove(); });
  document.body.appendChild(note);
  return false;
};

// A photo from the photo mode, saved in the game's memory: handed to the player as a download of a
// PNG, then taken out of memory again.
Module.roadmerePhoto = function (path) {
  try {
    const bytes = FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = path.split('/').pop() || 'roadmere.png';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    FS.unlink(path);
  } catch (e) {
    console.log('PHOTO: could not hand the photo over: ' + e.message);
  }
};
