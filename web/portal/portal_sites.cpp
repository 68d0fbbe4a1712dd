// The server objects' settings of both portals, from the SYSTABLE settings.
#include <cstdlib>

#include "services/settings/settings_access.h"
#include "web/portal/portal_pages.h"
#include "web/portal/portal_texts.h"

namespace vok::portal {

namespace {

// A setting that is not there and one that is all blanks both come back empty, so callers need a
// single test for their default.
std::string setting(const char* name) {
  auto v = services::readSystableValue(name);
  if (!v) return {};
  while (!v->empty() && v->back() == ' ') v->pop_back();
  return *v;
}

int portSetting(const char* name, int fallback) {
  const std::string v = setting(name);
  // The length check keeps the number well inside atoi's range. "70000" still passes here and
  // falls back at the range check below, as does "0".
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 5) return fallback;
  const int port = std::atoi(v.c_str());
  return port > 0 && port < 65536 ? port : fallback;
}

web::SiteSettings common() {
  web::SiteSettings s;
  const std::string listen = setting("Portal Listen Address");
  // Without the setting the portal listens on loopback and is reached from the same machine alone.
  s.listenAddress = listen.empty() ? "127.0.0.1" : listen;
  s.certificateFile = setting("Portal Certificate File");
  s.keyFile = setting("Portal Key File");
  s.webFolder = setting("Portal Web Folder");
  s.sessionTokenKey = setting("Portal Session Key");
  s.footerTag = "PageFooterTag";
  // Two hours.
  s.sessionExpirySeconds = 7200;
  return s;
}

}  // namespace

web::SiteSettings clientSite() {
  web::SiteSettings s = common();
  s.portal = "client";
  s.port = portSetting("Client Portal Port", 8888);
  s.title = kProductTitle;
  s.defaultPage = "IndexPage";
  s.loginPage = "LoginForm";
  s.headerTag = "PageHeaderTag";
  return s;
}

// Differs from clientSite in port, title, pages and header; listen address, certificate, web
// folder and session key come from the same settings through common().
web::SiteSettings agentSite() {
  web::SiteSettings s = common();
  s.portal = "agent";
  s.port = portSetting("Agent Portal Port", 8881);
  s.title = kAgentTitle;
  s.defaultPage = "Agent_IndexPage";
  s.loginPage = "Agent_LoginForm";
  s.headerTag = "Agent_PageHeaderTag";
  return s;
}

}  // namespace vok::portal
