#pragma once
// Running the main loop: in a window when there is a display, else headless.
#include "engine/app/Games.h"
#include "engine/app/PlayOptions.h"

#include <iosfwd>
#include <optional>

namespace engine::app {

// `twinrun play`: picks the game, then plays it; --input of a recording replays it headless with
// the game, level, seed, size, frames and store it names (where the command line doesn't). Returns the exit code: 0, 1
// when the run went wrong on the way, 2 when it was refused before it started. The final JSON line goes to out.
int Play(const PlayOptions& options, std::ostream& out, std::ostream& err);
// Plays `game` (nullptr: the boot scene alone) in a window, or headless when asked to or when
// no window can be opened (with a note on err).
int PlayGame(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err);

// Fixed 1/60 s frames without a display; --screenshot renders the last frame off-screen. The
// final report is also handed to finalReport when given.
int RunHeadless(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err,
                ReportJson* finalReport = nullptr);
// The SDL window; nothing when no window or GL context can be had (the caller goes headless).
std::optional<int> RunWindow(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err);

// The browser's canvas (Emscripten builds only): starts the run and returns at once; the page's
// animation frames drive it, and its final line goes to out and to the page.
int RunBrowser(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine::app
