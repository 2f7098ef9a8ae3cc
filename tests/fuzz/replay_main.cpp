// Runs a fuzz target over the files of its corpus folders, without libFuzzer: the short replay
// in `make test` (a crash found once is kept in the corpus and replayed here for good).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[i])) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      const std::string d = s.str();
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(d.data()), d.size());
      ++files;
    }
  }
  std::cout << argv[0] << ": " << files << " inputs replayed" << std::endl;
  return files > 0 ? 0 : 1;
}
