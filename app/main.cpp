// maplesweep: the program's entry. A stop signal (Ctrl-C, SIGTERM) asks the game to quit; the
// flag is read between frames.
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
  std::vector<std::string> args(argv + 1, argv + argc);
  return ms::app::RunMain(args, std::cout, std::cerr, [] { return g_stop != 0; });
}
