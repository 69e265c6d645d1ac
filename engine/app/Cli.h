#pragma once
// The `twinrun` command line: play, prefs, level inspect, level generate, level shots, demo.
#include <iosfwd>

namespace engine::app {

// Parses and runs one command. Results go to out, messages to err (the log goes to standard
// error). Returns the exit code: 0 done, 1 failed, 2 refused (bad usage, bad input script,
// something not available).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace engine::app
