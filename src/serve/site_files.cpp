/*
 * Reads the site's folder into memory once and answers lookups from there. load walks the folders
 * with a list of those still to read, takes each file through readFile, gives it a type by its
 * ending and stores it under its path in the site. One unreadable file or a site over the bounds
 * fails the whole load, so a site is never served in part.
 */
#include "serve/site_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "record/record_text.h"

namespace dozovu::serve {
namespace {

bool fineName(std::string_view name) {
  // The leading dot also rules out "." and "..", which would lead the walk in circles or out of
  // the folder. Files with other names are passed over without an error.
  if (name.empty() || name.front() == '.' || name.size() > 100) return false;
  for (char c : name) {
    bool fine = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                c == '.' || c == '_' || c == '-';
    if (!fine) return false;
  }
  return true;
}

bool readFile(const std::string& path, std::size_t limit, std::string& out) {
  // O_NONBLOCK keeps a FIFO from blocking the open; fstat then checks the very file that was
  // opened and lets only regular ones through.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool fine =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit;
  if (fine) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (fine && got < out.size()) {
      ssize_t n = read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      // A short read goes round again, but 0 before the expected size means that the file shrank,
      // and that is a failure. An empty file never enters the loop and is fine.
      fine = n > 0;
      if (fine) got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return fine;
}

bool isDir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string SiteFiles::typeOf(std::string_view name) {
  struct Ending {
    std::string_view ending, type;
  };
  static constexpr Ending kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const Ending& e : kTypes) {
    // The size is compared first because the unsigned subtraction would wrap for a name shorter
    // than the ending.
    if (name.size() >= e.ending.size() && name.substr(name.size() - e.ending.size()) == e.ending)
      return std::string(e.type);
  }
  return "application/octet-stream";
}

std::optional<SiteFiles> SiteFiles::load(const std::string& dir, std::string& error) {
  const std::string shown = '\'' + record::printable(dir) + '\'';
  if (!isDir(dir)) {
    error = "dozovu: stranka testu " + shown +
            " neexistuje (sestavte ji: cmake --preset web && cmake --build --preset web, "
            "nebo ji urcete volbou --site).";
    return std::nullopt;
  }
  SiteFiles site;
  std::size_t total = 0;
  // Folders still to read: (path on disk, path in the site).
  std::vector<std::pair<std::string, std::string>> folders = {{dir, ""}};
  while (!folders.empty()) {
    // Copied, not referenced, since pop_back destroys the entry.
    auto [disk, inSite] = folders.back();
    folders.pop_back();
    DIR* d = opendir(disk.c_str());
    if (d == nullptr) {
      error = "dozovu: slozku stranky " + shown + " nelze precist: " + std::strerror(errno) + ".";
      return std::nullopt;
    }
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (!fineName(name)) continue;
      std::string path = disk;
      path.append("/").append(name);
      std::string key = inSite;
      key.append("/").append(name);
      if (isDir(path)) {
        // "/a/b/c" has three slashes and is read, "/a/b/c/d" has four and is not. isDir follows
        // symbolic links, so this bound also ends a loop of them.
        if (std::count(key.begin(), key.end(), '/') < 4) folders.emplace_back(path, key);
        continue;
      }
      SiteFile file;
      // Each file may take only what is left: after 200 MiB the next may have 56. So `total` never
      // passes the bound and the subtraction cannot wrap.
      if (site.files_.size() >= kMaxSiteFiles ||
          !readFile(path, kMaxSiteBytes - total, file.bytes)) {
        closedir(d);
        error = "dozovu: soubor stranky '" + record::printable(path) +
                "' nelze precist, nebo je stranka prilis velka.";
        return std::nullopt;
      }
      // Must come before the move below, which takes the bytes away.
      total += file.bytes.size();
      file.type = typeOf(name);
      site.files_.emplace(key, std::move(file));
    }
    closedir(d);
  }
  if (site.find("/") == nullptr) {
    error = "dozovu: ve slozce " + shown + " neni stranka testu (index.html).";
    return std::nullopt;
  }
  return site;
}

const SiteFile* SiteFiles::find(std::string_view path) const {
  // Keys begin with a slash and are compared as they stand, so a path with ".." simply finds
  // nothing.
  if (path == "/") path = "/index.html";
  auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

std::string defaultSiteDir(const std::string& selfDir) {
  // The build tree: build/dozovu-serve beside build-web/site.
  std::string built = selfDir + "/../build-web/site";
  if (isDir(built)) return built;
  // Installed: PREFIX/libexec/dozovu/dozovu-serve and PREFIX/share/dozovu/site.
  std::string installed = selfDir + "/../../share/dozovu/site";
  if (isDir(installed)) return installed;
  // runServe takes the empty string as no site found and refuses to start.
  return "";
}

}  // namespace dozovu::serve
