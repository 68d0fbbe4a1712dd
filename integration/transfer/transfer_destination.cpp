/*
 * Gives a transfer set one of two destinations behind one interface: a mounted folder, or a folder
 * on an FTP server. `makeDestination` chooses by whether a server is set. A run first asks
 * `handshakeWaiting`, then fills the folder from `makeStaging`, then calls `deliver`, which puts
 * the files in place, clears withdrawn ones and makes the hand-shake file last. Each step reports
 * failure as false with a text in `problem`, and `deliver` stops at the first one.
 */
#include "integration/transfer/transfer_destination.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "dictionary/reads/systable.h"
#include "jobs/despatch/ftp/ftp_client.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultFolder = "/mnt/j/TALMER";

// A setting as it stands; a missing one is empty and is not added, so looking at the
// settings every cycle leaves no rows behind.
std::string setting(const char* name) {
  dict::SYSTABLE_Record row;
  return dict::readRow(row, name).found ? row.VARIABLEVALUE.clip() : std::string();
}

// The descriptor is closed even when the sync fails, because `close` stands first in the last
// test. On a directory the sync covers its entries, so files just renamed into it keep their names
// after a crash.
bool syncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// `mkdtemp` overwrites the X's in the buffer it is given, so the pattern must be a writable
// string. `out` is set only on success, so a caller that cleans up by a non-empty path has nothing
// to remove after a failure. The ".talmer-" prefix is the one the sweep in
// `FolderDestination::makeStaging` looks for; change both together.
bool makeTempFolder(const fs::path& parent, fs::path& out, std::string& problem) {
  std::string pattern = (parent / ".talmer-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    problem = "A staging folder cannot be made in " + parent.string() + ".";
    return false;
  }
  out = pattern;
  return true;
}

class FolderDestination final : public TransferDestination {
 public:
  explicit FolderDestination(fs::path folder) : folder_(std::move(folder)) {}

  std::string name() const override { return folder_.string(); }

  // The folder is checked first: under a missing share `exists` simply answers no, which would
  // read as "no set waiting".
  bool handshakeWaiting(bool& waiting, std::string& problem) override {
    if (!usable(problem)) return false;
    std::error_code ec;
    waiting = fs::exists(folder_ / kHandshakeFile, ec);
    if (ec) problem = "The transfer folder " + name() + " cannot be read.";
    return !ec;
  }

  bool makeStaging(fs::path& staging, std::string& problem) override {
    if (!usable(problem)) return false;
    // Runs never overlap (the caller holds the lock): a staging folder still here is
    // what a run that was killed left behind.
    std::error_code ec;
    // `rfind(..., 0) == 0` is a prefix test. `ExportTransferFiles` settles the owed sets before it
    // calls this; the other way round the sweep would delete the staged files of a set still owed.
    for (const auto& e : fs::directory_iterator(folder_, ec))
      if (e.path().filename().string().rfind(".talmer-", 0) == 0) fs::remove_all(e.path(), ec);
    // Inside the folder itself, so each file goes in by a rename on one file system.
    return makeTempFolder(folder_, staging, problem);
  }

  bool deliver(const fs::path& staging, const std::vector<std::string>& files,
               const std::vector<std::string>& withdrawn, std::string& problem) override {
    std::error_code ec;
    for (const std::string& f : files) {
      // The rename replaces a file of the same name from an earlier set in one step, so a reader
      // sees the old file or the new one and no mixture.
      fs::rename(staging / f, folder_ / f, ec);
      if (ec) {
        problem = "The file " + (folder_ / f).string() + " cannot be written: " + ec.message() + ".";
        return false;
      }
    }
    for (const std::string& f : withdrawn) {
      // Removing a file that is not there is no error, so `withdrawn` may name files no earlier
      // set left behind.
      fs::remove(folder_ / f, ec);
      if (ec) {
        problem = "The old file " + (folder_ / f).string() + " cannot be removed: " + ec.message() + ".";
        return false;
      }
    }
    // The files' names are safe in the folder before the hand-shake file says so.
    (void)syncPath(folder_, O_RDONLY | O_DIRECTORY);  // a folder that cannot be synced still holds them
    const fs::path handshake = folder_ / kHandshakeFile;
    // `O_EXCL` tells a new hand-shake file from one already there. An existing one serves as well:
    // `fd` is then -1 with `EEXIST`, and both checks below let it pass.
    const int fd = ::open(handshake.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) {
      problem = "The file " + handshake.string() + " cannot be created.";
      return false;
    }
    if (fd >= 0 && (::fsync(fd) != 0 || ::close(fd) != 0)) {
      problem = "The file " + handshake.string() + " cannot be written.";
      return false;
    }
    (void)syncPath(folder_, O_RDONLY | O_DIRECTORY);
    return true;
  }

