#include "platform/web/front_config.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/web/assets.h"
#include "platform/web/reply_headers.h"

namespace vok::web {

namespace {

// A value nginx reads as one quoted word: no quote, backslash, variable or line break.
bool quotable(const std::string& v) { return v.find_first_of("\"\\$\r\n{};") == std::string::npos; }

std::string quoted(const std::string& v) { return "\"" + v + "\""; }

// A page name as it goes into the upload pages' pattern: letters, digits, "_" and ".".
bool plainPage(const std::string& p) {
  return !p.empty() && std::all_of(p.begin(), p.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
}

std::string escapedDots(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == '.') out += '\\';
    out += c;
  }
  return out;
}

std::string listenOf(const FrontSite& s) {
  const std::string host =
      s.listenAddress.find(':') != std::string::npos ? "[" + s.listenAddress + "]" : s.listenAddress;
  return host + ":" + std::to_string(s.port);
}

// The headers of every hand-on to a portal. nginx drops the headers of the level above from
// a location that sets any of its own, so each location sets them all: the client's
// address from the connection (whatever the client sent under these names), the refused
// status and the session check only where the front means them.
void portalHeaders(std::ostringstream& c, const std::string& refusedStatus = "\"\"",
                   bool sessionCheck = false) {
  c << "      proxy_set_header Host $http_host;\n"
    << "      proxy_set_header " << kClientAddressHeader << " $remote_addr;\n"
    << "      proxy_set_header X-Forwarded-For $remote_addr;\n"
    << "      proxy_set_header X-Forwarded-Proto $scheme;\n"
    << "      proxy_set_header " << kRefusedStatusHeader << " " << refusedStatus << ";\n"
    << "      proxy_set_header " << kSessionCheckHeader << " " << (sessionCheck ? "1" : "\"\"") << ";\n";
}

// A page's road: its body within `bodyBytes`, and past what a login form carries only from
// a logged-in session (asked before a byte of it is read); the request whole before the
// portal sees it.
void pageRoad(std::ostringstream& c, const FrontSite& s, long long bodyBytes) {
  c << "      client_max_body_size " << bodyBytes << ";\n"
    << "      auth_request /_vok_body;\n";
  portalHeaders(c);
  c << "      proxy_pass http://unix:" << s.socketPath << ";\n";
}

// A question to the portal that carries no body (none is read for it).
void bodilessRoad(std::ostringstream& c, const FrontSite& s, const char* path,
                  const std::string& refusedStatus, bool sessionCheck) {
  c << "      proxy_pass_request_body off;\n"
    << "      proxy_set_header Content-Length \"\";\n";
  portalHeaders(c, refusedStatus, sessionCheck);
  c << "      proxy_pass http://unix:" << s.socketPath << (path ? std::string(":") + path : std::string())
    << ";\n";
}

// TLS 1.2's suites: forward-secret key exchange and authenticated encryption only.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// The statuses the site's own page answers when nginx refuses a request (the status
// stays the refusal's; 413 has a road of its own), and those of a portal that did not answer or could not
// tell (its socket refused, a session check that failed), all answered as "not available".
constexpr const char* kRefusedStatuses = "403 405 408 414 429";
constexpr const char* kUnansweredStatuses = "500 502 503 504";

// Where the refused page is drawn by the portal (an include of the front's own answer),
// where the front keeps the site's page for "not available", and where a file of the web
// folder the portal gives out is sent from.
constexpr const char* kRefusedPartPath = "/_vok_refused_page";
constexpr const char* kRefusalPath = "/_vok_refusal";
constexpr const char* kUnavailablePath = "/_vok_unavailable";
constexpr const char* kFrontFilePrefix = "/_vok_file/";

// Every listener: room for a burst of connections in the kernel's queue (nginx's own 511
// overflows under one address's burst, and every other client's connection then waits
// for the kernel to send its SYN again: one second, then three, seven); and a fixed send
// buffer per connection, as the kernel's own grows to megabytes for a client that never
// reads, and a thousand such from one address press the kernel's memory for every
// connection of the machine.
constexpr const char* kListenOptions = " backlog=4096 sndbuf=64k";

// A way in the web folder that nginx takes as an address as it is.
bool plainWay(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '.' || ch == '-' || ch == '~' || ch == '/';
  });
}

