// Prints what the page must know of the program's input as one JSON object,
// for make_site.py to write into contract.js: the numbers of the keys and of
// the page's events (page_events.h), the events a full queue never drops,
// and the input gate's queue bound.
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "console/input_gate.h"
#include "console/key.h"
#include "page_events.h"

namespace {

using dozovu::Key;

struct Named {
  const char* name;
  int code;
};

void printObject(const char* name, const Named* rows, std::size_t count, bool last) {
  std::printf("  \"%s\": {", name);
  for (std::size_t i = 0; i < count; ++i) {
    std::printf("%s\"%s\": %d", i == 0 ? "" : ", ", rows[i].name, rows[i].code);
  }
  std::printf("}%s\n", last ? "" : ",");
}

}  // namespace

int main() {
  namespace scan = dozovu::scan;
  const Named keys[] = {{"ENTER", Key::kEnter.code()},
                        {"BACKSPACE", Key::kBackspace.code()},
                        {"ESCAPE", Key::kEsc.code()},
                        {"SPACE", Key::kSpace.code()}};
  // F1 to F10 are kF1 and the nine after it.
  const Named scans[] = {
      {"UP", scan::kUp},         {"DOWN", scan::kDown},      {"LEFT", scan::kLeft},
      {"RIGHT", scan::kRight},   {"HOME", scan::kHome},      {"END", scan::kEnd},
      {"PAGE_UP", scan::kPgUp},  {"PAGE_DOWN", scan::kPgDn}, {"INSERT", scan::kInsert},
      {"DELETE", scan::kDelete}, {"F1", scan::kF1}};
  std::printf("{\n  \"EXTENDED\": %d,\n  \"TYPED\": %d,\n", Key::extended(0).code(),
              dozovu::page::kTyped);
  printObject("KEYS", keys, std::size(keys), false);
  printObject("SCAN", scans, std::size(scans), false);
  std::printf("  \"EVENTS\": {");
  bool first = true;
  for (const auto& e : dozovu::page::kEvents) {
    std::printf("%s\"%.*s\": %d", first ? "" : ", ", static_cast<int>(e.name.size()), e.name.data(),
                e.number);
    first = false;
  }
  std::printf("},\n  \"KEPT\": [");
  first = true;
  for (const auto& e : dozovu::page::kEvents) {
    if (dozovu::page::droppable(e.event)) continue;
    std::printf("%s%d", first ? "" : ", ", e.number);
    first = false;
  }
  std::printf("],\n  \"QUEUE_LIMIT\": %zu\n}\n", dozovu::InputGate::kMaxQueuedKeys);
  return 0;
}
