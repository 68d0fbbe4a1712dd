#include "integration/library/log_writer.h"

#include <filesystem>

#include "integration/library/field_values.h"
#include "platform/base/text_util.h"

namespace vok::integration {

std::string screenStamp() { return slashDate(Date::today()) + "  " + hhmmss(Time::now()); }

void LogWriterClass::Init(std::string_view pPrefix) { LOG_FILE_PREFIX = std::string(utf8Cut(pPrefix, 19)); }

bool LogWriterClass::CheckExist() {
  if (LOG_FOLDER.empty()) {
    std::error_code ec;
    LOG_FOLDER = std::filesystem::current_path(ec).string();
  }
  log_ = service::DailyLog(LOG_FOLDER, LOG_FILE_PREFIX, service::LogDate::Dashed, ".log");
  LOG_FILE_PATH = log_.prepare();
  std::error_code ec;
  return std::filesystem::exists(LOG_FILE_PATH, ec);
}

void LogWriterClass::Append(std::string_view pMsg) {
  CheckExist();
  (void)log_.appendLine(hhmmss(Time::now()) + "  " + clip(pMsg), 1000);  // a lost line is not reported
}

}  // namespace vok::integration
