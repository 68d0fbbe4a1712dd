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

class LogWriterClass {
 public:
  std::string LOG_FOLDER;
  std::string LOG_FILE_PATH;
  std::string LOG_FILE_PREFIX;

  virtual ~LogWriterClass() = default;
  virtual void Init(std::string_view pPrefix);
  // Writes "hh:mm:ss  " + the message without trailing blanks, cut to 1,000 characters.
  virtual void Append(std::string_view pMsg);
  // Works out today's file and creates it when missing; whether it exists now.
  virtual bool CheckExist();

 private:
  service::DailyLog log_;
};

}  // namespace vok::integration
