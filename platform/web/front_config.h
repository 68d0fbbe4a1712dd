#pragma once
// The front server (nginx) before the portals: the only process that faces clients. It
// takes each connection, ends TLS, reads a request whole (head and body, within the
// limits below) and only then hands it to its portal on the portal's local socket, so a
// slow, stalled or oversized request never reaches a portal worker; idle kept-alive
// connections stay with it. This writes its configuration (one file, the same for the
// run command, the service and the tests) and runs it.
//
// Limits held here, per portal:
// - the request line and headers: 8 KB a line, 32 KB in all (414, the site's own page, or
//   400 for headers);
// - the body, for every method: maxPostBytes() on the portal's upload pages, a form's
//   values (kFormValuesBytes) anywhere else (413, the site's own page);
// - a body larger than a login form's (SiteSettings::kLoginFormBytes), or one that does
//   not say its length, only from a logged-in session: the front asks the portal before it
//   reads a byte of it (403, the site's own page); a smaller one is held in memory, so only
//   a logged-in session's body ever waits in a file of the front's folder;
// - methods: GET, HEAD and POST only (405, the site's own page);
// - time: the head within `headerSeconds` (a TLS handshake too), the body with no gap
//   longer than `bodySeconds` (408, the site's own page, where nginx answers);
// - requests in progress per client address (`connectionsPerAddress`, 429, the site's
//   own page); a connection's answer queued in the kernel (a fixed send buffer), and a
//   burst of connections waiting to be taken (a long listen queue), so one address's
//   many unread downloads slow no other client;
// - lengths and codings nginx refuses itself: a doubled or unreadable Content-Length,
//   Content-Length beside Transfer-Encoding (400), a coding other than chunked (501).
// With TLS, 1.2 and 1.3 only, TLS 1.2 with forward-secret AEAD suites only.
// The web folder's scripts, styles and images (and its logged-in folders, to a logged-in
// session) are sent by nginx from the file, never read whole into a portal; so is a file
// the portal gives out (kFrontFileHeader). What nginx refuses gets the site's page, read
// without the request's body; while a portal does not answer, the site's page for "not
// available" that the portal drew at its start (unavailablePagePath).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/site.h"

namespace vok::web {

struct FrontSite {
  std::string name;  // the portal's name (its logs)
  std::string listenAddress;
  int port = 0;
  std::string certificateFile;  // TLS when both are set
  std::string keyFile;
  std::string socketPath;  // the portal's local socket
  std::vector<std::string> uploadPages;
  std::string webFolder;      // the portal's web folder (absolute); empty: none
  long long formBytes = 0;    // a post's body on any page but the upload pages
  long long uploadBytes = 0;  // on the upload pages
};

// The front's listener and limits for a portal as its settings give them.
FrontSite frontSiteOf(const SiteSettings& site);

struct FrontSettings {
  std::string folder;  // the configuration, process id, logs and buffered bodies
  std::vector<FrontSite> sites;
  int headerSeconds = 15;
  int bodySeconds = 15;
  // Requests in progress at once per client address (an idle kept-alive connection is not
  // one). Generous: 200 people behind one office router with a few each.
  int connectionsPerAddress = 1200;
  int workers = 2;
  // Started by root, nginx's master alone stays root (to bind the ports); its workers, the
  // processes facing clients, run as this user and group (front_server.h). Blank: as the
  // starting user.
  std::string workerUser;
  // Each of nginx's logs past this is set aside once (".1", the previous one replaced) and
  // started anew, so the two never hold more than about twice this.
  long long logBytes = 16LL << 20;
};

// The configuration's text; empty (with `problem`) when a value cannot go in it.
std::string frontConfigText(const FrontSettings& front, std::string& problem);
// The configuration file in the front's folder.
std::string frontConfigPath(const FrontSettings& front);
// The address a refused request's page is drawn at: the front hands the portal the status
// in a header of its own, on the portal's local socket only.
inline constexpr const char* kRefusedPagePath = "/_vok_refused";
inline constexpr const char* kRefusedStatusHeader = "X-Vok-Refused";
// The front's question to the portal, on its local socket only: is the request's session
// logged in (204) or not (403)?
inline constexpr const char* kSessionCheckPath = "/_vok_session";
inline constexpr const char* kSessionCheckHeader = "X-Vok-Session-Check";
// The header that carries the client's address to the portal.
inline constexpr const char* kClientAddressHeader = "X-Real-IP";
// The site's page for "not available" that the front sends while the portal behind
// `socketPath` does not answer; the portal draws it at each start (beside its socket).
std::string unavailablePagePath(const std::string& socketPath);
// A file of the web folder the portal gives out (`way`, relative to the folder) is sent by
// the front from the file when the portal answers with this header naming the address
// returned here; empty when the front cannot send it (no front, a folder or a name nginx
// cannot be given), and the portal sends it itself.
inline constexpr const char* kFrontFileHeader = "X-Accel-Redirect";
std::string frontFileAddress(const SiteSettings& site, const std::filesystem::path& way);

}  // namespace vok::web
