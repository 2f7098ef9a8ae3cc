#pragma once
// One game per data folder: an advisory lock (flock) on <data-dir>/.lock, held for as long as
// the FolderLock lives and let go by the system when the process ends, however it ends. A
// second copy of the game on the same folder finds it taken and writes nothing there.
#include <string>

namespace ms::engine {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Result { Locked, Taken, Failed };
  // Takes the lock of `dir` (which must exist) without waiting. Taken: another process holds
  // it. Failed: it could not be made (`why` in a few words).
  Result Acquire(const std::string& dir, std::string& why);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace ms::engine
