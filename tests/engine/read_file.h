// Reads a fixture whole, bytes as they are.
#ifndef C2E_TESTS_ENGINE_READ_FILE_H_
#define C2E_TESTS_ENGINE_READ_FILE_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace c2e {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace c2e

#endif  // C2E_TESTS_ENGINE_READ_FILE_H_
