#pragma once
// The game as a separate process, as a player's machine runs it: started with arguments, its
// standard error kept in a file, sent signals, waited for.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gameproc {

namespace fs = std::filesystem;

class Game {
 public:
  // Starts MS_GAME_EXE with `args`; standard output and error go to `errFile`.
  Game(const std::vector<std::string>& args, const fs::path& errFile) {
    std::vector<std::string> all = {MS_GAME_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, MS_GAME_EXE, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Game() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int sig) const { ::kill(pid_, sig); }
  // Freezes the game (SIGSTOP) and returns once it has stopped: it writes nothing more until
  // Resume(), and keeps every file and lock it holds. False if it ended instead.
  bool Freeze() {
    if (done_ || ::kill(pid_, SIGSTOP) != 0) return false;
    int st = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &st, WUNTRACED)) < 0 && errno == EINTR) {
    }
    if (r != pid_) return false;
    if (WIFSTOPPED(st)) return true;
    done_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
  }
  void Resume() const { ::kill(pid_, SIGCONT); }
  // The exit status, or 128 + the signal that ended it.
  int Wait() {
    if (done_) return status_;
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    done_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
  }
  // True when the process has ended (reaped) within `seconds`.
  bool EndsWithin(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int st = 0;
      const pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        done_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = -1;
};

// Waits until `p` exists (the game made it), at most `seconds`.
inline bool WaitForFile(const fs::path& p, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    if (fs::exists(p, ec)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace gameproc
