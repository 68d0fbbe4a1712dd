/*
 * Leaves plain fields untouched and hands the rest to quoteCsv; joining does no quoting, so each
 * field must go through csvField first.
 */
#include "accounts/invoicing/csv_text.h"

#include "platform/base/text_util.h"

namespace vok::invoicing {

std::string csvField(const std::string& text, bool quoted) {
  if (!quoted && text.find_first_of(",\"\r\n") == std::string::npos) return text;
  return quoteCsv(text);
}

std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

}  // namespace vok::invoicing
