// The test program's temporary files (testing::TempDir(), std::filesystem::temp_directory_path()
// and the game processes it starts) go into a folder of the build it belongs to instead of
// straight into /tmp: the suites of two builds, or of two checkouts, running at once then never
// write the same file. A TEST_TMPDIR given by whoever runs the program is kept.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool kTempFolderChosen = [] {
  const char* given = std::getenv("TEST_TMPDIR");
  const std::string dir = given && *given ? given : MS_TEST_TMP;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ::setenv("TEST_TMPDIR", dir.c_str(), 1);
  ::setenv("TMPDIR", dir.c_str(), 1);
  return true;
}();

}  // namespace
