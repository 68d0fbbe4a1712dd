// Send_FTP: the transfer window works through its queue of entries
// one command at a time. Each command of the FTP client answers with a completion or an
// error, which the window posts to itself and handles as its next event, so the window
// keeps taking the operator's close and its timer between commands.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "jobs/despatch/ftp/ftp_client.h"
#include "jobs/despatch/ftp/ftp_transfer.h"
#include "platform/base/error_messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;
using vok::jobs::FtpClient;
using vok::jobs::FtpEntry;
using vok::jobs::FtpListEntry;
using vok::jobs::FtpReply;
using vok::jobs::FtpSettings;

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  // The cast matters: tolower() is undefined for negative values, which plain char can hold for
  // letters outside ASCII.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True for "a.TMP" and "a.pdftmp" alike, and for "tmp" itself.
bool endsInTmp(const std::string& name) {
  return name.size() > 2 && lower(name.substr(name.size() - 3)) == "tmp";
}

}  // namespace

namespace {

// The values run on from 7101, so kPressClose is 7104.
enum PostedCode { kDone = 7101, kError, kPressStart, kPressClose };

enum class Command {
  None,
  ChangeDir,
  MakeDir,
  DirListing,
  PutFile,
  GetRemoteFile,
  DeleteFile,
  Rename,
  Quit,
  Abort
};

// A state machine over the client. issue() stores the command and its reply in last_ and reply_
// and posts the outcome; completed() and failed() then choose the next command from last_. Those
// two fields hold a single command, so a handler issues at most one. A plain upload goes from
// changing the folder to sending file after file; a download lists the folder, filters the names
// and fetches them; an upload under temporary names lists first, clears leftovers, then sends and
// renames.
class FtpWindow : public WindowManager {
 public:
  FtpWindow(Window& w, std::vector<FtpEntry>& entries, const FtpSettings& settings, Control& start,
            Control& close, Control& progress, Control& progressText)
      : WindowManager("FTP_Files_Procedure", w),
        entries_(entries),
        settings_(settings),
        start_(start),
        close_(close),
        bar_(progress),
        progressText_(progressText) {}

 protected:
  int init() override {
    client_.setServer(settings_.server, settings_.user, settings_.password);
    client_.setTls(jobs::ftpTlsPolicy());
    client_.setBinaryTransfer(true);
    client_.setInactiveTimeout(3000);
    // Comes after the client is set up. With no entries it posts the close press, and the start
    // press posted later by open() then finds no entry and does nothing.
    takeUpEntry();
    return WindowManager::init();
  }

  int open() override {
    const int level = WindowManager::open();
    // Posted rather than called, so the transfer starts from the event loop once the window is
    // open.
    if (!closing()) press(kPressStart);
    return level;
  }

  int kill() override {
    // Covers a window that goes away without the quit command having run.
    client_.abort();
    return WindowManager::kill();
  }

  int takeEvent(const Event& e) override {
    if (e.kind == EventKind::Posted) {
      switch (e.code) {
        case kDone:
          completed();
          return Level::Benign;
        case kError:
          failed();
          return Level::Benign;
        case kPressStart:
          startTransfer();
          return Level::Benign;
        case kPressClose:
          closePressed();
          return Level::Benign;
        default:
          break;
      }
    }
    return WindowManager::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (c.id == start_.id)
      startTransfer();
    else if (c.id == close_.id)
      closePressed();
    return Level::Benign;
  }

  int takeTimer() override {
    showProgress();
    // Set only by restart(). It is cleared before the new start, so one failure leads to one start
    // from the timer.
    if (errorTime_) {
      const auto now = std::chrono::steady_clock::now();
      if (now - *errorTime_ >= std::chrono::seconds(5)) {
        errorTime_.reset();
        startTransfer();
      }
    }
    return Level::Benign;
  }

