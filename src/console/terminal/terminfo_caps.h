#pragma once
// What the curses view reads from the terminal's terminfo entry: string
// capabilities as they can be written out, the line-drawing set, the
// alternate screen switched off, and the check of an entry before the
// terminal is taken. Curses is in the .cpp only.
#include <string>

namespace dozovu {

enum class Terminfo { kUsable, kUnknown, kNoDatabase, kCannotAddress };

// Whether terminfo knows `name` well enough to address the cursor on `fd`.
// Loads the entry and lets it go again: nothing on the terminal changes.
Terminfo checkTerminfo(const char* name, int fd);

// Curses reads the names of an entry's extended capabilities and trusts
// them: one whose offset points outside the table is kept as a null name,
// which the next tigetstr() (start_color() makes one) passes to strcmp().
// The program uses none of them, and the terminal's output is the same
// without them: after this, none is read. Before checkTerminfo and newterm.
void skipExtendedCapabilities();

// A terminfo string (or what tiparm made of one) as it can be written out
// directly: without its padding marks ("$<5>"), which only curses' own
// output routine understands; empty for none.
std::string withoutPadding(const char* text);
// The string capability `name` of the current terminal so; empty when the
// terminal has none.
std::string capabilityText(const char* name);
// The string capability `name` as it stands (for tiparm); empty when absent.
std::string capabilityAsIs(const char* name);

// Whether the terminal's line set (terminfo acsc: pairs of the VT100 name
// and the terminal's own character) has the line named `code`.
bool hasInLineSet(wchar_t code);

// Keeps curses to the normal screen for good, and returns what leaves the
// alternate screen newterm has entered (empty when there is none): the
// screen's last picture must stay on the terminal when the program ends.
std::string keepToTheNormalScreen();

}  // namespace dozovu
