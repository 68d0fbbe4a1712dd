/*
 * Reads and writes settings in an INI file, loading the whole file anew on each access so that
 * changes made by others are seen. A change loads the document, edits it and saves it while
 * holding the mutex; load and save take no lock themselves and rely on the calling method for
 * that. Saving writes a temporary file beside the target and renames it over the old one. The
 * mutex covers only this object, not other processes or other objects on the same path.
 */
#include "platform/base/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/base/ini_document.h"

namespace vok {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

// Writes all of text to fd; false on error.
bool writeAll(int fd, std::string_view text) {
  // write() may accept only part of the text, so the view moves on by the count written and the
  // loop sends the rest. A call interrupted by a signal is simply repeated.
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

IniFile::IniFile(fs::path path) : path_(std::move(path)) {}

// A file that does not exist counts as an empty document, so reads yield defaults and the first
// update creates it.
IniDocument IniFile::load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return IniDocument();
    fail("cannot read", path_, errno);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return IniDocument::parse(text.str());
}

void IniFile::save(const IniDocument& document) const {
  // Permissions for the new file: owner-only, else those of the file it
  // replaces, else the usual default (narrowed by the umask).
  mode_t mode = 0666;
  std::error_code ec;
  const auto existing = fs::status(path_, ec);
  if (!ec && fs::exists(existing)) mode = static_cast<mode_t>(existing.permissions() & fs::perms::mask);
  if (ownerOnly_) mode = 0600;

  // The counter is shared by all objects in the process and, with the process id, keeps concurrent
  // saves on different names, such as "app.ini.tmp1234-0". The same directory is used because
  // rename cannot cross file systems.
  static std::atomic<unsigned> counter{0};
  fs::path temporary = path_;
  temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) fail("cannot write", temporary, errno);
  // open() applies the umask; set the mode exactly when it was copied or
  // asked for.
  if (ownerOnly_ || fs::exists(existing)) ::fchmod(fd, mode);
  // The data is flushed to disk before the rename, so that a crash cannot leave the final name on
  // a file whose contents never arrived.
  const bool written = writeAll(fd, document.toText()) && ::fsync(fd) == 0;
  // Saved at once, because close and remove may overwrite errno.
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    fs::remove(temporary, ec);
    fail("cannot write", temporary, writeError);
  }
  // The replacement is atomic: a reader opening the path gets either the old file or the complete
  // new one.
  fs::rename(temporary, path_, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fail("cannot replace", path_, ec.value());
  }
}

// The default applies only when the key is missing; a key stored with an empty value returns the
// empty string.
std::string IniFile::fetch(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  return load().get(section, key).value_or(std::string(defaultValue));
}

// The lock spans load to save. Otherwise two threads could load the same document, and the later
// save would drop the other's change.
void IniFile::update(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  IniDocument document = load();
  // A value the file already holds is not written again: every window that closes
  // stores its place, and most places have not moved.
  if (document.get(section, key) == std::optional<std::string>(value)) return;
  document.set(section, key, value);
  save(document);
}

// Nothing is saved when the key was not there, so a missing file is not created by removing from
// it.
void IniFile::remove(std::string_view section, std::string_view key) {
  std::lock_guard lock(mutex_);
  IniDocument document = load();
  if (document.remove(section, key)) save(document);
}

void IniFile::removeSection(std::string_view section) {
  std::lock_guard lock(mutex_);
  IniDocument document = load();
  if (document.removeSection(section)) save(document);
}

std::vector<std::string> IniFile::sections() const {
  std::lock_guard lock(mutex_);
  return load().sections();
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::lock_guard lock(mutex_);
  return load().keys(section);
}

// Takes effect at the next save and does not touch the file now. Switching it off does not widen
// access by itself: a file already saved as 0600 has that mode copied by later saves.
void IniFile::setOwnerOnly(bool ownerOnly) {
  std::lock_guard lock(mutex_);
  ownerOnly_ = ownerOnly;
}

bool IniFile::ownerOnly() const {
  std::lock_guard lock(mutex_);
  return ownerOnly_;
}

}  // namespace vok
