/*
 * Opens or creates a .lock file in the folder and takes a non-blocking exclusive flock on its
 * descriptor. The open descriptor is the lock, so Acquire stores it in fd_ only on success, and a
 * second Acquire on a held lock returns at once.
 */
#include "engine/core/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/safe_file.h"

namespace ms::engine {

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

FolderLock::Result FolderLock::Acquire(const std::string& dir, std::string& why) {
  if (fd_ >= 0) return Result::Locked;
  const std::string path = dir + "/.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // a read-only folder
  if (fd < 0) {
    why = files::ErrorWords(errno);
    return Result::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::Taken;
    why = files::ErrorWords(err);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace ms::engine
