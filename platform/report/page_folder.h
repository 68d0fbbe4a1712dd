#pragma once
// The report engine's folder of page files: a folder of its own (mkdtemp, owner only),
// written one page a file, and removed with its pages.
//
// A page is written straight under its own name, with one write call, and never
// renamed: the folder belongs to this report alone and a page's path is handed out only
// after its bytes are all written (a failed write removes the file), so no reader can
// see half a page. Nothing is synced: the pages are temporary, read back by this
// process (preview, printing, PDF) and removed with the report.
//
// The report's thread mostly waits on the database, so pages can also be posted to a
// writer thread of the folder's own (`post`): up to `kQueuedPages` finished pages wait
// in memory (the poster waits for room beyond that; the writer is woken once
// `kWakeWriterAt` wait), they are written in order, and
// `flush` waits for all of them and hands out their paths. After a page that cannot be
// written nothing later is written.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/report/page_file.h"

namespace vok::report {

class PageFolder {
 public:
  // Makes the folder in `base`. Empty: on a memory file system when there is one with
  // room (the user's runtime folder, else /dev/shm), else in the temporary folder. Page
  // files live for seconds and only this process reads them; on a disk's file system
  // making and removing thousands of them costs more than laying the pages out (without
  // a journal, ext4 scans past every recently removed file for each new one).
  explicit PageFolder(std::string base);
  ~PageFolder();
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;

  // False when the folder could not be made.
  bool ready() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Writes the page as a new file `name` in the folder; its full path on success, empty
  // when it could not be written (then no file of that name is left).
  std::string write(const Page& page, const std::string& name);

  // Queues the page to be written as `name` by the writer thread (started on the first
  // post after a flush). False once a page could not be written.
  bool post(Page page, std::string name);
  // Waits until every posted page is written and appends their paths, in order, to
  // `written`; the writer thread ends. False when a page could not be written.
  bool flush(std::vector<std::string>& written);

  // Removes every file in the folder and the folder (pages still queued are dropped).
  void removeAll();

  // Pages come in bursts (a client's statement lines fill several at once), so the queue
  // is deep enough that the poster seldom waits for the writer: a page is some 50 KB.
  static constexpr std::size_t kQueuedPages = 64;
  static constexpr std::size_t kWakeWriterAt = 8;

 private:
  void writeQueued();
  void stopWriter(bool dropQueued);

  std::string path_;
  int fd_ = -1;         // the open folder: page files are made relative to it
  std::string buffer_;  // one page's bytes, reused from page to page

  // The writer thread and what it shares with the poster, under `mutex_`.
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<Page, std::string>> queue_;
  std::vector<std::string> written_;
  bool writing_ = false;  // the writer holds a page taken off the queue
  bool stopping_ = false;
  bool writeFailed_ = false;
};

}  // namespace vok::report