 private:
  // A relative folder is refused because it would depend on where the program was started.
  bool usable(std::string& problem) const {
    std::error_code ec;
    if (!folder_.is_absolute() || !fs::is_directory(folder_, ec)) {
      problem = "The transfer folder " + name() + " cannot be found.";
      return false;
    }
    return true;
  }

  fs::path folder_;
};

class FtpDestination final : public TransferDestination {
 public:
  explicit FtpDestination(const TransferSettings& s) : server_(s.ftpServer), folder_(s.folder) {
    client_.setServer(s.ftpServer, s.ftpUser, s.ftpPassword);
    client_.setTls(jobs::ftpTlsPolicy());
    // An empty directory setting means the server's root; it also keeps `folder_` non-empty, which
    // `front()` in `name` relies on.
    if (folder_.empty()) folder_ = "/";
  }
  ~FtpDestination() override { (void)client_.quit(); }  // nothing is left to send

  std::string name() const override {
    return "ftp://" + server_ + (folder_.front() == '/' ? "" : "/") + folder_;
  }

  bool handshakeWaiting(bool& waiting, std::string& problem) override {
    std::vector<jobs::FtpListEntry> entries;
    if (!list(entries, problem)) return false;
    // Compared in lower case, so a server that lists "GETFILES.OK" still counts as a set waiting.
    waiting = std::any_of(entries.begin(), entries.end(),
                          [](const jobs::FtpListEntry& e) { return lower(e.name) == kHandshakeFile; });
    return true;
  }

  bool makeStaging(fs::path& staging, std::string& problem) override {
    std::error_code ec;
    return makeTempFolder(fs::temp_directory_path(ec), staging, problem);
  }

  bool deliver(const fs::path& staging, const std::vector<std::string>& files,
               const std::vector<std::string>& withdrawn, std::string& problem) override {
    // The uploads, renames and deletions below use bare file names, so the session must stand in
    // the folder first.
    if (!ok(client_.changeDir(folder_), "The folder " + folder_ + " cannot be opened", problem)) return false;
    for (const std::string& f : files) {
      const std::string part = f + ".part";
      if (!ok(client_.putFile(staging / f, part), "The file " + f + " cannot be sent", problem)) return false;
      jobs::FtpReply moved = client_.rename(part, f);
      if (!moved.ok) {                // a server that renames over no existing file: the old one goes first
        (void)client_.deleteFile(f);  // what matters is whether the rename then works
        moved = client_.rename(part, f);
      }
      if (!ok(moved, "The file " + f + " cannot be put in place", problem)) return false;
    }
    // Only names found in the listing are deleted, since deleting an absent file would come back
    // as a failure and stop the hand-over. Without withdrawn files the listing is not fetched at
    // all.
    if (!withdrawn.empty()) {
      std::vector<jobs::FtpListEntry> entries;
      if (!list(entries, problem)) return false;
      for (const std::string& f : withdrawn)
        for (const jobs::FtpListEntry& e : entries)
          if (!e.folder && e.name == f &&
              !ok(client_.deleteFile(f), "The old file " + f + " cannot be removed", problem))
            return false;
    }
    const fs::path empty = staging / kHandshakeFile;
    // The temporary stream closes at the end of this statement, leaving a file of no length to
    // send. It needs no ".part" step, having no content that could be read half sent.
    std::ofstream{empty, std::ios::binary | std::ios::trunc};
    return ok(client_.putFile(empty, kHandshakeFile), "The file getfiles.ok cannot be sent", problem);
  }

 private:
  bool list(std::vector<jobs::FtpListEntry>& entries, std::string& problem) {
    return ok(client_.dirListing(folder_, entries), "The folder " + name() + " cannot be read", problem);
  }
  // The reply's text names no user or password.
  static bool ok(const jobs::FtpReply& reply, const std::string& what, std::string& problem) {
    if (reply.ok) return true;
    problem = what + ": " + (reply.text.empty() ? jobs::FtpClient::errorText(reply.error) : reply.text);
    return false;
  }

  std::string server_;
  std::string folder_;
  jobs::FtpClient client_;
};

}  // namespace

// A variable that is set but empty counts as not set.
std::string talmerFolder() {
  const char* folder = std::getenv("VOK_TALMER_FOLDER");
  return folder && *folder ? folder : kDefaultFolder;
}

TransferSettings transferSettings() {
  TransferSettings s;
  s.ftpServer = setting("Talmer FTP server");
  // The other FTP settings are read only when a server is named. `folder` then means a directory
  // on that server; otherwise it is the shared folder.
  if (s.ftp()) {
    s.folder = setting("Talmer FTP directory");
    s.ftpUser = setting("Talmer FTP user");
    s.ftpPassword = setting("Talmer FTP user password");
    return s;
  }
  s.folder = talmerFolder();
  return s;
}

std::unique_ptr<TransferDestination> makeDestination(const TransferSettings& settings) {
  if (settings.ftp()) return std::make_unique<FtpDestination>(settings);
  return std::make_unique<FolderDestination>(settings.folder);
}

}  // namespace vok::integration