 private:
  // Valid only while haveEntry() is true.
  FtpEntry& entry() { return entries_[static_cast<std::size_t>(current_)]; }
  bool haveEntry() const { return current_ >= 0 && current_ < static_cast<int>(entries_.size()); }
  void press(int code) {
    Event e;
    e.kind = EventKind::Posted;
    e.code = code;
    post(std::move(e));
  }
  void status(const std::string& text) {
    // Quiet silences these texts only; showProgress() still writes its figures.
    if (settings_.quiet) return;
    window().status = text;
    if (Control* line = window().find("Status")) line->text = text;
  }

  // Runs one client command and posts its completion or its error.
  void issue(Command command, const FtpReply& reply) {
    last_ = command;
    reply_ = reply;
    press(reply.ok ? kDone : kError);
  }
  void changeDir(const std::string& folder) { issue(Command::ChangeDir, client_.changeDir(folder)); }
  void listing() { issue(Command::DirListing, client_.dirListing(".", listing_)); }

  // Moves on to the next entry and prepares it in place, so the caller's vector is changed. The
  // pattern for the server's names is put in lower case to match filterListing().
  void takeUpEntry() {
    ++current_;
    if (!haveEntry()) {
      press(kPressClose);
      return;
    }
    FtpEntry& e = entry();
    e.remoteName = lower(e.remoteName);
    if (e.localFolder.size() <= 1)
      e.localFolder.clear();
    else if (e.localFolder.back() != '/' && e.localFolder.back() != '\\')
      e.localFolder += '/';
    localFiles_.clear();
    sentBefore_.clear();
    if (!e.download) listLocalFiles(e);
  }

  void listLocalFiles(const FtpEntry& e) {
    const fs::path folder = e.localFolder.empty() ? fs::path(".") : fs::path(e.localFolder);
    // Blank and "*.*" both mean every file, including names without a dot.
    const std::string pattern = e.localName.empty() || e.localName == "*.*" ? "*" : e.localName;
    std::error_code ec;
    // A folder that cannot be opened gives no files, which startTransfer() reports as nothing to
    // transfer.
    for (const auto& f : fs::directory_iterator(folder, ec)) {
      std::error_code fe;
      if (!f.is_regular_file(fe)) continue;
      const std::string name = f.path().filename().string();
      // FNM_PERIOD keeps "*" from matching names that start with a dot.
      if (::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0) localFiles_.push_back(name);
    }
    // Directory order is unspecified; sorting makes the sending order predictable.
    std::sort(localFiles_.begin(), localFiles_.end());
  }

  // Begins an attempt from the remote folder onward. The three attempts are shared by all entries,
  // and one is used up only when the folder change is really sent, not when files or server
  // details are missing.
  void startTransfer() {
    if (!haveEntry()) return;
    const FtpEntry& e = entry();
    if (!e.download && localFiles_.empty()) {
      status("No files to transfer");
      finishEntry();
      return;
    }
    if (attempts_ <= 0) {
      finishEntry();
      return;
    }
    if (settings_.server.empty() || settings_.user.empty() || settings_.password.empty()) {
      status("Server details missing");
      window().timer = 500;
      return;
    }
    status("Changing Dir to: " + settings_.remoteFolder);
    // The walk, the folder parts and the listing belong to one attempt, so an earlier one must
    // leave nothing behind.
    walk_ = 0;
    parts_.clear();
    listing_.clear();
    --attempts_;
    window().hide(start_);
    changeDir(settings_.remoteFolder);
  }

  void closePressed() {
    // Quitting goes through issue() too, so the window closes when its completion comes back;
    // without a connection it closes at once.
    if (client_.openFlag())
      issue(Command::Quit, client_.quit());
    else
      closeWindow();
  }

