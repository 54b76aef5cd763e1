/*
 * Probes for a shortage by taking the resource and giving it back before returning; once memory
 * has run out, ends the process through direct system calls.
 */
#include "console/terminal/resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "console/program_end.h"
#include "console/terminal/tty_signals.h"

namespace dozovu {

bool descriptorsShort(int fd, int count) {
  std::array<int, 16> copies{};
  int made = 0;
  bool shortOf = false;
  // Copies stay open until the loop ends, since closing one early would free its slot; a `count`
  // of 20 is tried only up to 16.
  while (made < count && made < static_cast<int>(copies.size())) {
    int copy = dup(fd);
    if (copy < 0) {
      // Any other dup failure, such as EBADF, answers false.
      shortOf = outOfDescriptors(errno);
      break;
    }
    copies[static_cast<std::size_t>(made++)] = copy;
  }
  for (int i = 0; i < made; ++i) close(copies[static_cast<std::size_t>(i)]);
  return shortOf;
}

bool memoryShort(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return true;
  munmap(p, bytes);
  return false;
}

void endForWantOfMemory() noexcept {
  restoreTerminalNow();
  static constexpr std::string_view kLine = "dozovu: nedostatek pameti.\n";
  static_assert(kLine.substr(0, kLine.size() - 1) == kNoMemory);
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, kLine.data(), kLine.size());
  // Skips atexit handlers and stdio's flush, so text held for stderr is dropped.
  _exit(kExitNoTerminal);
}

}  // namespace dozovu
