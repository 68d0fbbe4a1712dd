/*
 * Finds finished job files in an import folder, takes them for one service by renaming, and moves
 * or writes files so that a name appears only once its bytes are flushed to disk. FileIntake
 * remembers the last look at each folder, which is how it tells a settled file from one still
 * growing. A settled file goes through claimFile, may be read and hashed, and then leaves by
 * moveIntoFolder or settleImportedFile, or returns by releaseFile. Renames and links that refuse
 * to replace settle races between processes. Cleanup of old claims and partial copies belongs at
 * start, before new work.
 */
#include "integration/library/file_intake.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace vok::integration {

namespace fs = std::filesystem;

namespace {
// Files compared byte for byte are job files, far below this.
constexpr std::uintmax_t kSameBytesLimit = 64u * 1024u * 1024u;
}  // namespace

bool isJobFileName(const std::string& name) {
  // ".xml" alone has no name before the extension. The check also keeps size() - 4 below from
  // wrapping around on short names.
  if (name.size() < 5) return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\') return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Names that begin with a dot are left out, so a hidden file such as ".a.xml" is never taken.
  return ext == ".xml" && name[0] != '.';
}

std::optional<std::string> refusedName(const std::string& name) {
  // Bytes are compared as unsigned, so the bytes of UTF-8 letters (0x80 and up) are not mistaken
  // for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f)
      return std::string("The file's name holds a line break or another control character.\r\n");
  // The length is counted in bytes, not letters: 200 passes, 201 is refused.
  if (name.size() > kLongestJobFileName)
    return "The file's name is longer than " + std::to_string(kLongestJobFileName) + " bytes.\r\n";
  return std::nullopt;
}

// Compares each file with the look kept from the previous call for the same folder. With 5 quiet
// seconds, a file written 2 seconds ago waits on its first look; if size and change time are the
// same at the next call it is taken, even when that call comes a second later.
std::vector<FoundFile> FileIntake::settledFiles(const fs::path& folder, std::vector<std::string>* waiting) {
  std::vector<FoundFile> out;
  std::error_code ec;
  // Collects this look apart from lastLook_, since the loop still reads the previous one.
  std::map<std::string, Look> seen;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (!isJobFileName(name)) continue;
    std::error_code sec;
    // The status of the entry itself, not of what a link points to, so links are skipped.
    const fs::file_status st = e.symlink_status(sec);
    if (sec || !fs::is_regular_file(st)) continue;
    Look now{e.file_size(sec), e.last_write_time(sec)};
    if (sec) continue;
    seen[name] = now;
    const auto& looks = lastLook_[folder.string()];
    const auto before = looks.find(name);
    const bool sameAsBefore =
        before != looks.end() && before->second.size == now.size && before->second.changed == now.changed;
    // A change time ahead of the clock gives a negative age, which is never quiet; such a file
    // settles only by looking the same twice.
    const auto age = fs::file_time_type::clock::now() - now.changed;
    const bool quiet = age >= std::chrono::seconds(quietSeconds_);
    if (sameAsBefore || quiet)
      out.push_back({name, e.path(), now.size, now.changed});
    else if (waiting)
      waiting->push_back(name);
  }
  // Replacing the whole look forgets files that have left the folder, so a later file of the same
  // name starts afresh.
  lastLook_[folder.string()] = std::move(seen);
  // Directory order is arbitrary; sorting gives callers a stable order by name.
  std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return out;
}

bool FileIntake::withinGrace(const FoundFile& file) const {
  return fs::file_time_type::clock::now() - file.changed < std::chrono::seconds(graceSeconds_);
}

fs::path claimFolder(const fs::path& importFolder, const std::string& service) {
  return importFolder / ("." + service);
}

std::optional<FoundFile> claimFile(const FoundFile& file, const fs::path& importFolder,
                                   const std::string& service) {
  const fs::path folder = claimFolder(importFolder, service);
  std::error_code ec;
  // The result is not checked: the folder usually exists already, and if it cannot be made the
  // rename below fails and answers nullopt.
  fs::create_directory(folder, ec);
  // Size and change time carry over from the look; a rename leaves the change time alone, so
  // withinGrace still works on the claimed file.
  FoundFile claimed = file;
  claimed.path = folder / file.name;
  // RENAME_NOREPLACE: a file of this name still held (a stop before its give-back) is
  // never overwritten; the new one waits until the start gives the older one back.
  if (::renameat2(AT_FDCWD, file.path.c_str(), AT_FDCWD, claimed.path.c_str(), RENAME_NOREPLACE) != 0)
    return std::nullopt;
  return claimed;
}

bool releaseFile(const FoundFile& claimed, const fs::path& importFolder, std::string* problem) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(claimed.path, ec))) return true;  // moved on: nothing to give back
  const fs::path back = importFolder / claimed.name;
  if (::renameat2(AT_FDCWD, claimed.path.c_str(), AT_FDCWD, back.c_str(), RENAME_NOREPLACE) != 0) {
    if (problem)
      *problem = "the file " + claimed.path.string() + " cannot be given back to " + importFolder.string() +
                 ": " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  return true;
}

void releaseClaims(const fs::path& importFolder, const std::string& service) {
  std::error_code ec;
  // A claim folder that does not exist gives an empty loop, not an exception.
  for (const auto& e : fs::directory_iterator(claimFolder(importFolder, service), ec)) {
    std::error_code sec;
    if (!fs::is_regular_file(e.symlink_status(sec))) continue;
    const std::string name = e.path().filename().string();
    // Size and time are left blank because releaseFile uses only the name and path. A file that
    // cannot go back stays claimed for the next start.
    releaseFile({name, e.path(), 0, {}}, importFolder, nullptr);
  }
}

