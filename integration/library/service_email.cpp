/*
 * Builds the mail settings of the import services from SYSTABLE rows. SetupServiceEmail reads one
 * row after another and adds a default for a row it does not find. The domain has to come first,
 * because the server and the sender fall back on it.
 */
#include "integration/library/service_email.h"

#include <cstdlib>
#include <filesystem>

#include "dictionary/reads/systable.h"
#include "platform/base/text_util.h"

namespace vok::integration {

// The name is cut to 50 characters just as addSystableRow cuts it, so a long name finds the row
// added under it.
SystableRead readSystableRow(const std::string& name) {
  dict::SYSTABLE_Record row;
  const table::RowRead read = dict::readRow(row, utf8Cut(name, 50));
  return {read.found, read.found ? row.VARIABLEVALUE.clip() : std::string(), read.failed};
}

bool addSystableRow(const std::string& name, const std::string& value) {
  db::Statement st;
  return st.run("INSERT IGNORE INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?)",
                {std::string(utf8Cut(name, 50)), std::string(utf8Cut(value, 254))});
}

ServiceEmail SetupServiceEmail() {
  ServiceEmail e;
  if (auto r = readSystableRow("SmtpDomain"); r.found) {
    e.domain = std::string(utf8Cut(r.value, 80));
  } else {
    addSystableRow("SmtpDomain", "");
  }
  if (auto r = readSystableRow("SmtpDefaultServer"); r.found) {
    e.server = std::string(utf8Cut(r.value, 80));
  } else {
    e.server = e.domain;
    addSystableRow("SmtpDefaultServer", e.domain);
  }
  if (auto r = readSystableRow("SmtpSenderAddress"); r.found) {
    e.sender = r.value;
    // With no row the flag keeps its initial true, so the made-up "admin@" address does not count
    // as a setting.
    e.senderSettingBlank = r.value.empty();
  } else {
    e.sender = "admin@" + e.domain;
    addSystableRow("SmtpSenderAddress", "");
  }
  e.recipient = e.sender;
  if (auto r = readSystableRow("SmtpDefaultPort"); r.found) {
    const long port = std::strtol(r.value.c_str(), nullptr, 10);
    // A port outside 1 to 65535 becomes 0: "587" gives 587, while "70000" and "abc" both give 0.
    e.port = port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
  } else {
    e.port = 25;
    addSystableRow("SmtpDefaultPort", "25");
  }
  if (auto r = readSystableRow("PDF-Folder"); r.found) {
    e.pdfFolder = std::string(utf8Cut(r.value, 200));
  } else {
    std::error_code ec;
    e.pdfFolder = std::filesystem::current_path(ec).string();
    addSystableRow("PDF-Folder", e.pdfFolder);
  }
  return e;
}

}  // namespace vok::integration
