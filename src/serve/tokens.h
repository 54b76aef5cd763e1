#pragma once
// The server's secrets: one random key kept beside the record (mode 0600),
// from which the admin key and every candidate's token are derived, so that
// the printed links stay valid across a restart with the same files.
// Tokens are compared in constant time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dozovu::serve {

inline constexpr std::size_t kKeyBytes = 32;
using Key = std::array<unsigned char, kKeyBytes>;

// The key file of a record: FILE.secret beside it.
std::string keyPathFor(const std::string& recordPath);

// Reads the key kept at `path`, or makes one from the system's random source
// and keeps it there (created with mode 0600 whatever the umask; two servers
// starting at once agree on one). A key file that others may read or that
// belongs to another user is refused. Null with `error` (one line in Czech)
// on failure.
std::optional<Key> loadOrMakeKey(const std::string& path, std::string& error);

// Whom a token stands for.
struct Holder {
  std::optional<std::string> candidate;  // null: a visitor without an id
};

class Tokens {
 public:
  // `candidates`: the personal links' ids (empty with --open).
  Tokens(const Key& key, const std::vector<std::string>& candidates, bool open);

  const std::string& adminKey() const { return adminKey_; }
  bool isAdminKey(std::string_view given) const;

  // A candidate's personal token (at least 128 bits, URL-safe).
  std::string personalToken(const std::string& candidate) const;
  // With --open: a fresh token for one visit, naming its candidate.
  std::string visitToken(const std::optional<std::string>& candidate) const;

  // Whom `token` stands for; null for a token this server did not give.
  std::optional<Holder> holderOf(std::string_view token) const;

 private:
  std::array<unsigned char, 16> tag(std::string_view purpose, std::string_view data) const;

  Key key_;
  bool open_;
  std::string adminKey_;
  // A keyed hash of each personal token, so that finding it takes no time
  // that tells anything of the token; then the token itself is compared in
  // constant time.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> index_;
  std::vector<std::string> candidates_;
  std::vector<std::string> personal_;
  std::uint64_t lookupOf(std::string_view token) const;
};

// Base64 for URLs without padding.
std::string base64Url(const unsigned char* bytes, std::size_t size);
std::optional<std::string> fromBase64Url(std::string_view text);

}  // namespace dozovu::serve
