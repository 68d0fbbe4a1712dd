/*
 * Appends to a log file whose name carries the day. The name is worked out and the file opened
 * anew at each append, so the first write after midnight starts the next file without a rotation
 * step.
 */
#include "platform/service/daily_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace vok::service {

DailyLog::DailyLog(std::string folder, std::string prefix, LogDate style, std::string suffix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), style_(style), suffix_(std::move(suffix)) {}

std::string DailyLog::pathFor(Date day, std::string_view suffix) const {
  if (day.empty()) day = Date::today();
  int y = 0, m = 0, d = 0;
  day.toYmd(y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, style_ == LogDate::Compact ? "%04d%02d%02d" : "%04d-%02d-%02d", y, m, d);
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + prefix_ + buf + std::string(suffix.empty() ? std::string_view(suffix_) : suffix);
}

std::string DailyLog::prepare() const {
  const std::string path = pathFor();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd >= 0) ::close(fd);
  return path;
}

bool DailyLog::appendRaw(std::string_view bytes, std::string_view suffix) const {
  if (folder_.empty()) return false;
  const std::string path = pathFor({}, suffix);
  // O_APPEND puts each write at the file's current end, so several writers do not overwrite each
  // other.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (fd < 0) return false;
  bool ok = true;
  while (!bytes.empty()) {
    // A write may take less than asked: of 100 bytes, perhaps 60 now and 40 on the next turn.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool DailyLog::appendLine(std::string_view text, std::size_t width) const {
  // Cut before trimming, as the cut can leave a space at the end: "abcd efgh" at width 5 becomes
  // "abcd".
  if (text.size() > width) text = text.substr(0, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string line(text);
  line += "\r\n";
  return appendRaw(line);
}

}  // namespace vok::service