// The security headers on what nginx answers itself (`always`: on a refusal too).
void frontSecurityHeaders(std::ostringstream& c) {
  for (const auto& [name, value] : kSecurityHeaders)
    c << "      add_header " << name << " " << quoted(value) << " always;\n";
  c << "      add_header Cache-Control no-store always;\n";
}

// A Content-Length of at most `most` bytes, as decimal digits (leading zeros aside).
std::string atMostPattern(long long most) {
  const std::string n = std::to_string(most);
  std::string p = n.size() > 1 ? "\\d{1," + std::to_string(n.size() - 1) + "}" : std::string();
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (n[i] == '0') continue;
    const std::string rest = i + 1 < n.size() ? "\\d{" + std::to_string(n.size() - i - 1) + "}" : "";
    p += (p.empty() ? "" : "|") + n.substr(0, i) + "[0-" + std::string(1, static_cast<char>(n[i] - 1)) + "]" +
         rest;
  }
  return p + (p.empty() ? "" : "|") + n;
}

// The web folder's files nginx gives out itself (never read whole into a portal): a name
// with an extension under `folders`, no part of the way hidden. A name without one may be
// a page (the portal's pages come before its files) and goes to the portal.
std::string folderPattern(const char* folders) {
  return std::string("\"^/(?i:") + folders + ")(?:/[^./][^/]*)*/[^./][^/]*\\.[^/]*$\"";
}

// What a file of the web folder is sent with: the portal's own headers for it.
void folderFile(std::ostringstream& c, const FrontSite& s) {
  c << "      root " << quoted(s.webFolder)
    << ";\n"
    // A link on the way could lead out of the folder.
    << "      disable_symlinks on from=$document_root;\n"
    << "      charset utf-8;\n"
    << "      charset_types text/css text/javascript;\n";
  for (const auto& [name, value] : kSecurityHeaders)
    c << "      add_header " << name << " " << quoted(value) << ";\n";
  c << "      add_header Cache-Control no-store;\n"
    << "      try_files $uri @vok_page;\n";
}

}  // namespace

FrontSite frontSiteOf(const SiteSettings& site) {
  FrontSite s;
  s.name = site.portal;
  s.listenAddress = site.listenAddress;
  s.port = site.port;
  s.certificateFile = site.certificateFile;
  s.keyFile = site.keyFile;
  s.socketPath = site.socketPath;
  s.uploadPages = site.uploadPages;
  s.formBytes = SiteSettings::kFormValuesBytes;
  s.uploadBytes = site.maxPostBytes();
  // nginx's folder is its own, not the portal's: the web folder as the portal finds it.
  std::error_code ec;
  if (!site.webFolder.empty())
    s.webFolder = std::filesystem::absolute(site.webFolder, ec).lexically_normal().string();
  if (ec) s.webFolder = site.webFolder;
  return s;
}

std::string unavailablePagePath(const std::string& socketPath) {
  std::filesystem::path p(socketPath);
  p.replace_extension();
  return p.string() + "-unavailable.html";
}

std::string frontFileAddress(const SiteSettings& site, const std::filesystem::path& way) {
  if (site.socketPath.empty()) return {};
  const std::string folder = frontSiteOf(site).webFolder;
  const std::string w = way.generic_string();
  if (folder.empty() || !quotable(folder) || !plainWay(w) || w.front() == '/') return {};
  return kFrontFilePrefix + w;
}

std::string frontConfigPath(const FrontSettings& front) {
  return (std::filesystem::path(front.folder) / "nginx.conf").string();
}

