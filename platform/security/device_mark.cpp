/*
 * Makes and checks login marks, each a random hex number, a dot and an HMAC-SHA256 over the
 * lower-cased login and that number. newMark and markNumber both get the signing key through
 * keyLocked, which reads it from the mark folder or makes it there. The desktop's own marks lie in
 * a second file of that folder, rewritten by keepDesktopMark. One mutex guards the chosen folder
 * and the cached key; the functions ending in Locked, and marksFile, expect it held.
 */
#include "platform/security/device_mark.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/base/text_util.h"
#include "platform/security/password_hash.h"

namespace vok::security {

namespace {

constexpr std::size_t kKeyBytes = crypto_auth_hmacsha256_KEYBYTES;
// 16 bytes give 32 hex digits, so a whole mark has 32 + 1 + 64 = 97 characters.
constexpr std::size_t kNumberBytes = 16;
constexpr std::size_t kMarksKept = 16;

// Not recursive: code holding it must not call this file's public functions, which take it
// themselves.
std::mutex markMutex;
std::filesystem::path chosenFolder;
std::filesystem::path keyFolder;  // the folder `key` was read from
std::string key;                  // raw bytes

std::filesystem::path folderLocked() {
  if (!chosenFolder.empty()) return chosenFolder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "vok";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "vok";
  return std::filesystem::current_path() / ".vok";
}

std::optional<std::string> readKey(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string hex;
  if (!(in >> hex) || hex.size() != kKeyBytes * 2) return std::nullopt;
  std::string raw(kKeyBytes, '\0');
  std::size_t got = 0;
  // With no end pointer given, sodium_hex2bin fails on any character that is not a hex digit, so a
  // damaged key file gives no key.
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), hex.data(), hex.size(),
                     nullptr, &got, nullptr) != 0 ||
      got != kKeyBytes)
    return std::nullopt;
  return raw;
}

// Written whole under a name of its own, then linked to the key's name: a program
// starting at the same moment finds either no key or the whole of one, and both keep
// the one linked first.
bool writeKey(const std::filesystem::path& file) {
  const std::filesystem::path temp = file.string() + "." + randomHex(8);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string text = randomHex(kKeyBytes) + "\n";
  const bool written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // link fails when the name exists, where rename would replace the key and make the marks signed
  // with it unknown.
  const bool linked = written && ::link(temp.c_str(), file.c_str()) == 0;
  ::unlink(temp.c_str());
  return linked;
}

// The key, made the first time; empty when it can be neither read nor made.
std::string keyLocked() {
  const std::filesystem::path folder = folderLocked();
  // The cached key counts only for the folder it came from, so a change through setMarkFolder
  // takes effect at the next call without clearing it.
  if (!key.empty() && keyFolder == folder) return key;
  key.clear();
  std::error_code ec;
  // True only when the folder was created just now; the permissions of an existing one stay as
  // they are.
  if (std::filesystem::create_directories(folder, ec))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  const std::filesystem::path file = folder / "login-mark.key";
  std::optional<std::string> found = readKey(file);
  if (!found && writeKey(file)) found = readKey(file);
  if (!found) found = readKey(file);  // another program's, linked first
  if (!found) return {};
  key = *found;
  keyFolder = folder;
  return key;
}

std::string signature(const std::string& k, std::string_view login, std::string_view number) {
  const std::string text = "mark\n" + lower(std::string(login)) + "\n" + std::string(number);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         reinterpret_cast<const unsigned char*>(k.data()));
  char hex[sizeof mac * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

std::filesystem::path marksFile() { return folderLocked() / "login-marks"; }

}  // namespace

std::filesystem::path markFolder() {
  std::lock_guard lock(markMutex);
  return folderLocked();
}

void setMarkFolder(std::filesystem::path folder) {
  std::lock_guard lock(markMutex);
  chosenFolder = std::move(folder);
}

std::string newMark(std::string_view login) {
  if (!sodiumReady()) return {};
  std::lock_guard lock(markMutex);
  const std::string k = keyLocked();
  if (k.empty()) return {};
  const std::string number = randomHex(kNumberBytes);
  return number + "." + signature(k, login, number);
}

std::optional<std::string> markNumber(std::string_view mark, std::string_view login) {
  // The exact lengths also refuse a mark without a dot (npos is not 32) and leave 64 characters
  // for the comparison below, so it cannot read past the given text.
  const auto dot = mark.find('.');
  if (dot != kNumberBytes * 2 || mark.size() != dot + 1 + crypto_auth_hmacsha256_BYTES * 2)
    return std::nullopt;
  if (!sodiumReady()) return std::nullopt;
  std::string k;
  {
    // Held only while the key is copied; the signature is worked out without it.
    std::lock_guard lock(markMutex);
    k = keyLocked();
  }
  if (k.empty()) return std::nullopt;
  const std::string number(mark.substr(0, dot));
  const std::string expected = signature(k, login, number);
  const std::string_view given = mark.substr(dot + 1);
  // Compared in constant time, so the answer's speed does not tell how much of a signature was
  // right.
  if (sodium_memcmp(expected.data(), given.data(), expected.size()) != 0) return std::nullopt;
  return number;
}

std::vector<std::string> desktopMarks() {
  std::vector<std::string> marks;
  std::lock_guard lock(markMutex);
  std::ifstream in(marksFile());
  for (std::string line; std::getline(in, line) && marks.size() < kMarksKept;)
    if (!line.empty()) marks.push_back(line);
  return marks;
}

void keepDesktopMark(std::string_view login, const std::string& mark) {
  if (mark.empty()) return;
  // The newest mark goes first, so at 16 the ones furthest down the list drop out.
  std::vector<std::string> kept{mark};
  for (const std::string& m : desktopMarks())
    if (kept.size() < kMarksKept && !markNumber(m, login)) kept.push_back(m);
  // Locked only now, since desktopMarks and markNumber above lock the same mutex.
  std::lock_guard lock(markMutex);
  const std::filesystem::path file = marksFile();
  const std::filesystem::path temp = file.string() + "." + randomHex(8);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;  // not kept: the next login counts as a new client's
  std::string text;
  for (const std::string& m : kept) text += m + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // The rename swaps the whole list at once; after a failure the earlier file remains.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace vok::security
