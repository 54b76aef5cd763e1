# Writes the admin page's files into a C++ source (cmake -P): the server
# serves them from its own bytes, never from a path.
#   cmake -DSOURCE_DIR=src/serve/admin -DOUT=admin_assets.cpp -P embed_admin.cmake
set(body "")
foreach(pair "Html;admin.html" "Script;admin.js" "Style;admin.css")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ ${SOURCE_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],)" "\\1\n" hex "${hex}")
  string(APPEND body "constexpr unsigned char k${name}[${bytes}] = {\n${hex}};\n")
endforeach()
file(WRITE ${OUT}.new "// Generated from src/serve/admin/ by embed_admin.cmake.
#include \"serve/service.h\"

namespace dozovu::serve {
namespace {
// NOLINTBEGIN
${body}// NOLINTEND
std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}
}  // namespace

AdminAsset adminAsset(Route route) {
  switch (route) {
    case Route::kAdminScript:
      return {text(kScript, sizeof kScript), \"text/javascript; charset=utf-8\"};
    case Route::kAdminStyle:
      return {text(kStyle, sizeof kStyle), \"text/css; charset=utf-8\"};
    default:
      return {text(kHtml, sizeof kHtml), \"text/html; charset=utf-8\"};
  }
}

}  // namespace dozovu::serve
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