  void completed() {
    switch (last_) {
      case Command::ChangeDir:
        if (walk_ > 0) {
          // parts_[walk_ - 1] has just been entered. For "in/2024" the walk goes from 1 ("in") to
          // 2 ("2024"), and at 2 the folder is complete.
          if (walk_ < static_cast<int>(parts_.size())) {
            ++walk_;
            status("Changing Dir to: " + parts_[walk_ - 1]);
            changeDir(parts_[walk_ - 1]);
          } else {
            status("Getting Dir Listing");
            listing();
          }
        } else if (!entry().download && !entry().temporaryName) {
          // A plain upload needs to know nothing about the folder's contents, so it skips the
          // listing.
          sendNext();
        } else {
          status("Getting Dir Listing");
          listing();
        }
        break;
      case Command::MakeDir:
        status("Changing Dir to: " + parts_[walk_ - 1]);
        // The folder was just created because entering it failed; walk_ still points at it, so the
        // same part is tried again.
        changeDir(parts_[walk_ - 1]);
        break;
      case Command::DirListing:
        if (entry().download) {
          filterListing();
          fetchNext();
        } else {
          // Tells the deletions that follow apart from the deletion of an old final file, since
          // both arrive as DeleteFile.
          deletingLeftovers_ = true;
          removeNextLeftover();
        }
        break;
      case Command::PutFile:
        // Decided by the entry's flag rather than by the name's ending, so a file whose
        // own name ends in "tmp" is not renamed onto itself.
        if (!entry().temporaryName)
          sendNext();
        else if (finalOnServer_)
          issue(Command::DeleteFile, client_.deleteFile(finalName_));
        else
          issue(Command::Rename, client_.rename(sentName_, finalName_));
        break;
      case Command::DeleteFile:
        // One command serves three cases: a fetched file removed from the server, a leftover
        // temporary file, or the old final file making way for the rename.
        if (entry().download)
          fetchNext();
        else if (deletingLeftovers_)
          removeNextLeftover();
        else
          issue(Command::Rename, client_.rename(sentName_, finalName_));
        break;
      case Command::Rename:
        sendNext();
        break;
      case Command::GetRemoteFile:
        // The server's copy goes only after the fetch has succeeded.
        if (entry().deleteAfter)
          issue(Command::DeleteFile, client_.deleteFile(fetched_));
        else
          fetchNext();
        break;
      case Command::Quit:
      case Command::Abort:
        closeWindow();
        break;
      case Command::None:
        break;
    }
  }

  void failed() {
    // The entry is checked first because a failure can arrive when no entry is current.
    const bool download = haveEntry() && entry().download;
    switch (last_) {
      case Command::ChangeDir:
        if (download) {
          // 550 on a download means the folder is not available, which another attempt would not
          // change, so the entry ends here and the flag tells finishEntry() why.
          if (reply_.error == jobs::kFtpServerError && reply_.ftpError == 550) {
            folderMissing_ = true;
            finishEntry();
          } else {
            restart();
          }
        } else if (reply_.error == jobs::kFtpConnectionRefused || reply_.error == jobs::kFtpBadRequest) {
          // With nobody listening or an unusable server or folder text, walking the parts one by
          // one would fail in the same way.
          restart();
        } else if (walk_ == 0) {
          // The whole path could not be entered, so it is walked part by part and missing folders
          // are made. For "in/2024" with only "in" present: enter "in", fail on "2024", make it,
          // enter it.
          splitRemoteFolder();
          if (parts_.empty()) {
            restart();
            return;
          }
          walk_ = 1;
          status("Changing Dir to: " + parts_[0]);
          changeDir(parts_[0]);
        } else {
          // If this fails too, the default case below restarts the transfer.
          issue(Command::MakeDir, client_.makeDir(parts_[walk_ - 1]));
        }
        break;
      case Command::DeleteFile:
        // The file is already here, so a refused deletion does not hold up the rest.
        if (download)
          fetchNext();
        else if (deletingLeftovers_)
          restart();
        else
          issue(Command::Rename, client_.rename(sentName_, finalName_));
        break;
      case Command::Quit:
        client_.abort();
        closeWindow();
        break;
      case Command::Abort:
        closeWindow();
        break;
      default:
        restart();
        break;
    }
  }

  void restart() {
    // Drops the connection so that the next attempt logs in anew, from the login folder. The Start
    // button comes back, so the operator need not wait for the timer.
    client_.abort();
    window().timer = 100;  // looked at every second; the next start waits 5 seconds
    errorTime_ = std::chrono::steady_clock::now();
    status("Error - Restarting Send/Receive");
    window().hide(start_, false);
  }

