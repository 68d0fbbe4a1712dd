#pragma once
// One request of a portal: its values, its session, the reply being built and the
// thread's database connection. Everything the pages keep "per request" lives here and
// nowhere else (the server reuses its threads, so nothing of a request may stay behind
// on the thread).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/session.h"
#include "platform/db/connection.h"
#include "platform/web/named_values.h"
#include "platform/web/site.h"
#include "platform/web/web_session.h"

namespace vok::web {

class Routes;

// The value of cookie `name` in a Cookie header; empty when it has none.
std::string cookieValue(std::string_view header, std::string_view name);

class RequestContext {
 public:
  RequestContext(const SiteSettings& site, const Routes& routes, WebSession& session);

  const SiteSettings& site() const { return site_; }
  const Routes& routes() const { return routes_; }
  db::Connection& connection() const { return db::Connection::forThread(); }

  // The request.
  std::string method = "GET";
  std::string pageName;       // the part of the path after the last "/", as requested
  std::string refererPage;    // the page name of the referring address, when it had one
  bool ajax = false;          // a partial request of the page script
  bool secure = false;        // served over TLS (the front's)
  std::string clientAddress;  // the client's address (portal_server.h says whose word it is)
  std::string cookies;        // the request's Cookie header
  NamedValues values;         // query and form values
  // The files of a multipart post, as the browser sent them (the name without any
  // folder the browser put before it); a page decides where, if anywhere, they go.
  struct Upload {
    std::string field;     // the file input's name
    std::string fileName;  // the browser's name, folder parts removed
    std::string content;
  };
  std::vector<Upload> uploads;
  std::vector<std::string> refusedUploads;  // names of files larger than the site allows

  bool isPost() const { return method == "POST"; }
  std::string cookie(std::string_view name) const { return cookieValue(cookies, name); }
  std::string value(std::string_view name) const { return values.get(name); }
  bool hasValue(std::string_view name) const { return values.has(name); }
  void setValue(std::string_view name, std::string_view v) { values.set(name, v); }

  // The login this request works for: the web user of its session (login id and name),
  // this request's own object, never the program's (platform/base/session.h).
  Session& login() { return login_; }
  const Session& login() const { return login_; }

  // The session.
  WebSession& session() { return session_; }
  bool loggedIn() const { return session_.loggedIn; }
  std::string sessionValue(std::string_view name) const { return session_.values.get(name); }
  bool hasSessionValue(std::string_view name) const { return session_.values.has(name); }
  void setSessionValue(std::string_view name, std::string_view v) { session_.values.set(name, v); }
  void deleteSessionValue(std::string_view name) { session_.values.remove(name); }
  // The session's POST token, for forms and the page script.
  const std::string& token() const { return session_.csrfToken; }
  // Marks the session logged in (or out) under a new id: the id a visitor may have
  // planted before the login is worth nothing after it.
  bool logIn();
  void logOut();

  // The reply. `write` takes the kit's own template text and expands its tags
  // ("<!-- Net:s:Name -->" the session value, escaped; "<!-- Net:Name -->" the tag
  // procedure's output); `text` escapes data, so tags in data are never expanded;
  // `raw` appends markup built by code as it stands.
  void write(std::string_view templateText);
  void text(std::string_view data);
  void raw(std::string_view markup) { body.append(markup); }
  std::string body;
  std::string contentType = "text/html; charset=utf-8";
  int status = 200;
  std::string location;  // a redirect (303) when not empty
  // Further headers of the reply (a file sent as an attachment: Content-Disposition).
  std::vector<std::pair<std::string, std::string>> headers;
  // A redirect (303) to a page of this portal; a name that is not a plain page name
  // (a scheme, a host, a path) goes to the default page instead.
  void redirect(std::string_view page);
  // The same with request values for the page (each name and value URL-encoded).
  void redirect(std::string_view page, const std::vector<std::pair<std::string, std::string>>& query);
  static bool plainPageName(std::string_view page);

  // An alert shown once by the page script (the request value "alert").
  void alert(std::string_view message) { values.set("alert", message); }

 private:
  void expand(std::string_view templateText);
  int tagDepth_ = 0;
  const SiteSettings& site_;
  const Routes& routes_;
  WebSession& session_;
  Session login_;
};

}  // namespace vok::web
