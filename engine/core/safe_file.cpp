// Atomic, checked writes of the player's files; reading them back; stale temporaries.
#include "engine/core/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ms::engine::files {

namespace {

// One write call may take only part of the text: if 4 of 10 bytes are accepted, p moves on by 4
// and the next pass offers the other 6. Empty text succeeds without a call. On false, errno still
// holds the cause for WriteAtomic to read.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  // A bare name such as "save.json" has an empty parent, which could not be opened as a folder;
  // "." is the working folder.
  return dir.empty() ? "." : dir;
}

// Best effort: the renamed file is already in place by now, so a failure here is not reported.
void SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string ErrorWords(int err) {
  switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "disk full";
    case EFBIG: return "file too large for this disk";
    case EACCES:
    case EPERM: return "no permission to write";
    case EROFS: return "the disk is read-only";
    case EIO: return "disk error";
    case EISDIR: return "a folder is in the way";
    case ENOENT: return "the folder is gone";
    default: {
      std::string s = std::strerror(err);
      if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
      return s;
    }
  }
}

std::string ResolveLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 32; ++hops) {
    std::error_code ec;
    // This looks at the entry itself, not at what it points to. A missing name is no link either,
    // so a link to a file that does not exist yet resolves to that name, and a write creates it
    // there.
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    fs::path target = fs::read_symlink(at, ec);
    if (ec) return path;
    // For example, "/a/save.json" pointing to "../b/s.json" gives "/b/s.json".
    at = (target.is_absolute() ? target : fs::path(at).parent_path() / target).lexically_normal().string();
  }
  return path;
}

std::string TemporaryPrefix(const std::string& path) {
  return fs::path(path).filename().string() + ".tmp-";
}

bool WriteAtomic(const std::string& path, const std::string& text, std::string& why) {
  static std::atomic<unsigned> counter{0};
  const std::string target = ResolveLinks(path);
  const std::string dir = ParentOf(target);
  // A name no other write (of this run or of another copy of the game) can take.
  std::string tmp;
  int fd = -1;
  // An ended process with the same id may have left this name behind. O_EXCL refuses an existing
  // entry, so the next counter value is tried; an error other than EEXIST ends the loop at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = (fs::path(dir) / (TemporaryPrefix(target) + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1))))
              .string();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    why = ErrorWords(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Saved now because close and unlink may overwrite errno; it has meaning only when ok is false.
  int err = errno;
  // Some write errors surface only at close. An earlier failure keeps its own errno.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    why = ErrorWords(err);
    return false;
  }
  SyncFolder(dir);  // makes the rename itself durable
  return true;
}

bool ReadWhole(const std::string& path, std::string& text, std::string& why, int& err) {
  err = 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    why = err == EACCES ? "no permission to read it" : ErrorWords(err);
    return false;
  }
  struct stat st{};
  // Asking the open descriptor rather than the path ties the check and the reads to one file. st
  // starts zeroed, so a failed fstat reports EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a plain file";
    ::close(fd);
    return false;
  }
  std::string out;
  // Only a hint: the loop below reads until end of file, whatever size was reported.
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      why = ErrorWords(err);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Assigned only on success; after a failure the caller's text is as it was.
  text = std::move(out);
  return true;
}

bool WriteChecked(const std::string& path, const std::string& text, std::string& why) {
  if (!WriteAtomic(path, text, why)) return false;
  std::string back;
  int err = 0;
  // A false from here on comes after the rename, so the new file has already taken the old one's
  // place.
  if (!ReadWhole(ResolveLinks(path), back, why, err)) return false;
  if (back != text) {
    why = "what was written does not read back";
    return false;
  }
  return true;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string target = ResolveLinks(path);
  const fs::path dir = ParentOf(target);
  const std::string name = fs::path(target).filename().string();
  const std::string prefix = TemporaryPrefix(target);
  const std::string oldName = name + ".tmp";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // For "save.json" this keeps "save.json.tmp" and "save.json.tmp-412-0" as candidates and
    // passes over "save.json.bak".
    if (entry != oldName && entry.rfind(prefix, 0) != 0) continue;
    // Separate from ec, so one entry that cannot be examined or removed does not end the walk.
    std::error_code e2;
    const auto st = fs::symlink_status(it->path(), e2);
    if (e2) continue;
    if (fs::is_directory(st)) {
      if (fs::is_empty(it->path(), e2) && !e2) fs::remove(it->path(), e2);
    } else {
      fs::remove(it->path(), e2);
    }
  }
}

std::string FreeName(const std::string& base, const std::string& suffix) {
  std::error_code ec;
  std::string name = base + suffix;
  // Checking the entry itself makes a dangling link count as taken. With "save" and ".old" the
  // names tried are "save.old", "save-1.old", "save-2.old".
  for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n)
    name = base + "-" + std::to_string(n) + suffix;
  return name;
}

}  // namespace ms::engine::files
