/*
 * Writes a service's daily log and makes text fit for it. Both append calls first run
 * `CheckExist`, which rebuilds the log from the current folder, prefix and day, so a changed
 * folder or prefix takes effect with the next line.
 */
#include "integration/library/log_writer.h"

#include <filesystem>

#include "integration/library/field_values.h"
#include "platform/base/text_util.h"

namespace vok::integration {

std::string screenStamp() { return slashDate(Date::today()) + "  " + hhmmss(Time::now()); }

void LogWriterClass::Init(std::string_view pPrefix) { LOG_FILE_PREFIX = std::string(utf8Cut(pPrefix, 19)); }

bool LogWriterClass::CheckExist() {
  if (LOG_FOLDER.empty()) {
    // The error code form keeps a failing lookup of the current folder from throwing. The folder
    // found is kept in `LOG_FOLDER` for later calls.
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
  // A lost line is not reported.
  (void)log_.appendLine(hhmmss(Time::now()) + "  " + escapeControls(clip(pMsg)), 1000);
}

void LogWriterClass::AppendLines(std::string_view pMsg) {
  CheckExist();
  (void)log_.appendLine(hhmmss(Time::now()) + "  " + escapedLines(clip(pMsg)), 1000);
}

std::string escapeControls(std::string_view text) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be escaped as
    // controls.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f)
      out += ch;
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

std::string escapedLines(std::string_view text) {
  std::string out;
  // "a\r\nb\nc" keeps its CR LF, while the lone LF before "c" becomes a visible \n.
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("\r\n", at);
    out += escapeControls(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return out;
    out += "\r\n";
    at = end + 2;
  }
}

}  // namespace vok::integration
