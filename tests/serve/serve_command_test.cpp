/*
 * Checks the two inputs of the serve command: the address to listen on and the file with the list
 * of candidates. Both parsers return an empty string on success and a reason otherwise, and fill
 * their result through a reference. Tables of inputs cover what is accepted, what is refused and,
 * for the list, which line gets named.
 */
#include "serve/serve_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "serve_fixture.h"

namespace dozovu::serve {
namespace {

TEST(ServeCommand, ListenAddressDefaultsToThisMachineOnly) {
  struct Case {
    const char* text;
    int family;  // 0: refused
    const char* host;
    int port;
  };
  // A port alone means the loopback address. 65536 is the first number beyond a 16-bit port. Apart
  // from localhost, host names are refused, and an IPv6 host keeps its brackets in the result.
  const Case cases[] = {
      {"8000", AF_INET, "127.0.0.1", 8000},
      {"0", AF_INET, "127.0.0.1", 0},
      {"localhost:81", AF_INET, "127.0.0.1", 81},
      {"192.168.1.10:8000", AF_INET, "192.168.1.10", 8000},
      {"[::1]:8000", AF_INET6, "[::1]", 8000},
      {"65536", 0, nullptr, 0},
      {"-1", 0, nullptr, 0},
      {"80x", 0, nullptr, 0},
      {"", 0, nullptr, 0},
      {"example.org:80", 0, nullptr, 0},
      {"1.2.3:80", 0, nullptr, 0},
      {"[::1]8000", 0, nullptr, 0},
      {"10.0.0.1:", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ListenAddress out;
    std::string problem = parseListen(c.text, out);
    if (c.family == 0) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    ASSERT_EQ(problem, "");
    EXPECT_EQ(out.address.ss_family, c.family);
    EXPECT_EQ(out.host, c.host);
    EXPECT_EQ(out.port, c.port);
  }
  ListenAddress any;
  ASSERT_EQ(parseListen("0.0.0.0:8000", any), "");
  EXPECT_NE(any.host, "0.0.0.0");  // the links name the machine
}

TEST(ServeCommand, CandidatesListIsReadByTheRulesOfAnIdAndNamesABadLine) {
  testing::TempFolder folder;
  struct Case {
    const char* text;
    std::vector<std::string> ids;
    const char* problem;  // null: read
  };
  const Case cases[] = {
      {"K-01\nK-02\n", {"K-01", "K-02"}, nullptr},
      {"K-01\r\n\n  \nJana Novakova\n", {"K-01", "Jana Novakova"}, nullptr},
      {"K-01", {"K-01"}, nullptr},
      {"K-01\n=HYPERLINK(1)\n", {}, "radek 2"},
      {"K-01\nK-02\nK-01\n", {}, "radek 3"},
      {"\n\n", {}, "prazdny"},
      {"K-01\n\x01x\n", {}, "radek 2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new file for each row, since appendRaw would add to the text of the row before.
    std::string path = folder.at("list" + std::to_string(++n));
    testing::appendRaw(path, c.text);
    std::vector<std::string> ids;
    std::string problem = readCandidates(path, ids);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(ids, c.ids);
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
  std::vector<std::string> ids;
  // A missing file must give a reason too, not an empty list.
  EXPECT_NE(readCandidates(folder.at("missing"), ids), "");
}

}  // namespace
}  // namespace dozovu::serve
