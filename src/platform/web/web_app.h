#pragma once
// The game in a web browser (the emscripten build only). The page runs the frames, one per
// animation frame, and the game lives with the page:
//   - the data folder is the page's IndexedDB: it is read before the game starts, and written
//     back after each store flush and each change to the pending reminders;
//   - the page going out of sight (another tab, the phone's home screen, the tab closing) is the
//     app's pause notification, and coming back the end of it, so the store flushes on hide;
//   - a due reminder is a browser notification where the player allows them, else a note shown
//     in the page (at the next visit when it fell due while the page was closed);
//   - a focused text field asks the page for its typing box, which brings up a phone's keyboard.
// The page's side is web/src/pre.js.
#include <string>

namespace rm {
class App;
}

namespace rm::platform::web {

// Hooks APP up to the page, starts it and hands its frames to the browser. Returns only when the
// game cannot start (1, with ERROR, which the page shows too); otherwise the page keeps the game
// running until it is closed.
int run(App& app, std::string& error);

}  // namespace rm::platform::web
