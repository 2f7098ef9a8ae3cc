#pragma once
// A folder of its own for one benchmark's files: named after the process and a running number,
// so that two benchmark runs at once (two builds, two people) never write into the same
// folder, and removed with everything in it when it goes out of scope.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace ms::bench {

class TempFolder {
 public:
  explicit TempFolder(const std::string& what) {
    static std::atomic<unsigned> next{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ms_bench_" + what + "_" + std::to_string(getpid()) + "_" + std::to_string(next++));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ms::bench
