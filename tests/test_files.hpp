// Temporary files for the tests of the text layer, and what a write puts in one.
#pragma once

#include <korvant/text_io.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cstdlib> // mkdtemp

// A file name in a fresh temporary directory, removed with everything in it.
class temp_file {
public:
  temp_file() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvant-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = (dir_ / "file.txt").string();
  }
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
  void write(const std::string& text) const { std::ofstream{path_, std::ios::binary} << text; }

private:
  std::filesystem::path dir_;
  std::string path_;
};

// Calls write with a text file open for writing on a fresh file, and returns
// what reached the file.
template <typename Write>
std::string written(Write write) {
  const temp_file file;
  korvant::file_type out;
  out.open(korvant::file_mode::out_file, file.path());
  write(out);
  out.close();
  return file.contents();
}
