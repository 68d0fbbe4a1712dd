#pragma once
// The SMTP settings of the import services, read once at start from `SYSTABLE`
// ("SmtpDomain", "SmtpDefaultServer", "SmtpSenderAddress", "SmtpDefaultPort",
// "PDF-Folder"); a missing row is added with its default so the setting shows in the
// settings list. Unlike the desktop's set-up it knows no logged-in operator.
#include <cstdint>
#include <string>

namespace vok::integration {

struct ServiceEmail {
  std::string domain;
  std::string server;
  std::string sender;
  std::string recipient;
  std::uint16_t port = 25;
  std::string pdfFolder;
  // The sender setting's row was blank or missing (the partner service refuses to start).
  bool senderSettingBlank = true;
};

ServiceEmail SetupServiceEmail();

// A `SYSTABLE` value: nullopt when there is no row (nothing is added).
struct SystableRead {
  bool found = false;
  std::string value;
  bool failed = false;  // the database refused the read
};
SystableRead readSystableRow(const std::string& name);
// Adds a row (ignoring one that is already there).
bool addSystableRow(const std::string& name, const std::string& value);

}  // namespace vok::integration
