#pragma once
// A file the report writes (a merged record, a result sheet): written to a
// temporary file beside its path and renamed into place once whole and on
// the disk, so that the path never holds half a file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/record_input.h"

namespace dozovu::report {

class ReplacedFile {
 public:
  // `path`.XXXXXX beside it, mode 0600. Null with the reason in `why`.
  static std::unique_ptr<ReplacedFile> create(const std::string& path, std::string& why);
  // Removes the temporary file unless committed.
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Appends `data` (buffered); false with the reason, then and after.
  bool write(std::string_view data);
  // Everything written, forced to the disk, renamed onto the path, and the
  // folder forced too. False with the reason in why().
  bool commit();
  const std::string& why() const { return why_; }

 private:
  ReplacedFile(std::string path, std::string temporary, int fd)
      : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}
  bool flush();

  std::string path_;
  std::string temporary_;
  int fd_;
  std::string buffer_;
  std::string why_;
  bool committed_ = false;
};

// What an output path is: missing, a regular file, one of the inputs
// being read, or something else (a folder, a device).
enum class OutputPath { kMissing, kFile, kInput, kOther };
OutputPath outputPathOf(const std::string& path,
                        const std::vector<std::unique_ptr<InputFile>>& inputs);

}  // namespace dozovu::report
