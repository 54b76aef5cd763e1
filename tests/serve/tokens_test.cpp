/*
 * Checks personal tokens, visit tokens and the file that holds the key. A restart is played by
 * building a second Tokens from the same key: the two objects share nothing else, so a token
 * accepted by the second proves that no list of issued tokens is needed. Another key stands for
 * another server, which must accept nothing from the first. The file tests then check that the key
 * itself survives between calls and is refused when its mode or content is wrong.
 */
#include "serve/tokens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "serve_fixture.h"

namespace dozovu::serve {
namespace {

Key keyOf(unsigned char fill) {
  Key key{};
  key.fill(fill);
  return key;
}

TEST(Tokens, PersonalTokensStandForTheirCandidateOnlyAndOutliveARestart) {
  const std::vector<std::string> ids = {"K-01", "K-02", "Jana Novakova"};
  Tokens first(keyOf(1), ids, false);
  Tokens again(keyOf(1), ids, false);  // the same key file after a restart
  Tokens other(keyOf(2), ids, false);  // another record's key
  std::set<std::string> seen;
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    std::string token = first.personalToken(id);
    // Each base64 character carries 6 bits: 21 give 126, 22 give 132, so 22 is the first length to
    // reach 128.
    EXPECT_GE(token.size(), 22U);  // at least 128 bits in base64
    // The URL-safe alphabet, without padding, so a token can stand in an address unescaped.
    EXPECT_EQ(
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    EXPECT_TRUE(seen.insert(token).second);
    EXPECT_EQ(again.personalToken(id), token);
    std::optional<Holder> holder = again.holderOf(token);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->candidate, id);
    EXPECT_FALSE(other.holderOf(token).has_value());
    // One character changed, cut short, or longer: nobody.
    std::string changed = token;
    // Picks B when the character is already A, so the copy differs whatever the token holds.
    changed[5] = changed[5] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(first.holderOf(changed).has_value());
    EXPECT_FALSE(first.holderOf(token.substr(0, token.size() - 1)).has_value());
    EXPECT_FALSE(first.holderOf(token + "A").has_value());
  }
  EXPECT_FALSE(first.holderOf("").has_value());
  // The admin key is no candidate's token, and a token is no admin key.
  EXPECT_FALSE(first.holderOf(first.adminKey()).has_value());
  EXPECT_FALSE(first.isAdminKey(first.personalToken("K-01")));
  EXPECT_TRUE(again.isAdminKey(first.adminKey()));
  EXPECT_FALSE(other.isAdminKey(first.adminKey()));
  EXPECT_FALSE(first.isAdminKey(""));
}

TEST(Tokens, VisitTokensAreFreshEachTimeAndNameTheirCandidate) {
  Tokens open(keyOf(3), {}, true);
  Tokens restarted(keyOf(3), {}, true);
  std::string a = open.visitToken(std::string("K-05"));
  std::string b = open.visitToken(std::string("K-05"));
  std::string none = open.visitToken(std::nullopt);
  EXPECT_NE(a, b);
  for (const std::string& t : {a, b}) {
    std::optional<Holder> holder = restarted.holderOf(t);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->candidate, "K-05");
  }
  // Two levels of optional: an empty Holder means the token is refused, while a Holder without a
  // candidate is a valid anonymous visit.
  std::optional<Holder> nobody = restarted.holderOf(none);
  ASSERT_TRUE(nobody.has_value());
  EXPECT_FALSE(nobody->candidate.has_value());
  // Another key, a changed byte, or a personal server: not taken.
  EXPECT_FALSE(Tokens(keyOf(4), {}, true).holderOf(a).has_value());
  std::string changed = a;
  // Changes the last character but one, because the last one in unpadded base64 can hold spare
  // bits that decoding ignores.
  changed[changed.size() - 2] = changed[changed.size() - 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(open.holderOf(changed).has_value());
  // Key and candidate are the same on both sides here, so only the kind of token differs. Neither
  // mode takes the other's tokens.
  EXPECT_FALSE(Tokens(keyOf(3), {"K-05"}, false).holderOf(a).has_value());
  EXPECT_FALSE(open.holderOf(Tokens(keyOf(3), {"K-05"}, false).personalToken("K-05")).has_value());
  EXPECT_FALSE(open.holderOf("not base64 !").has_value());
}

TEST(KeyFile, IsMadeOnceWithModeSixHundredAndReadBackAfterwards) {
  testing::TempFolder folder;
  std::string path = keyPathFor(folder.at("runs.jsonl"));
  EXPECT_EQ(path, folder.at("runs.jsonl.secret"));
  // With a cleared umask nothing trims the mode, so 0600 must come from loadOrMakeKey itself.
  mode_t saved = umask(0);  // the mode holds whatever the umask
  std::string error;
  std::optional<Key> made = loadOrMakeKey(path, error);
  // The umask belongs to the whole process, so it is put back before an ASSERT can leave the test.
  umask(saved);
  ASSERT_TRUE(made.has_value()) << error;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  std::optional<Key> read = loadOrMakeKey(path, error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(*read, *made);

  std::string second = folder.at("other.secret");
  std::optional<Key> another = loadOrMakeKey(second, error);
  ASSERT_TRUE(another.has_value());
  EXPECT_NE(*another, *made);  // from the random source, not from the path
}

TEST(KeyFile, ThatOthersMayReadOrThatIsDamagedIsRefused) {
  testing::TempFolder folder;
  std::string path = folder.at("runs.jsonl.secret");
  std::string error;
  ASSERT_TRUE(loadOrMakeKey(path, error).has_value());
  chmod(path.c_str(), 0644);
  EXPECT_FALSE(loadOrMakeKey(path, error).has_value());
  EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;

  // Puts the good mode back, so the next refusal can come only from the four extra bytes.
  chmod(path.c_str(), 0600);
  testing::appendRaw(path, "more");
  EXPECT_FALSE(loadOrMakeKey(path, error).has_value());
  EXPECT_NE(error.find("poskozen"), std::string::npos) << error;
}

}  // namespace
}  // namespace dozovu::serve