std::string frontConfigText(const FrontSettings& front, std::string& problem) {
  const std::string& f = front.folder;
  if (!front.workerUser.empty() && !plainPage(front.workerUser)) {
    problem = "The front server's user \"" + front.workerUser + "\" cannot be used.";
    return {};
  }
  if (f.empty() || !quotable(f)) {
    problem = "The front server's folder \"" + f + "\" cannot be used.";
    return {};
  }
  for (const auto& s : front.sites) {
    const bool tls = !s.certificateFile.empty() && !s.keyFile.empty();
    if (s.port <= 0 || s.port > 65535 || s.listenAddress.empty() || !quotable(s.listenAddress) ||
        s.listenAddress.find(' ') != std::string::npos || s.socketPath.empty() || !quotable(s.socketPath) ||
        s.socketPath.find_first_of(": ") != std::string::npos ||
        (tls && (!quotable(s.certificateFile) || !quotable(s.keyFile))) ||
        !std::all_of(s.uploadPages.begin(), s.uploadPages.end(), plainPage)) {
      problem = "The " + s.name + " portal's address, port, socket, certificate or key cannot be used.";
      return {};
    }
  }
  std::ostringstream c;
  c << "# Written by the portals' start (platform/web/front_config.cpp): changes are lost.\n"
    << "daemon off;\n";
  // The workers' own user and group: the group alone shares the portals' sockets.
  if (!front.workerUser.empty()) c << "user " << front.workerUser << " " << front.workerUser << ";\n";
  c << "worker_processes " << std::max(front.workers, 1) << ";\n"
    << "pid " << quoted(f + "/nginx.pid") << ";\n"
    << "error_log " << quoted(f + "/error.log") << " warn;\n"
    << "worker_rlimit_nofile 16384;\n"
    << "events { worker_connections 8192; }\n"
    << "http {\n"
    << "  access_log " << quoted(f + "/access.log") << ";\n"
    << "  client_body_temp_path " << quoted(f + "/temp/body") << ";\n"
    << "  proxy_temp_path " << quoted(f + "/temp/proxy") << ";\n"
    << "  fastcgi_temp_path " << quoted(f + "/temp/fastcgi") << ";\n"
    << "  uwsgi_temp_path " << quoted(f + "/temp/uwsgi") << ";\n"
    << "  scgi_temp_path " << quoted(f + "/temp/scgi") << ";\n"
    << "  server_tokens off;\n"
    // The request line and headers: a line past 8 KB is 414, headers past 32 KB are 400.
    << "  client_header_buffer_size 1k;\n"
    << "  large_client_header_buffers 4 8k;\n"
    << "  client_header_timeout " << front.headerSeconds << "s;\n"
    << "  client_body_timeout " << front.bodySeconds
    << "s;\n"
    // A body past what a login form carries waits in a file of the folder until it is
    // whole (only a logged-in session's: see $vok_small_body below).
    << "  client_body_buffer_size " << SiteSettings::kLoginFormBytes << ";\n"
    << "  send_timeout 60s;\n"
    << "  keepalive_timeout 30s;\n"
    << "  keepalive_requests 1000;\n"
    << "  reset_timedout_connection on;\n"
    << "  limit_conn_zone $binary_remote_addr zone=per_address:10m;\n"
    << "  limit_conn_status 429;\n"
    << "  proxy_request_buffering on;\n"
    << "  proxy_buffering on;\n"
    << "  proxy_http_version 1.0;\n"
    << "  proxy_connect_timeout 10s;\n"
    << "  proxy_send_timeout 60s;\n"
    << "  proxy_read_timeout 300s;\n"
    // The web folder's files, with the types the portal sends them with.
    << "  types { text/html html htm; text/css css; text/javascript js; image/png png; image/gif gif; "
       "image/jpeg jpg jpeg; image/svg+xml svg; image/x-icon ico; application/pdf pdf; }\n"
    << "  default_type application/octet-stream;\n"
    << "  sendfile on;\n"
    // A body that says it is no larger than a login form's, or none: taken without asking
    // the portal, and held in memory (client_body_buffer_size), never in a file.
    << "  map \"$http_transfer_encoding|$http_content_length\" $vok_small_body {\n"
    << "    default 0;\n"
    << "    \"~^\\|(" << atMostPattern(SiteSettings::kLoginFormBytes) << ")?$\" 1;\n"
    << "  }\n";
  for (const auto& s : front.sites) {
    const bool tls = !s.certificateFile.empty() && !s.keyFile.empty();
    c << "  # The " << s.name << " portal.\n"
      << "  server {\n"
      << "    listen " << listenOf(s) << (tls ? " ssl" : "") << kListenOptions << ";\n"
      << "    server_name _;\n";
    if (tls)
      c << "    ssl_certificate " << quoted(s.certificateFile) << ";\n"
        << "    ssl_certificate_key " << quoted(s.keyFile) << ";\n"
        << "    ssl_protocols TLSv1.2 TLSv1.3;\n"
        // TLS 1.2 with forward secrecy and authenticated encryption only (TLS 1.3's own
        // suites all are).
        << "    ssl_ciphers " << kTls12Ciphers << ";\n"
        << "    ssl_prefer_server_ciphers off;\n"
        << "    ssl_session_cache shared:tls_" << s.name << ":1m;\n";
    c << "    limit_conn per_address " << front.connectionsPerAddress << ";\n"
      << "    if ($request_method !~ ^(GET|HEAD|POST)$) { return 405; }\n"
      // The site's own page for what nginx refuses of a request; the status stays the
      // refusal's. A portal that did not answer is "not available" (503). The road of a
      // body too large may refuse again, so error pages may chain.
      << "    recursive_error_pages on;\n"
      << "    error_page " << kRefusedStatuses << " " << kRefusalPath << "?status=$status;\n"
      << "    error_page 413 " << kRefusedPagePath << ";\n"
      << "    error_page " << kUnansweredStatuses << " =503 " << kRefusalPath
      << "?status=503;\n"
      // The page is the front's own answer, which includes the portal's drawing of it (a
      // question without a body): nothing of the request's body is read for it (a refused
      // method's, a session's that may not send one, one past the connection limit, one of
      // unsaid length not sent yet), only dropped, so the page goes at once whatever the
      // method and body.
      << "    location = " << kRefusalPath << " {\n"
      << "      internal;\n"
      << "      client_max_body_size 0;\n"
      << "      ssi on;\n"
      << "      types { }\n"
      << "      default_type text/html;\n"
      << "      charset utf-8;\n";
    frontSecurityHeaders(c);
    c << "      return 200 '<!--# include virtual=\"" << kRefusedPartPath << "?status=$arg_status\" -->';\n"
      << "    }\n"
      << "    location = " << kRefusedPartPath << " {\n"
      << "      internal;\n"
      // Asked without a body: no size is held against the request's.
      << "      client_max_body_size 0;\n"
      // A portal that does not answer: the site's page it drew at its start.
      << "      error_page " << kUnansweredStatuses << " = " << kUnavailablePath << ";\n";
    bodilessRoad(c, s, kRefusedPagePath, "$arg_status", false);
    c << "    }\n"
      // A body too large, which nginx is dropping: its page is the portal's answer handed
      // on as it is (a browser still sending the body loses an answer made by the front
      // itself). A chunked body's byte past it is a 413 here again, on which the page is
      // drawn the same.
      << "    location = " << kRefusedPagePath << " {\n"
      << "      internal;\n"
      << "      client_max_body_size 1;\n"
      << "      error_page 413 = @vok_too_large;\n"
      << "      error_page " << kUnansweredStatuses << " =503 " << kUnavailablePath << ";\n";
    bodilessRoad(c, s, kRefusedPagePath, "413", false);
    c << "    }\n"
      << "    location @vok_too_large {\n"
      << "      error_page " << kUnansweredStatuses << " =503 " << kUnavailablePath << ";\n";
    bodilessRoad(c, s, nullptr, "413", false);
    c << "    }\n"
      << "    location = " << kUnavailablePath << " {\n"
      << "      internal;\n"
      << "      client_max_body_size 0;\n"
      << "      alias " << quoted(unavailablePagePath(s.socketPath)) << ";\n"
      << "      types { }\n"
      << "      default_type text/html;\n"
      << "      charset utf-8;\n"
      << "      etag off;\n";
    frontSecurityHeaders(c);
    c << "    }\n"
      // Whether the session is logged in, asked before a body larger than a login form's is
      // read (its bytes wait in the connection until then) and before a file of the
      // logged-in folders goes out.
      << "    location = /_vok_body {\n"
      << "      internal;\n"
      << "      client_max_body_size 0;\n"
      << "      if ($vok_small_body) { return 204; }\n";
    bodilessRoad(c, s, kSessionCheckPath, "\"\"", true);
    c << "    }\n"
      << "    location = /_vok_login {\n"
      << "      internal;\n"
      << "      client_max_body_size 0;\n";
    bodilessRoad(c, s, kSessionCheckPath, "\"\"", true);
    c << "    }\n";
    // The kit's own files come from the portal, before the web folder's.
    for (const auto& asset : kitAssetPaths()) {
      c << "    location = " << asset << " {\n";
      pageRoad(c, s, s.formBytes);
      c << "    }\n";
    }
    if (!s.uploadPages.empty()) {
      c << "    location ~* /(";
      for (std::size_t i = 0; i < s.uploadPages.size(); ++i)
        c << (i ? "|" : "") << escapedDots(s.uploadPages[i]);
      c << ")$ {\n";
      pageRoad(c, s, s.uploadBytes);
      c << "    }\n";
    }
    // A folder whose name nginx cannot be given stays the portal's to send.
    if (!s.webFolder.empty() && quotable(s.webFolder)) {
      // Scripts, styles and images to anyone; the logged-in folders to a logged-in session
      // only, "Not Found" to any other as the portal answers; nothing else of the folder.
      c << "    location ~ " << folderPattern("scripts|styles|images") << " {\n"
        << "      client_max_body_size " << s.formBytes << ";\n"
        << "      auth_request /_vok_body;\n";
      folderFile(c, s);
      c << "    }\n"
        << "    location ~ " << folderPattern("loggedin|secure") << " {\n"
        << "      client_max_body_size " << s.formBytes << ";\n"
        << "      auth_request /_vok_login;\n"
        << "      error_page 403 = @vok_missing;\n"
        << "      error_page 405 408 414 429 " << kRefusalPath << "?status=$status;\n"
        << "      error_page 413 " << kRefusedPagePath << ";\n"
        << "      error_page " << kUnansweredStatuses << " =503 " << kRefusalPath << "?status=503;\n";
      folderFile(c, s);
      c << "    }\n"
        << "    location @vok_missing {\n"
        << "      types { }\n"
        << "      default_type \"text/plain; charset=utf-8\";\n";
      for (const auto& [name, value] : kSecurityHeaders)
        c << "      add_header " << name << " " << quoted(value) << " always;\n";
      c << "      add_header Cache-Control no-store always;\n"
        << "      return 404 \"Not Found\";\n"
        << "    }\n"
        // A file the portal gives out (its pages come first: a name without an extension,
        // a way nginx did not take above), sent from the file with the same refusals.
        << "    location ^~ " << kFrontFilePrefix << " {\n"
        << "      internal;\n"
        << "      alias " << quoted(s.webFolder + "/") << ";\n"
        << "      disable_symlinks on from=$document_root;\n"
        << "      error_page 403 404 = @vok_missing;\n"
        << "      charset utf-8;\n"
        << "      charset_types text/css text/javascript;\n";
      frontSecurityHeaders(c);
      c << "    }\n"
        << "    location @vok_page {\n"
        << "      client_max_body_size " << s.formBytes << ";\n";
      portalHeaders(c);
      c << "      proxy_pass http://unix:" << s.socketPath << ";\n"
        << "    }\n";
    }
    c << "    location / {\n";
    pageRoad(c, s, s.formBytes);
    c << "    }\n"
      << "  }\n";
  }
  c << "}\n";
  return c.str();
}

}  // namespace vok::web