  // "/a//b" gives {"/", "a", "b"} and a blank folder gives no parts.
  void splitRemoteFolder() {
    parts_.clear();
    const std::string& folder = settings_.remoteFolder;
    if (!folder.empty() && (folder[0] == '/' || folder[0] == '\\')) parts_.push_back("/");
    std::string part;
    // The added separator makes the loop store the last part as well.
    for (char c : folder + "/") {
      if (c == '/' || c == '\\') {
        if (!part.empty()) parts_.push_back(part);
        part.clear();
      } else {
        part += c;
      }
    }
  }

  // Deletes one leftover per call; its completion calls this again until none is left, and then
  // sending begins.
  void removeNextLeftover() {
    for (auto it = listing_.rbegin(); it != listing_.rend(); ++it) {
      if (!it->folder && endsInTmp(it->name)) {
        const std::string name = it->name;
        // std::next(it).base() is the forward iterator to the same element as it. The name leaves
        // the listing before the command runs, so the next call cannot pick it again.
        listing_.erase(std::next(it).base());
        issue(Command::DeleteFile, client_.deleteFile(name));
        return;
      }
    }
    deletingLeftovers_ = false;
    sendNext();
  }

  void sendNext() {
    FtpEntry& e = entry();
    // The file sent by the previous call is removed only now, after the server has answered for
    // it. This stands before the test for an empty queue, so the last file is removed too.
    if (!sentBefore_.empty() && e.deleteAfter) {
      std::error_code ec;
      fs::remove(fs::path(e.localFolder + sentBefore_), ec);
    }
    sentBefore_.clear();
    if (localFiles_.empty()) {
      status("Done.");
      finishEntry();
      return;
    }
    const std::string name = localFiles_.front();
    localFiles_.erase(localFiles_.begin());
    finalName_ = name;
    // "a.pdf" travels as "a.pdftmp" and gets its own name once it is complete, so a half-sent file
    // never appears under the final name.
    sentName_ = e.temporaryName ? name + "tmp" : name;
    // Case is ignored here, so "A.PDF" on the server counts as already there for "a.pdf"; it is
    // then deleted before the rename.
    finalOnServer_ =
        e.temporaryName && std::any_of(listing_.begin(), listing_.end(),
                                       [&](const FtpListEntry& l) { return lower(l.name) == lower(name); });
    status("Uploading " + name);
    sentBefore_ = name;
    const FtpReply reply =
        client_.putFile(fs::path(e.localFolder.empty() ? "." : e.localFolder) / name, sentName_);
    // A file that did not go is not deleted after.
    if (!reply.ok) sentBefore_.clear();
    // The client returns only when the transfer is over, so this shows the final figures of the
    // file.
    showProgress();
    issue(Command::PutFile, reply);
  }

  void filterListing() {
    std::vector<FtpListEntry> kept;
    for (auto& l : listing_) {
      if (l.folder) continue;
      // Both sides of the match are lower case; takeUpEntry() has already lowered the pattern.
      l.name = lower(l.name);
      if (jobs::ftpNameMatches(entry().remoteName, l.name)) kept.push_back(l);
    }
    listing_ = std::move(kept);
  }

  void fetchNext() {
    while (!listing_.empty() && listing_.front().folder) listing_.erase(listing_.begin());
    if (listing_.empty()) {
      status("Done");
      finishEntry();
      return;
    }
    fetched_ = listing_.front().name;
    listing_.erase(listing_.begin());
    status("Downloading: " + fetched_);
    const fs::path folder = entry().localFolder.empty() ? fs::path(".") : fs::path(entry().localFolder);
    // A listed name is a name inside the local folder, never a path out of it.
    if (fetched_.find_first_of("/\\") != std::string::npos || fetched_ == "." || fetched_ == "..") {
      // No command is sent; the made-up reply lets failed() treat the name like any other failed
      // fetch.
      issue(Command::GetRemoteFile,
            {false, jobs::kFtpBadRequest, 0, "The name " + fetched_ + " is not a file name."});
      return;
    }
    const FtpReply reply = client_.getRemoteFile(fetched_, folder / fetched_);
    showProgress();
    issue(Command::GetRemoteFile, reply);
  }

