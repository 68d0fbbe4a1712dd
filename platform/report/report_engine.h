#pragma once
// Lays a report's bands out into pages and writes each finished page to a page file.
//
// A page begins at the first band printed on it (a report that prints no band has no
// pages) with the layout's header; a band that does not fit above the footer closes the
// page (footer printed) and goes on the next one. Page files are written into a folder
// of the report's own, made when the engine starts and removed by `discard()`; a
// finished page is written by the folder's writer thread while the report reads on, and
// `finish()` waits for them all.
#include <functional>
#include <string>
#include <vector>

#include "platform/report/page_file.h"
#include "platform/report/page_folder.h"
#include "platform/report/report_layout.h"

namespace vok::report {

class ReportEngine {
 public:
  // `folder`: where the report's page folder is made (empty: a memory file system's
  // folder when there is one with room, else the system's temporary folder; see
  // PageFolder).
  explicit ReportEngine(const ReportLayout& layout, std::string folder = {});
  ~ReportEngine();
  ReportEngine(const ReportEngine&) = delete;
  ReportEngine& operator=(const ReportEngine&) = delete;

  // Prints the named band (the page header and footer are printed by the engine).
  // False when no band has that name or a page file could not be written.
  bool print(const std::string& bandName);
  bool print(const Band& band);
  // Closes the last page and waits until every page is written: the page files are
  // then complete and listed by pageFiles(). False when a page could not be written.
  bool finish();

  int pageNumber() const { return pageNo_; }
  const std::vector<std::string>& pageFiles() const { return files_; }
  const std::string& pageFolder() const { return folder_.path(); }
  bool failed() const { return failed_; }
  // Points left on the current page above the footer (0 when no page is open).
  double spaceLeft() const;
  // Removes the page files and their folder.
  void discard();
  // The page files now belong to the caller (the preview keeps them); nothing is
  // removed when the engine ends.
  std::vector<std::string> release();

 private:
  void beginPage();
  bool endPage();
  void place(const Band& band);

  const ReportLayout& layout_;
  PageFolder folder_;
  std::vector<std::string> files_;
  Page page_;
  bool pageOpen_ = false;
  bool failed_ = false;
  bool released_ = false;
  int pageNo_ = 0;
  double cursor_ = 0;
  std::size_t lastRecords_ = 0;  // records of the page before
};

// A group break: when the group's key changes, the footer of the group that ends is
// printed (then `closed` runs, where the report zeroes its group totals) and the header
// of the new group.
class GroupBreak {
 public:
  GroupBreak(ReportEngine& engine, std::string headerBand, std::string footerBand,
             std::function<void()> closed = {});
  // Call before each detail row with the row's key.
  void take(const std::string& key);
  // Ends the last group.
  void finish();

 private:
  ReportEngine& engine_;
  std::string header_, footer_;
  std::function<void()> closed_;
  bool open_ = false;
  std::string key_;
};

}  // namespace vok::report
