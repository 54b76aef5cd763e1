#include "console/terminal/terminfo_caps.h"

#include <curses.h>

#include <cstdint>
#include <cstring>

namespace dozovu {
namespace {

// A string capability the terminal has: tigetstr gives null for an absent
// one and (char*)-1 for a name that is no string capability.
bool hasCap(const char* cap) {
  return cap != nullptr && reinterpret_cast<std::intptr_t>(cap) != -1;
}

}  // namespace

std::string withoutPadding(const char* text) {
  std::string out;
  if (!hasCap(text)) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

void skipExtendedCapabilities() {
  use_extended_names(FALSE);
}

std::string capabilityText(const char* name) {
  return withoutPadding(tigetstr(name));
}

std::string capabilityAsIs(const char* name) {
  const char* cap = tigetstr(name);
  return hasCap(cap) ? std::string(cap) : std::string();
}

bool hasInLineSet(wchar_t code) {
  const char* acsc = tigetstr("acsc");
  if (!hasCap(acsc)) return false;
  for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
    if (static_cast<wchar_t>(static_cast<unsigned char>(p[0])) == code) return true;
  }
  return false;
}

std::string keepToTheNormalScreen() {
  // Curses has no switch for it: the strings are cut to nothing where they
  // stand in the loaded entry (tigetstr gives the very table curses sends
  // from), so neither a later update nor endwin sends them; the one newterm
  // has sent is undone.
  char* enter = tigetstr("smcup");
  char* exit = tigetstr("rmcup");
  auto present = [](const char* cap) { return hasCap(cap) && *cap != '\0'; };
  std::string leave = present(enter) && present(exit) ? withoutPadding(exit) : "";
  if (present(enter)) enter[0] = '\0';
  if (present(exit)) exit[0] = '\0';
  return leave;
}

}  // namespace dozovu

// <term.h> defines a macro for every terminfo capability (`bell`, `lines`,
// `columns`...), so it comes in last, for the one function that needs it.
#include <term.h>

namespace dozovu {

Terminfo checkTerminfo(const char* name, int fd) {
  skipExtendedCapabilities();
  int status = 0;
  if (setupterm(name, fd, &status) != OK) {
    if (status == -1) return Terminfo::kNoDatabase;
    if (status == 1) return Terminfo::kCannotAddress;  // a hardcopy terminal
    return Terminfo::kUnknown;
  }
  bool addressable = hasCap(tigetstr("cup"));
  del_curterm(cur_term);
  return addressable ? Terminfo::kUsable : Terminfo::kCannotAddress;
}

}  // namespace dozovu