  // Ends the current entry. After the last one the window is told to close; otherwise the next
  // entry is taken up on the connection and in the remote folder already in use, where that is
  // possible.
  void finishEntry() {
    if (current_ + 1 >= static_cast<int>(entries_.size())) {
      press(kPressClose);
      return;
    }
    const bool wasMissing = folderMissing_;
    folderMissing_ = false;
    takeUpEntry();
    if (!haveEntry()) return;
    if (entry().download) {
      if (client_.openFlag()) {
        status("Getting Dir Listing");
        // The remote folder has been entered before, so the listing can start at once.
        listing();
      } else if (attempts_ > 0) {
        press(kPressStart);
      } else {
        press(kPressClose);
      }
    } else if (wasMissing) {
      // A download left the folder missing. An upload may create it, so the folder change is tried
      // again, and its failure starts the walk through the parts.
      changeDir(settings_.remoteFolder);
    } else {
      sendNext();
    }
  }

  void showProgress() {
    const std::int64_t size = client_.expectedFileSize();
    // No size is known yet; this also keeps the division below from dividing by zero.
    if (size == 0) return;
    const bool download = haveEntry() && entry().download;
    // Size minus what is left is the number of bytes moved. With 51200 of 204800 bytes the text
    // says 50 KB out of 200 and the bar stands at 25.
    const std::int64_t done = size - (download ? client_.bytesLeftToReceive() : client_.bytesLeftToSend());
    if (done == lastDone_) return;
    lastDone_ = done;
    progressText_.text = std::to_string(done / 1024) + " KB out of " + std::to_string(size / 1024) +
                         (download ? " KB downloaded" : " KB uploaded");
    window().title = download ? "Downloading Files via FTP" : "Uploading Files via FTP";
    window().hide(progressText_, false);
    // Clamped because more bytes can arrive than were announced.
    bar_.value = std::to_string(std::clamp<std::int64_t>(done * 100 / size, 0, 100));
  }

  // Both references must stay valid while the window runs; the entries are changed in place.
  std::vector<FtpEntry>& entries_;
  const FtpSettings& settings_;
  Control& start_;
  Control& close_;
  Control& bar_;
  Control& progressText_;
  FtpClient client_;
  int attempts_ = 3;
  int current_ = -1;
  std::vector<std::string> localFiles_;
  std::vector<std::string> parts_;
  int walk_ = 0;  // the part being entered, 1-based; 0 = not walking
  std::vector<FtpListEntry> listing_;
  std::string sentBefore_, sentName_, finalName_, fetched_;
  bool finalOnServer_ = false;
  bool deletingLeftovers_ = false;
  bool folderMissing_ = false;
  std::optional<std::chrono::steady_clock::time_point> errorTime_;
  // Starts at -1, a count no transfer gives, so a first value of 0 is shown.
  std::int64_t lastDone_ = -1;
  Command last_ = Command::None;
  FtpReply reply_;
};

}  // namespace

int Send_FTP(std::vector<FtpEntry>& entries, const FtpSettings& settings) {
  Window w("Connecting to FTP Server...", {0, 0, 220, 90});
  Control& start = w.button("Start", "&FTP Files");
  Control& close = w.button("Close", "&Close");
  w.group("Group", "");
  // status() looks this control up by its name, so the two must agree.
  w.string("Status", "");
  Control& bar = w.progress("ProgressBar");
  Control& text = w.string("Progress", "Progress");
  // Hidden until showProgress() has a size to show.
  w.hide(text);
  w.image("Globe", "globe.ico");
  w.string("Title", "File Transfer Using FTP");
  // Declared after the window so that it is destroyed first; it holds references to the window's
  // controls.
  FtpWindow manager(w, entries, settings, start, close, bar, text);
  manager.run();
  return 0;
}
