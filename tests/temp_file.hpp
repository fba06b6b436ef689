// A file name in a fresh temporary directory, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cstdlib> // mkdtemp

// Creates the directory on construction but not the file, so contents() returns an empty string
// until something is written at path().
class temp_file {
public:
  temp_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvant-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a mutable buffer.
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "file.txt").string();
  }
  // With a copy, the first destructor to run would delete the directory under the other.
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  temp_file(temp_file&&) = delete;
  temp_file& operator=(temp_file&&) = delete;
  ~temp_file() { std::filesystem::remove_all(dir_); }

  [[nodiscard]] const char* path() const { return path_.c_str(); }

  [[nodiscard]] std::string contents() const {
    std::ifstream in{path_, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  }
  // Replaces earlier text; the temporary stream closes at the semicolon, so contents() sees the
  // result.
  void write(const std::string& text) const { std::ofstream{path_, std::ios::binary} << text; }

private:
  std::filesystem::path dir_;
  std::string path_;
};
