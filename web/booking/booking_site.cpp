// The booking portal's site settings and the tables it knows.
#include <array>
#include <cstdlib>

#include "platform/web/html.h"
#include "services/settings/settings_access.h"
#include "web/booking/booking_pages.h"
#include "web/booking/booking_texts.h"

namespace vok::booking {

namespace {

constexpr const char* kPortSetting = "Booking Portal Port";
constexpr int kDefaultPort = 8888;

std::string bookingSetting(const char* name) {
  auto v = services::readSystableValue(name);
  if (!v) return {};
  return std::string(web::clipRight(*v));
}

// The port: the setting, written with its default when it is new, so that it shows in
// the settings lists with the value in force.
int bookingPort() {
  std::string v = bookingSetting(kPortSetting);
  if (v.empty()) {
    if (services::writeSystableValue(kPortSetting, std::to_string(kDefaultPort))) {
      // Stored; read as written from now on.
    }
    return kDefaultPort;
  }
  if (v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return kDefaultPort;
  const int port = std::atoi(v.c_str());
  return port > 0 && port < 65536 ? port : kDefaultPort;
}

}  // namespace

web::SiteSettings bookingSite() {
  web::SiteSettings s;
  s.portal = "booking";
  const std::string listen = bookingSetting("Portal Listen Address");
  s.listenAddress = listen.empty() ? "127.0.0.1" : listen;
  s.certificateFile = bookingSetting("Portal Certificate File");
  s.keyFile = bookingSetting("Portal Key File");
  s.webFolder = bookingSetting("Portal Web Folder");
  s.sessionTokenKey = bookingSetting("Portal Session Key");
  s.port = bookingPort();
  // The job form takes the job's documents with its save.
  s.uploadPages = {"updateinv"};
  s.title = kBookingTitle;
  s.defaultPage = "IndexPage";
  s.loginPage = "LoginForm";
  s.headerTag = "PageHeaderTag";
  s.footerTag = "PageFooterTag";
  s.sessionExpirySeconds = 7200;
  return s;
}

bool bookingTable(std::string_view name) {
  static constexpr std::array<std::string_view, 14> kTables = {
      "container_type", "control", "counters",  "custfile", "inv",      "inv_cont", "inv_detail",
      "inv_foj",        "locfile", "pudeladdr", "service",  "systable", "webuser",  "webusera"};
  const std::string lower = web::lowerAscii(web::clipRight(name));
  for (auto t : kTables)
    if (lower == t) return true;
  return false;
}

}  // namespace vok::booking