std::optional<std::string> readWholeFile(const fs::path& path, std::uintmax_t maxBytes, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  if (size > maxBytes) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken yields fewer bytes and is refused rather than
  // returned padded with zeros. An empty file gives an empty string, not nullopt.
  if (static_cast<std::uintmax_t>(f.gcount()) != size) return std::nullopt;
  return bytes;
}

std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    // High half first, then low: the byte 0xAF becomes "af", so the 32-byte digest gives 64
    // characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

namespace {

// Flushing a file does not flush its name; the folder needs its own fsync for a new or removed
// entry to survive a power cut.
bool syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Writes the bytes of `from` (or `bytes`) into a new file beside `target`, flushed.
bool writeTemp(const fs::path& temp, const std::string& bytes) {
  // O_EXCL fails if the name exists, so the caller must clear any leftover first.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Copies `from` into the new file `temp` and flushes it to disk.
bool copyFlushed(const fs::path& from, const fs::path& temp) {
  // O_NOFOLLOW makes the open fail if the source has become a symbolic link.
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The flush must succeed before the caller gives the copy its final name; otherwise a crash
  // could leave a complete-looking name on missing bytes.
  ok = ok && ::fsync(out) == 0;
  ::close(out);
  ::close(in);
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// The longest name a folder takes (NAME_MAX of Linux file systems), in bytes.
constexpr std::size_t kLongestName = 255;

// `text` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string cutBytes(const std::string& text, std::size_t bytes) {
  // Otherwise the cut steps back while the first dropped byte is a UTF-8 continuation byte: "aé"
  // (3 bytes) cut to 2 gives "a", not half a letter.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// "a.xml" becomes "a-2.xml", then "a-3.xml". For a 255-byte name with ".xml", the stem is cut to
// 249 bytes, so 249 + 2 + 4 fits again. The answer is only free at this moment; link() in
// moveIntoFolder has the last word.
fs::path freeName(const fs::path& folder, const std::string& name) {
  fs::path target = folder / name;
  const std::string stem = fs::path(name).stem().string(), ext = fs::path(name).extension().string();
  for (int n = 2; fs::exists(fs::symlink_status(target)); ++n) {
    // A name as long as a folder takes is shortened to make room for its number.
    const std::string number = "-" + std::to_string(n);
    target = folder / (cutBytes(stem, kLongestName - number.size() - ext.size()) + number + ext);
  }
  return target;
}

}  // namespace

std::optional<fs::path> moveIntoFolder(const fs::path& from, const fs::path& folder, std::string* problem) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    if (problem) *problem = "the folder " + folder.string() + " cannot be made";
    return std::nullopt;
  }
  const fs::path target = freeName(folder, from.filename().string());
  // The copy's name begins with the target's, as far as a folder takes it.
  const fs::path temp = folder / ("." + cutBytes(target.filename().string(), kLongestJobFileName) + ".part" +
                                  std::to_string(::getpid()));
  if (!copyFlushed(from, temp)) {
    if (problem)
      *problem = "the copy of " + from.string() + " into " + folder.string() + " could not be written";
    return std::nullopt;
  }
  // link() never replaces a file that appeared meanwhile.
  if (::link(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    if (problem) *problem = "the copy could not be named " + target.string();
    return std::nullopt;
  }
  ::unlink(temp.c_str());
  // The new name must reach the disk before the source is removed, or a crash between the two
  // could lose both.
  syncFolder(folder);
  if (::unlink(from.c_str()) != 0) {
    if (problem) *problem = "the copy is complete but " + from.string() + " could not be removed";
    // The complete copy counts as the result, so here a path comes back together with a problem
    // text.
    return target;
  }
  syncFolder(from.parent_path());
  return target;
}

bool settleImportedFile(const fs::path& from, const fs::path& folder, std::string* problem) {
  const fs::path copy = folder / from.filename();
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(copy, ec))) {
    bool large = false;
    const auto a = readWholeFile(from, kSameBytesLimit, &large);
    const auto b = readWholeFile(copy, kSameBytesLimit, &large);
    // Unequal, unreadable or over-limit files fall through to the move, which keeps both by
    // numbering the new one.
    if (a && b && *a == *b) {
      if (::unlink(from.c_str()) != 0) {
        if (problem) *problem = "the file " + from.string() + " could not be removed";
        return false;
      }
      syncFolder(from.parent_path());
      return true;
    }
  }
  return moveIntoFolder(from, folder, problem).has_value();
}

void removeStaleParts(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const auto part = name.rfind(".part");
    // For ".job.xml.part812", ".part" is found at 8 and the digits start at 13. The number is not
    // compared with this process's id, so a copy another running process is writing would match
    // too.
    if (name.empty() || name[0] != '.' || part == std::string::npos || part + 5 >= name.size()) continue;
    if (name.find_first_not_of("0123456789", part + 5) != std::string::npos) continue;
    std::error_code rec;
    if (fs::is_regular_file(e.symlink_status(rec))) fs::remove(e.path(), rec);
  }
}

bool writeFileComplete(const fs::path& path, const std::string& bytes) {
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  const fs::path temp =
      path.parent_path() / ("." + path.filename().string() + ".part" + std::to_string(::getpid()));
  ::unlink(temp.c_str());
  if (!writeTemp(temp, bytes)) return false;
  // The rename swaps old for new in one step, so a reader sees either the whole old file or the
  // whole new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  syncFolder(path.parent_path());
  return true;
}

}  // namespace vok::integration
