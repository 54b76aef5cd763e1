#include "console/terminal/resources.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

namespace dozovu::testing {
namespace {

// Runs `body` in a child with only stdin, stdout and stderr open and at most
// `limit` descriptors; its exit status.
template <typename Body>
int inChildWithDescriptors(int limit, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourcesTest, DescriptorsAreShortWhenFewerThanAskedCanBeOpened) {
  struct Case {
    const char* name;
    int limit;  // three of them taken by stdin, stdout and stderr
    int wanted;
    bool shortOf;
  };
  const Case cases[] = {
      {"as many free as wanted", 7, 4, false},
      {"one fewer", 6, 4, true},
      {"none free", 3, 1, true},
      {"none wanted", 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = inChildWithDescriptors(c.limit, [&] {
      bool first = descriptorsShort(0, c.wanted);
      // The copies are closed again: the answer is the same a second time.
      bool second = descriptorsShort(0, c.wanted);
      return (first ? 1 : 0) + (second ? 2 : 0);
    });
    EXPECT_EQ(status, c.shortOf ? 3 : 0);
  }
}

TEST(ResourcesTest, MemoryIsShortWhenTheAddressSpaceCannotBeHad) {
  EXPECT_FALSE(memoryShort(kMemoryToRun));
  // More than any process's address space.
  EXPECT_TRUE(memoryShort(std::size_t{1} << 50));
}

}  // namespace
}  // namespace dozovu::testing
