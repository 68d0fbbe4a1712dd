#pragma once
// A background program's log: one file a day in a folder, named prefix + date + suffix
// (the date as yyyymmdd or yyyy-mm-dd). Each entry is appended and the file closed
// again, so the first entry after midnight starts the new day's file and an operator
// may move old files away at any time. Entries are either raw bytes (the caller brings
// its own line ends) or lines (cut to a width, trailing blanks removed, CR LF added).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"

namespace vok::service {

enum class LogDate { Compact, Dashed };  // 20240131, 2024-01-31

class DailyLog {
 public:
  DailyLog() = default;
  DailyLog(std::string folder, std::string prefix, LogDate style, std::string suffix);

  void setFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& folder() const { return folder_; }
  // The file of `day` (today when empty), with `suffix` in place of the log's own.
  std::string pathFor(Date day = {}, std::string_view suffix = {}) const;
  // Creates today's file when it is missing; the path, as the status shows it.
  std::string prepare() const;
  // False when the folder is missing or the file cannot be written.
  bool appendRaw(std::string_view bytes, std::string_view suffix = {}) const;
  bool appendLine(std::string_view text, std::size_t width) const;

 private:
  std::string folder_;
  std::string prefix_;
  LogDate style_ = LogDate::Compact;
  std::string suffix_;
};

}  // namespace vok::service
