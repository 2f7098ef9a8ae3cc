// maplesweep: the program's entry. A stop signal (Ctrl-C, SIGTERM, or SIGHUP when the terminal
// closes) asks the game to quit, which saves; the flag is read between frames. A file size
// limit (SIGXFSZ) is a failed write the game reports, not a reason to end.
#include <signal.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return ms::app::RunMain(args, std::cout, std::cerr, [] { return g_stop != 0; });
}
