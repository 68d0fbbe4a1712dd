#include "platform/web/front_config.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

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

// The proxying every page location shares: the request whole before the portal sees it,
// the client's address from the connection (never from what the client sent).
void proxyTo(std::ostringstream& c, const FrontSite& s, long long bodyBytes) {
  c << "      client_max_body_size " << bodyBytes << ";\n"
    << "      proxy_pass http://unix:" << s.socketPath << ";\n";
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
  return s;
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
    // A body past 16 KB waits in a file of the folder until it is whole.
    << "  client_body_buffer_size 16k;\n"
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
    << "  proxy_set_header Host $http_host;\n"
    << "  proxy_set_header " << kClientAddressHeader << " $remote_addr;\n"
    << "  proxy_set_header X-Forwarded-For $remote_addr;\n"
    << "  proxy_set_header X-Forwarded-Proto $scheme;\n"
    << "  proxy_set_header " << kRefusedStatusHeader << " \"\";\n";
  for (const auto& s : front.sites) {
    const bool tls = !s.certificateFile.empty() && !s.keyFile.empty();
    c << "  # The " << s.name << " portal.\n"
      << "  server {\n"
      << "    listen " << listenOf(s) << (tls ? " ssl" : "") << ";\n"
      << "    server_name _;\n";
    if (tls)
      c << "    ssl_certificate " << quoted(s.certificateFile) << ";\n"
        << "    ssl_certificate_key " << quoted(s.keyFile) << ";\n"
        << "    ssl_protocols TLSv1.2 TLSv1.3;\n"
        << "    ssl_session_cache shared:tls_" << s.name << ":1m;\n";
    c << "    limit_conn per_address " << front.connectionsPerAddress << ";\n"
      << "    if ($request_method !~ ^(GET|HEAD|POST)$) { return 405; }\n"
      // The site's own page for what nginx refuses of a request that a browser can send;
      // the status stays the refusal's.
      << "    error_page 408 413 429 502 503 504 " << kRefusedPagePath << ";\n"
      << "    location = " << kRefusedPagePath << " {\n"
      << "      internal;\n"
      << "      proxy_method GET;\n"
      << "      proxy_pass_request_body off;\n"
      << "      proxy_set_header Content-Length \"\";\n"
      << "      proxy_set_header " << kRefusedStatusHeader << " $status;\n"
      << "      proxy_pass http://unix:" << s.socketPath << ":" << kRefusedPagePath << ";\n"
      << "    }\n";
    if (!s.uploadPages.empty()) {
      c << "    location ~* /(";
      for (std::size_t i = 0; i < s.uploadPages.size(); ++i)
        c << (i ? "|" : "") << escapedDots(s.uploadPages[i]);
      c << ")$ {\n";
      proxyTo(c, s, s.uploadBytes);
      c << "    }\n";
    }
    c << "    location / {\n";
    proxyTo(c, s, s.formBytes);
    c << "    }\n"
      << "  }\n";
  }
  c << "}\n";
  return c.str();
}

}  // namespace vok::web
