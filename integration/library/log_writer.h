#pragma once
// The daily log of the client XML job import: one line per call, stamped with the
// time, into prefix + yyyy-mm-dd + ".log" in the log folder (the current folder when
// none is set). The day is worked out on every call, so the first line after midnight
// starts the next day's file; the file is closed between lines.
#include <string>
#include <string_view>

#include "platform/service/daily_log.h"

namespace vok::integration {

// "dd/mm/yyyy  hh:mm:ss": the stamp that starts a line on an import's screen.
std::string screenStamp();

// Text for one line of a service log: every control character written as an escape
// ("\r", "\n", "\t", "\x1b" and the like), so a value from a job file never starts a
// line of its own.
std::string escapeControls(std::string_view text);
// An entry of several lines that the program put together with CR LF between them
// (a job mail, a list of errors): each line escaped, the CR LFs kept. The values inside
// must hold no CR LF of their own (`mailLine` and `invalidValueLine` escape theirs).
std::string escapedLines(std::string_view text);

class LogWriterClass {
 public:
  std::string LOG_FOLDER;
  std::string LOG_FILE_PATH;
  std::string LOG_FILE_PREFIX;

  virtual ~LogWriterClass() = default;
  virtual void Init(std::string_view pPrefix);
  // Writes "hh:mm:ss  " + the message without trailing blanks, cut to 1,000 characters,
  // its control characters escaped: one call, one line.
  virtual void Append(std::string_view pMsg);
  // The same for an entry of several lines (`escapedLines`).
  void AppendLines(std::string_view pMsg);
  // Works out today's file and creates it when missing; whether it exists now.
  virtual bool CheckExist();

 private:
  service::DailyLog log_;
};

}  // namespace vok::integration
