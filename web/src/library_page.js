// What the page answers in place of emscripten's own library (--js-library, read after it).
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas at its CSS size times this: the pixel ratio the quality level allows
  // (web/page/page.js), not always the screen's full one.
  emscripten_get_device_pixel_ratio: function () {
    if (typeof window.roadmerePixelRatio === 'function') return window.roadmerePixelRatio();
    return (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
  },
});
