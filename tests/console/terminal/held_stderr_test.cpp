/*
 * Checks when text written to stderr under held_stderr reaches the descriptor, and what it reads
 * as by then. The order of output and the way a process ends both matter here, so each case body
 * runs in its own forked child with stderr turned into a pipe. The parent collects the bytes and
 * the exit status and compares both with the row of the table.
 */
#include "console/terminal/held_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace dozovu::testing {
namespace {

struct Ended {
  // Stays -1 for a child that did not exit by itself, such as one killed by a signal, so a crash
  // matches no row.
  int status = -1;
  std::string written;  // what reached stderr
};

// Runs `body` in a child whose stderr is a pipe; what came through it.
Ended inChild(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    body();
    // A body that returns instead of ending the process gives 99, which no row expects. _exit also
    // keeps the child from running on into the parent's remaining tests.
    _exit(99);
  }
  // The parent's copy of the writing end has to go first: while it is open, read() below never
  // sees the end of the pipe.
  close(fds[1]);
  Ended e;
  char buf[4096];
  ssize_t n;
  // Read to the end before waitpid(): a child that filled the pipe would block in write() and
  // never exit.
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    e.written.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return e;
}

// Writes straight to the descriptor, past whatever stdio holds.
void mark(const char* text) {
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, std::char_traits<char>::length(text));
}

TEST(HeldStderrTest, TextComesOutWhenReleasedOrAtTheEnd) {
  struct Case {
    const char* name;
    std::function<void()> body;
    int status;
    std::string written;
  };
  const Case cases[] = {
      {"held until released",
       [] {
         held_stderr::hold();
         std::fputs("held", stderr);
         // Written after "held" but expected before it, which proves that the text was still held
         // at this point.
         mark("[direct]");
         held_stderr::release();
         std::fputs("[after]", stderr);
         mark("[direct again]");
         _exit(0);
       },
       0, "[direct]held[after][direct again]"},
      {"discarded text never comes out",
       [] {
         held_stderr::hold();
         std::fputs("curses' warning\n", stderr);
         held_stderr::discard();
         std::fputs("kept\n", stderr);
         held_stderr::release();
         _exit(0);
       },
       0, "kept\n"},
      {"what is held, read back",
       [] {
         held_stderr::hold();
         held_stderr::hold();  // the second does nothing
         std::fputs("ab", stderr);
         std::fputc('c', stderr);
         // The comparison travels in the exit status. _exit runs no exit handlers and flushes no
         // stdio, so the held "abc" never comes out and the row expects empty output.
         _exit(held_stderr::text() == "abc" ? 0 : 1);
       },
       0, ""},
      {"held text comes out at exit as written",
       [] {
         held_stderr::hold();
         std::fputs("dozovu: terminal TERM=x neznam.\n", stderr);
         // Unlike _exit, std::exit runs the exit handlers and flushes stdio, and there is no
         // release() here, so the text has to come out on that path.
         std::exit(1);
       },
       1, "dozovu: terminal TERM=x neznam.\n"},
      {"curses' message for want of memory becomes the program's line",
       [] {
         held_stderr::hold();
         std::fputs("\"?\", line 0, col 0: Out of memory\n", stderr);
         std::exit(1);  // as curses does
       },
       1, "dozovu: nedostatek pameti.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ended e = inChild(c.body);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.written, c.written);
  }
}

}  // namespace
}  // namespace dozovu::testing
