#pragma once
// The program: reads the command line, makes the world with the game in it, and runs the
// headless loop (with a script, to the frame limit, or until quit). Returns the exit status:
// 0 done, 1 a script expectation failed, 2 bad usage, unreadable input or a content fault.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ms::app {

// `args` are the arguments after the program name. `stopRequested` is polled between frames
// (main() passes the signal flag); when it answers true the run quits as if asked to.
int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::function<bool()> stopRequested = {});

}  // namespace ms::app
