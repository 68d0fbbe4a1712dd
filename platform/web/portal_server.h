#pragma once
// One server object per portal, on cpp-httplib: it reads each request into a
// RequestContext with the request's session and client address, refuses a POST without
// the session's token, hands the request to the portal's router and writes the reply
// with the session cookie and the security headers. Behind the front server
// (front_config.h) it listens on its local socket and gets every request whole; without
// one, in plain HTTP on its address and port (tests, a portal run by hand on loopback).
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/web/routes.h"
#include "platform/web/site.h"

namespace vok::web {

// One line of the request log (the server window's list): port, client address, method
// and path.
using RequestLogger = std::function<void(int port, const std::string& client, const std::string& method,
                                         const std::string& path)>;

class PortalServer {
 public:
  PortalServer(SiteSettings site, Routes routes);
  ~PortalServer();
  PortalServer(const PortalServer&) = delete;
  PortalServer& operator=(const PortalServer&) = delete;

  // Binds and starts serving on a thread of its own; false (with problem()) when the
  // socket, or the address and port, cannot be bound.
  bool start();
  void stop();
  int port() const { return port_; }
  const std::string& problem() const { return problem_; }
  const SiteSettings& site() const { return site_; }
  long long pagesServed() const { return served_; }
  void setLogger(RequestLogger logger) { logger_ = std::move(logger); }

  struct Impl;

 private:
  SiteSettings site_;
  Routes routes_;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  int port_ = 0;
  std::string problem_;
  std::atomic<long long> served_{0};
  RequestLogger logger_;
};

}  // namespace vok::web
