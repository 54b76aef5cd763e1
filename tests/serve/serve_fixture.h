/*
 * Header-only helpers, marked inline so that several test files can include them. The line
 * builders paste their arguments into JSON text without escaping them and return it without a
 * newline. The caller adds the newline, which lets a test send an unfinished last line on purpose.
 */
#pragma once
// What the server's tests share: a private folder, record lines as a page
// writes them, and a record file read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dozovu::serve::testing {

// Owns its folder: the destructor removes the whole tree. Copying is deleted because two copies
// would both remove the same path.
class TempFolder {
 public:
  TempFolder() {
    std::string path = ::testing::TempDir() + "dozovu-serve-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the writable buffer of path.
    path_ = mkdtemp(path.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string at(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string startLine(const std::string& run, const std::string& candidate, int seq = 1) {
  // The word null gives a bare JSON null; other values are quoted.
  std::string who = candidate == "null" ? "null" : "\"" + candidate + "\"";
  return "{\"record\":\"start\",\"format\":3,\"run\":\"" + run +
         "\",\"seq\":" + std::to_string(seq) + ",\"version\":\"1.0.0\",\"candidate\":" + who +
         ",\"started\":\"2026-12-31T09:00:00Z\",\"columns\":80,\"rows\":25,\"term\":null}";
}

inline std::string itemLine(const std::string& run, int seq, int item) {
  return "{\"record\":\"item\",\"run\":\"" + run + "\",\"seq\":" + std::to_string(seq) +
         ",\"item\":" + std::to_string(item) +
         ",\"group\":1,\"picks\":[{\"entry\":2,\"text\":\"a\"}],\"seconds\":3.5}";
}

inline std::string endLine(const std::string& run, int seq, const std::string& how, int score) {
  return "{\"record\":\"end\",\"run\":\"" + run + "\",\"seq\":" + std::to_string(seq) +
         ",\"how\":\"" + how + "\",\"score\":" + std::to_string(score) + "}";
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::stringstream text(readAll(path));
  // getline drops the newline, so a finished and an unfinished last line look the same here.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

inline void appendRaw(const std::string& path, const std::string& text) {
  // Append mode creates a missing file and extends an existing one, but the folder must exist.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
}

}  // namespace dozovu::serve::testing
