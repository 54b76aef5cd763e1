/*
 * Keeps one 32-byte key in a file and uses keyed hashes under it to make and check tokens.
 * loadOrMakeKey starts libsodium, so it comes before anything else here that calls the library,
 * and it yields the key a Tokens object is built on. The constructor derives the admin key and one
 * personal token per candidate, then indexes those tokens by a second keyed hash. holderOf turns a
 * presented token back into its holder: through that index when open_ is false, otherwise by
 * recomputing the tag carried inside the token.
 */
#include "serve/tokens.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "record/record_text.h"

namespace dozovu::serve {
namespace {

constexpr std::size_t kTokenBytes = 24;  // 192 bits
constexpr std::size_t kNonceBytes = 16;
constexpr std::size_t kTagBytes = 16;

std::string hexOf(const Key& key) {
  // One character more than the 64 digits, because sodium_bin2hex ends its output with a NUL;
  // pop_back drops it again.
  std::string hex(kKeyBytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
  hex.pop_back();
  return hex;
}

std::optional<Key> keyOfHex(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  Key key{};
  std::size_t length = 0;
  if (text.size() != kKeyBytes * 2 ||
      sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, nullptr) !=
          0 ||
      length != kKeyBytes)
    return std::nullopt;
  return key;
}

bool writeWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take only part of the text, so the rest goes round again; an interrupted call took
    // nothing and is simply repeated.
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<Key> readKey(int fd, const std::string& shown, std::string& error) {
  struct stat st {};
  // fstat asks about the descriptor already open, so the checks and the read below concern the
  // same file even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "dozovu: klic " + shown + " neni obycejny soubor.";
    return std::nullopt;
  }
  // Any bit for group or others refuses the key: mode 0640 leaves 040 after the mask, 0600 leaves
  // 0.
  if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    error = "dozovu: klic " + shown +
            " smi cist jen jeho vlastnik (chmod 600), jinak by odkazy mohl znat kdokoli.";
    return std::nullopt;
  }
  // At most 66 bytes are read, enough for 64 digits and a CR LF; the last byte of the array stays
  // NUL.
  char text[kKeyBytes * 2 + 3] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  std::optional<Key> key =
      n > 0 ? keyOfHex(std::string_view(text, static_cast<std::size_t>(n))) : std::nullopt;
  if (!key) error = "dozovu: klic " + shown + " je poskozen (ma byt 64 sestnactkovych cislic).";
  return key;
}

}  // namespace

std::string keyPathFor(const std::string& recordPath) {
  return recordPath + ".secret";
}

std::optional<Key> loadOrMakeKey(const std::string& path, std::string& error) {
  if (sodium_init() < 0) {
    error = "dozovu: knihovnu libsodium nelze spustit.";
    return std::nullopt;
  }
  const std::string shown = '\'' + record::printable(path) + '\'';
  for (int attempt = 0; attempt < 3; ++attempt) {
    // O_NOFOLLOW makes a symbolic link at the path an error, and O_NONBLOCK keeps the open from
    // hanging on a FIFO, which readKey then refuses as not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      std::optional<Key> key = readKey(fd, shown, error);
      close(fd);
      return key;
    }
    // Only a missing file leads on to making a key. One that is unreadable or damaged is reported
    // and left alone, since a new key would void every token derived from the old one.
    if (errno != ENOENT) {
      error = "dozovu: klic " + shown + " nelze precist: " + std::strerror(errno) + ".";
      return std::nullopt;
    }
    // Written whole to a file of its own first, then linked in place: a
    // server starting at the same moment finds either nothing or the whole
    // key, never half of one.
    std::string temporary = path + ".XXXXXX";
    int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
      error = "dozovu: klic " + shown + " nelze vytvorit: " + std::strerror(errno) + ".";
      return std::nullopt;
    }
    Key key{};
    randombytes_buf(key.data(), key.size());
    // The fsync comes before the link, so the final name never appears ahead of the contents it
    // stands for. The first step that fails skips the rest and leaves its errno for the message.
    bool written = fchmod(out, 0600) == 0 && writeWhole(out, hexOf(key) + "\n") && fsync(out) == 0;
    // Kept here because close and unlink may overwrite errno before it is reported.
    int saved = errno;
    close(out);
    // Unlike rename, link never replaces an existing file: a key that appeared since the open
    // above survives, and EEXIST sends the loop back to read it.
    bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
    if (written && !linked) saved = errno;
    unlink(temporary.c_str());
    if (linked) return key;
    if (written && saved == EEXIST) continue;  // another server was first: read its key
    error = "dozovu: klic " + shown + " nelze vytvorit: " + std::strerror(saved) + ".";
    return std::nullopt;
  }
  error = "dozovu: klic " + shown + " nelze vytvorit.";
  return std::nullopt;
}

