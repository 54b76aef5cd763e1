#pragma once
// The browser edition's site, read whole at start into a fixed table: a
// request's path is only ever looked up in it, never handed to the file
// system.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dozovu::serve {

struct SiteFile {
  std::string bytes;
  std::string type;  // Content-Type
};

// Bounds of a site (today's is a few MiB in about twenty files).
inline constexpr std::size_t kMaxSiteFiles = 500;
inline constexpr std::size_t kMaxSiteBytes = 256u << 20;

class SiteFiles {
 public:
  // Reads every regular file under `dir` (names of letters, digits, '.',
  // '_' and '-', none hidden, at most four folders deep). Null with `error`
  // (one line in Czech) when `dir` is missing or holds no index.html.
  static std::optional<SiteFiles> load(const std::string& dir, std::string& error);

  // The file at `path` ("/", "/index.html", "/fonts/x.ttf"), if the table
  // has it; "/" is index.html.
  const SiteFile* find(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

  // The content type by a name's ending.
  static std::string typeOf(std::string_view name);

 private:
  std::map<std::string, SiteFile, std::less<>> files_;
};

// The site used when --site is not given, from the server's own folder: the
// build tree's build-web/site beside the program's build, else the installed
// PREFIX/share/dozovu/site. Empty when neither is there.
std::string defaultSiteDir(const std::string& selfDir);

}  // namespace dozovu::serve
