#pragma once
// The report engine's folder of page files: a folder of its own (mkdtemp, owner only),
// written one page a file, and removed with its pages.
//
// A page is written straight under its own name, with one write call, and never
// renamed: the folder belongs to this report alone and a page's path is handed out only
// after its bytes are all written (a failed write removes the file), so no reader can
// see half a page. Nothing is synced: the pages are temporary, read back by this
// process (preview, printing, PDF) and removed with the report.
#include <string>

#include "platform/report/page_file.h"

namespace vok::report {

class PageFolder {
 public:
  // Makes the folder in `base` (empty: the system's temporary folder).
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

  // Removes every file in the folder and the folder.
  void removeAll();

 private:
  std::string path_;
  int fd_ = -1;         // the open folder: page files are made relative to it
  std::string buffer_;  // one page's bytes, reused from page to page
};

}  // namespace vok::report