std::string base64Url(const unsigned char* bytes, std::size_t size) {
  // The encoded length counts a closing NUL, which the resize below cuts off: 24 bytes need a
  // buffer of 33 and give 32 characters.
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size,
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<std::string> fromBase64Url(std::string_view text) {
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Four characters decode to three bytes, so a buffer as long as the text suffices. Because `end`
  // is passed, libsodium does not itself fail on trailing characters; comparing it with the end of
  // the text does.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

Tokens::Tokens(const Key& key, const std::vector<std::string>& candidates, bool open)
    : key_(key), open_(open), candidates_(candidates) {
  unsigned char admin[kTokenBytes];
  crypto_generichash(admin, sizeof admin, reinterpret_cast<const unsigned char*>("admin"), 5,
                     key_.data(), key_.size());
  adminKey_ = base64Url(admin, sizeof admin);
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    personal_.push_back(personalToken(candidates_[i]));
    // Each slot holds a list of positions, since two tokens may share a 64-bit hash; holderOf
    // compares the full tokens.
    index_[lookupOf(personal_.back())].push_back(i);
  }
}

std::array<unsigned char, 16> Tokens::tag(std::string_view purpose, std::string_view data) const {
  std::array<unsigned char, kTagBytes> out{};
  crypto_generichash_state state;
  crypto_generichash_init(&state, key_.data(), key_.size(), out.size());
  // The extra byte is read past the view, so `purpose` must come from a NUL-terminated literal.
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(purpose.data()),
                            purpose.size() + 1);  // with its NUL: purposes never run together
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(data.data()),
                            data.size());
  crypto_generichash_final(&state, out.data(), out.size());
  return out;
}

// Depends on the key and the id alone, so the same pair gives the same token each time.
std::string Tokens::personalToken(const std::string& candidate) const {
  unsigned char token[kTokenBytes];
  crypto_generichash_state state;
  crypto_generichash_init(&state, key_.data(), key_.size(), sizeof token);
  static constexpr char kPurpose[] = "candidate";
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kPurpose),
                            sizeof kPurpose);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(candidate.data()),
                            candidate.size());
  crypto_generichash_final(&state, token, sizeof token);
  return base64Url(token, sizeof token);
}

// A visit's token: a random nonce, the candidate (or nothing), and a tag
// over both; checked without any table, so that it outlives a restart.
std::string Tokens::visitToken(const std::optional<std::string>& candidate) const {
  // The decoded token is a 16-byte tag, a kind byte, a 16-byte nonce and the id. Without an id
  // that is 33 bytes, or 44 characters; the id needs no length field because it runs to the end.
  std::string body(1 + kNonceBytes, '\0');
  body[0] = candidate ? 'c' : 'n';
  randombytes_buf(body.data() + 1, kNonceBytes);
  if (candidate) body += *candidate;
  std::array<unsigned char, kTagBytes> t = tag("visit", body);
  std::string whole(reinterpret_cast<const char*>(t.data()), t.size());
  whole += body;
  return base64Url(reinterpret_cast<const unsigned char*>(whole.data()), whole.size());
}

std::uint64_t Tokens::lookupOf(std::string_view token) const {
  std::array<unsigned char, kTagBytes> t = tag("lookup", token);
  std::uint64_t out = 0;
  std::memcpy(&out, t.data(), sizeof out);
  return out;
}

bool Tokens::isAdminKey(std::string_view given) const {
  // sodium_memcmp needs equal lengths. The admin key is 32 characters long whatever the key, so
  // the early exit tells nothing secret.
  return given.size() == adminKey_.size() &&
         sodium_memcmp(given.data(), adminKey_.data(), given.size()) == 0;
}

std::optional<Holder> Tokens::holderOf(std::string_view token) const {
  // Longer than any token this server gives: not one of them.
  if (token.empty() || token.size() > 512) return std::nullopt;
  if (!open_) {
    auto found = index_.find(lookupOf(token));
    if (found == index_.end()) return std::nullopt;
    for (std::size_t i : found->second) {
      const std::string& mine = personal_[i];
      if (mine.size() == token.size() && sodium_memcmp(mine.data(), token.data(), mine.size()) == 0)
        return Holder{candidates_[i]};
    }
    return std::nullopt;
  }
  std::optional<std::string> bytes = fromBase64Url(token);
  // The shortest visit token is 33 bytes; this also guarantees that the tag and the kind byte
  // exist before they are read. A personal token decodes to 24 and is refused here.
  if (!bytes || bytes->size() < kTagBytes + 1 + kNonceBytes) return std::nullopt;
  std::string_view body = std::string_view(*bytes).substr(kTagBytes);
  std::array<unsigned char, kTagBytes> expected = tag("visit", body);
  if (sodium_memcmp(expected.data(), bytes->data(), kTagBytes) != 0) return std::nullopt;
  // A Holder without a candidate is a valid anonymous visit, unlike the null result for an unknown
  // token.
  if (body[0] == 'n' && body.size() == 1 + kNonceBytes) return Holder{std::nullopt};
  if (body[0] == 'c' && body.size() > 1 + kNonceBytes)
    return Holder{std::string(body.substr(1 + kNonceBytes))};
  return std::nullopt;
}

}  // namespace dozovu::serve
