#include "platform/web/portal_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/base/thread_start.h"
#include "platform/db/work.h"
#include "platform/web/assets.h"
#include "platform/web/front_config.h"
#include "platform/web/html.h"
#include "platform/web/local_http_server.h"
#include "platform/web/post_reader.h"
#include "platform/web/reply_headers.h"

namespace vok::web {

namespace {

// The server's worker threads: each runs the thread-start steps of the layers above
// (the dictionary's table objects) before it takes requests, like a procedure thread.
// Requests come whole from the front server, so no worker waits on a slow client.
class WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(int n) {
    for (int i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        runThreadStartHooks();
        for (;;) {
          std::function<void()> job;
          {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
          }
          job();
        }
      });
  }
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
    }
    ready_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool stopping_ = false;
};

void securityHeaders(httplib::Response& res) {
  for (const auto& [name, value] : kSecurityHeaders) res.set_header(name, value);
}

// The page name of a referring address of this same host; empty for another site's.
std::string refererPageOf(const httplib::Request& req) {
  const std::string referer = req.get_header_value("Referer");
  const auto scheme = referer.find("://");
  if (scheme == std::string::npos) return {};
  const auto pathAt = referer.find('/', scheme + 3);
  const std::string host =
      referer.substr(scheme + 3, pathAt == std::string::npos ? std::string::npos : pathAt - scheme - 3);
  if (host.empty() || host != req.get_header_value("Host") || pathAt == std::string::npos) return {};
  std::string path = referer.substr(pathAt);
  path = path.substr(0, path.find_first_of("?#"));
  const std::string page = path.substr(path.rfind('/') + 1);
  return RequestContext::plainPageName(page) ? page : std::string();
}

std::string contentTypeOf(const std::filesystem::path& p) {
  const std::string ext = lowerAscii(p.extension().string());
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".pdf") return "application/pdf";
  return "application/octet-stream";
}

// Whether the web folder's file at `path` may go to this request: the site's scripts,
// styles and images to anyone, its "loggedin" and "secure" folders to a logged-in session
// only, nothing else of the folder (uploads, settings, any other file) to anybody.
bool folderServes(const std::string& path, bool loggedIn) {
  std::string_view p = path;
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  const auto slash = p.find('/');
  if (slash == std::string_view::npos) return false;
  // No hidden file or folder anywhere on the way.
  if (p.find("/.") != std::string_view::npos || p.front() == '.') return false;
  const std::string first = lowerAscii(p.substr(0, slash));
  if (first == "scripts" || first == "styles" || first == "images") return true;
  if (first == "loggedin" || first == "secure") return loggedIn;
  return false;
}

// The web folder's file at `path`, as the front finds one: a regular file inside the
// folder, no symbolic link on the way below it (a link could lead anywhere, a logged-in
// folder's file included); nothing otherwise. The way is given relative to the folder.
std::optional<std::filesystem::path> folderFileOf(const std::string& folder, const std::string& path) {
  namespace fs = std::filesystem;
  if (folder.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  const fs::path root = fs::absolute(fs::path(folder), ec).lexically_normal();
  if (ec) return std::nullopt;
  fs::path way;
  for (const auto& part : fs::path(path).relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    way /= part;
    if (fs::is_symlink(fs::symlink_status(root / way, ec)) || ec) return std::nullopt;
  }
  if (way.empty() || !fs::is_regular_file(fs::symlink_status(root / way, ec))) return std::nullopt;
  return way;
}

// A file of the web folder, sent in pieces as the connection takes them (never read whole:
// a large file asked for many times at once would take that much memory each time).
bool sendFolderFile(const std::filesystem::path& file, httplib::Response& res) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  const auto size = fs::file_size(file, ec);
  if (!*in || ec) return false;
  res.set_content_provider(static_cast<std::size_t>(size), contentTypeOf(file),
                           [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char piece[64 * 1024];
                             in->seekg(static_cast<std::streamoff>(offset));
                             in->read(piece, static_cast<std::streamsize>(std::min(length, sizeof piece)));
                             // A file cut short while it is sent ends the reply (its length was promised).
                             return in->gcount() > 0 &&
                                    sink.write(piece, static_cast<std::size_t>(in->gcount()));
                           });
  return true;
}

}  // namespace

struct PortalServer::Impl {
  std::unique_ptr<LocalHttpServer> server;
  // The timer that removes dead sessions and form instances.
  std::thread purger;
  std::mutex purgeMutex;
  std::condition_variable purgeWake;
  bool stopping = false;
};

PortalServer::PortalServer(SiteSettings site, Routes routes)
    : site_(std::move(site)), routes_(std::move(routes)), impl_(std::make_unique<Impl>()) {}

PortalServer::~PortalServer() { stop(); }

namespace {

// A post's values, its multipart parts and files as the page sees them: its plain parts
// are request values like any form's; its files are kept for the page (a file larger than
// the site allows only by its name, refused).
void takePost(PostBody& post, RequestContext& ctx) {
  for (const auto& [name, value] : post.values) ctx.values.set(name, value);
  for (auto& [part, oversize] : post.parts) {
    if (part.filename.empty()) {
      ctx.values.set(part.name, part.content);
      continue;
    }
    std::string base = part.filename;
    const auto cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base.erase(0, cut + 1);
    if (oversize)
      ctx.refusedUploads.push_back(base);
    else
      ctx.uploads.push_back({part.name, base, std::move(part.content)});
  }
}

constexpr std::string_view kExpiredText = "Forbidden: the page has expired. Please load it again.";

// Reads a post's body within the room its road has (none for a GET).
using BodyReader = std::function<PostBody(const PostRoom&)>;

// The site's page for a request the portal or the front refused whole (413: larger than
// the site takes, whose values were never read; 408: too slow to arrive; ...): the page
// with the message, never a bare refusal (which a browser shows as an error page of its
// own). The page script shows the message over its form instead.
std::string_view refusalText(int status) {
  switch (status) {
    case 403:  // a post whose session may not send it
      return kExpiredText;
    case 413:
      return SiteSettings::kPostTooLargeText;
    case 408:
      return "The page took too long to arrive. Please send it again.";
    case 405:
      return "This site does not take that kind of request.";
    case 414:
      return "The address of the page is too long.";
    case 429:
      return "Too many connections from your address at once. Please try again in a moment.";
    default:
      return "The service is not available. Please try again.";
  }
}

void refusalPage(RequestContext& ctx, int status, std::string_view text) {
  ctx.status = status;
  ctx.alert(text);
  Routes::framePage(ctx, ctx.site().title, [&] {
    ctx.raw("<div class=\"vok-message\" role=\"alert\">");
    ctx.text(text);
    ctx.raw("</div>\r\n");
  });
}

// The answer to a post that never reached a page, past the site's headers: the connection
// ends with it, as what the client still sends is no request.
void refusePost(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(std::string(text), "text/plain; charset=utf-8");
  res.set_header("Connection", "close");
}

// A request whose session or login could not be read (the database's connection is lost):
// the site's page with the lost connection told, and nothing else. The session is left as
// it was (neither ended nor written), so the client is still logged in once the server is
// back. The page script keeps the form it sent as it was typed and shows the message over
// it; a form the browser posted as a page gets its values back in a form that sends them
// again as they were (its files aside), so nothing typed is lost either. A post is read to
// its end first, as the front sent it whole.
void lostConnection(const SiteSettings& site, const Routes& routes, const httplib::Request& req,
                    const BodyReader& readBody, httplib::Response& res) {
  PostBody post;
  if (readBody) post = readBody(PostRoom::forPage(site, req.is_multipart_form_data()));
  httplib::Params kept;
  if (readBody && post.outcome == PostOutcome::Read) {
    kept = post.values;
    for (const auto& [part, oversize] : post.parts)
      if (part.filename.empty()) kept.emplace(part.name, part.content);
  }
  const bool byScript = req.get_header_value("X-Requested-With") == "vok" ||
                        (kept.count("_popup_") && kept.find("_popup_")->second == "1");
  // A session of nobody's, never stored, with no token: the page carries none that could
  // stand for the client's own.
  WebSession none;
  none.portal = site.portal;
  RequestContext ctx(site, routes, none);
  db::DbError lost;
  lost.kind = db::ErrorKind::Connection;
  const std::string text = db::plainReason(lost);
  ctx.status = 503;
  ctx.alert(text);
  Routes::framePage(ctx, ctx.site().title, [&] {
    ctx.raw("<div class=\"vok-message\" role=\"alert\">");
    ctx.text(text);
    ctx.raw("</div>\r\n");
    if (kept.empty() || byScript) return;
    ctx.raw("<form method=\"post\" action=\"");
    ctx.text(req.target);
    ctx.raw("\" enctype=\"application/x-www-form-urlencoded\">\r\n");
    for (const auto& [name, value] : kept) {
      ctx.raw("<input type=\"hidden\" name=\"");
      ctx.text(name);
      ctx.raw("\" value=\"");
      ctx.text(value);
      ctx.raw("\" />\r\n");
    }
    ctx.raw("<button type=\"submit\">Send again</button>\r\n</form>\r\n");
  });
  res.status = 503;
  res.set_content(std::move(ctx.body), ctx.contentType);
}

// The site's page for "not available", which the front sends while this portal does not
// answer (stopped, restarting): drawn at each start into the front's folder, readable by
// the folder's group (the front's workers). Drawn on a thread of its own, started as the
// workers are.
void writeUnavailablePage(const SiteSettings& site, const Routes& routes) {
  std::thread([&] {
    runThreadStartHooks();
    runWorkStartHooks();
    WebSession none;
    none.portal = site.portal;
    RequestContext ctx(site, routes, none);
    refusalPage(ctx, 503, refusalText(503));
    const std::string path = unavailablePagePath(site.socketPath);
    const std::string temp = path + ".new";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << ctx.body;
      if (!out) return;
    }
    std::error_code ec;
    std::filesystem::permissions(temp,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read,
                                 ec);
    std::filesystem::rename(temp, path, ec);
  }).join();
}

// The status of the refusal the front server asks the site's page for (on the portal's
// local socket only: no client reaches that socket or sets the header through the front);
// 0 for any other request.
int frontRefusal(const SiteSettings& site, const httplib::Request& req) {
  if (site.socketPath.empty() || req.path != kRefusedPagePath) return 0;
  const int status = std::atoi(req.get_header_value(kRefusedStatusHeader).c_str());
  return status >= 400 && status <= 599 ? status : 0;
}

// The front's question (on the portal's local socket only: no client reaches that socket
// or sets the header through the front) before it reads a body larger than a login form's
// or gives out a file of the logged-in folders.
bool isSessionCheck(const SiteSettings& site, const httplib::Request& req) {
  return !site.socketPath.empty() && req.path == kSessionCheckPath &&
         req.get_header_value(kSessionCheckHeader) == "1";
}

// 204 when the request's session is logged in and its login still good, 403 otherwise,
// 503 when either could not be read (the front then answers the site's page for that);
// nothing of the session changes (the request itself, if it comes, does that).
void answerSessionCheck(const SiteSettings& site, const Routes& routes, const httplib::Request& req,
                        httplib::Response& res) {
  runWorkStartHooks();
  bool rowFound = false;
  bool unread = false;
  auto session = WebSessionStore::load(
      site.portal, cookieValue(req.get_header_value("Cookie"), site.cookieName()), &rowFound, &unread);
  LoginStanding standing = LoginStanding::TakenAway;
  if (unread) {
    standing = LoginStanding::Unread;
  } else if (session && session->loggedIn) {
    RequestContext ctx(site, routes, *session);
    standing = routes.loginStanding(ctx);
  }
  res.status = standing == LoginStanding::Good ? 204 : standing == LoginStanding::Unread ? 503 : 403;
}

void serve(const SiteSettings& site, const Routes& routes, const httplib::Request& req,
           const std::string& clientAddress, const BodyReader& readBody, httplib::Response& res) {
  securityHeaders(res);
  if (auto asset = kitAsset(req.path)) {
    res.set_content(std::string(asset->body), std::string(asset->contentType));
    res.set_header("Cache-Control", "public, max-age=3600");
    return;
  }
  res.set_header("Cache-Control", "no-store");
  // The thread served other requests before: nothing of them reaches this one (record
  // buffers, per-thread globals), whatever the pages below read or forget to read.
  runWorkStartHooks();

  const std::string cookieId = cookieValue(req.get_header_value("Cookie"), site.cookieName());
  bool rowFound = false;
  bool unread = false;
  auto loaded = WebSessionStore::load(site.portal, cookieId, &rowFound, &unread);
  if (unread) return lostConnection(site, routes, req, readBody, res);
  // A session not stored yet (it held nothing) comes back under its id, empty; a dead
  // one gets a new id.
  if (!loaded && !rowFound) loaded = WebSessionStore::takeUp(site.portal, cookieId);
  WebSession session = loaded ? std::move(*loaded) : WebSessionStore::create(site.portal);
  const std::string idAtStart = loaded ? session.id : std::string();

  RequestContext ctx(site, routes, session);
  ctx.clientAddress = clientAddress;
  ctx.cookies = req.get_header_value("Cookie");
  ctx.method = req.method;
  ctx.secure = site.tls();
  const auto slash = req.path.rfind('/');
  ctx.pageName = slash == std::string::npos ? req.path : req.path.substr(slash + 1);
  if (req.path == "/" || ctx.pageName.empty()) ctx.pageName = site.defaultPage;
  ctx.refererPage = refererPageOf(req);
  for (const auto& [name, value] : req.params) ctx.values.set(name, value);
  ctx.ajax = req.get_header_value("X-Requested-With") == "vok";
  // A login whose user or account has been taken away ends here: the request goes on as
  // one of nobody (a POST is then refused below, its token being the ended session's). A
  // login that could not be read is no login taken away: it stays, and no page runs.
  if (ctx.loggedIn()) {
    const LoginStanding standing = routes.loginStanding(ctx);
    if (standing == LoginStanding::Unread) return lostConnection(site, routes, req, readBody, res);
    if (standing == LoginStanding::TakenAway) {
      ctx.logOut();
      loaded.reset();
    }
  }

  // A post's body is read once it is known where it goes: one no page will take (no live
  // session, or a page that needs a login the session has not) only as far as a login
  // form's, the others as far as their road carries.
  PostOutcome body = PostOutcome::Read;
  if (readBody) {
    const PageRoute* route = routes.pageOf(ctx);
    const bool taken = loaded && (ctx.loggedIn() || (route && !route->loginRequired));
    PostBody post =
        readBody(taken ? PostRoom::forPage(site, req.is_multipart_form_data()) : PostRoom::forRefusal());
    body = post.outcome;
    if (body == PostOutcome::TooLarge && !taken) return refusePost(res, 403, kExpiredText);
    if (body == PostOutcome::Broken) return refusePost(res, 400, "Bad Request");
    if (body == PostOutcome::TooLarge) res.set_header("Connection", "close");
    takePost(post, ctx);
  }

  if (ctx.isPost() && body == PostOutcome::Read) {
    // Every POST proves it comes from a page of this session.
    std::string sent = ctx.value("_token");
    if (sent.empty()) sent = req.get_header_value("X-Vok-Token");
    if (!loaded || !sameSecret(sent, session.csrfToken)) {
      res.status = 403;
      res.set_content(std::string(kExpiredText), "text/plain; charset=utf-8");
      return;
    }
    ctx.values.remove("_token");
  }

  // Logging out is a POST with the session's token; a link carrying "Logout_btn" (which
  // another site could embed) logs nobody out.
  bool handled = true;
  if (const int refused = frontRefusal(site, req)) {
    // The front refused the request: only the message is drawn.
    refusalPage(ctx, refused, refusalText(refused));
  } else if (body == PostOutcome::TooLarge) {
    // Nothing of the post was read, so no page runs: only the message is drawn.
    refusalPage(ctx, 413, refusalText(413));
  } else if (ctx.isPost() && ctx.hasValue("Logout_btn")) {
    ctx.logOut();
    ctx.redirect(ctx.pageName);
  } else {
    handled = routes.dispatch(ctx);
  }
  if (!handled) {
    const auto file = ctx.isPost() || !folderServes(req.path, ctx.loggedIn())
                          ? std::nullopt
                          : folderFileOf(site.webFolder, req.path);
    // Behind the front, the front sends the file itself (from the file, as fast as its
    // client takes it, with nothing held for it here or in its temporary files).
    const std::string byFront = file ? frontFileAddress(site, *file) : std::string();
    if (!byFront.empty()) {
      // The front sends the file with the headers of its own files.
      res.headers.clear();
      res.status = 200;
      res.set_header(kFrontFileHeader, byFront);
    } else if (!file || !sendFolderFile(std::filesystem::path(site.webFolder) / *file, res)) {
      res.status = 404;
      res.set_content("Not Found", "text/plain; charset=utf-8");
    }
    return;
  }

  if (!WebSessionStore::save(session)) {
    res.status = 503;
    res.set_content("The service is not available. Please try again.", "text/plain; charset=utf-8");
    return;
  }
  if (session.id != idAtStart) {
    std::string cookie = site.cookieName() + "=" + session.id + "; Path=/; HttpOnly; SameSite=Lax";
    if (ctx.secure) cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
  }
  res.status = ctx.status;
  if (!ctx.location.empty()) res.set_header("Location", ctx.location);
  for (const auto& [name, value] : ctx.headers) res.set_header(name, value);
  res.set_content(std::move(ctx.body), ctx.contentType);
}

}  // namespace

bool PortalServer::start() {
  if (impl_->server) return true;
  const int threads = site_.threads > 0 ? site_.threads : 8;
  impl_->server = std::make_unique<LocalHttpServer>();
  WebSessionStore::setExpirySeconds(site_.sessionExpirySeconds);
  WebSessionStore::setLifetimeSeconds(site_.sessionLifetimeSeconds);
  WebSessionStore::setTokenKey(site_.sessionTokenKey);
  auto& s = *impl_->server;
  s.new_task_queue = [threads] { return new WorkerPool(threads); };
  // The library's own limit, past the largest post of any road (post_reader.h, which
  // holds each road to its own).
  s.set_payload_max_length(static_cast<std::size_t>(site_.maxPostBytes()));
  // A reply goes out at once: without this, on a kept-alive connection the small last
  // segment of a reply waits for the browser's delayed acknowledgement (tens of ms).
  s.set_tcp_nodelay(true);
  // The port is this server's alone: without SO_REUSEPORT (the library's default on
  // Linux) a second portal given a port in use would share it silently and get half its
  // requests; SO_REUSEADDR still lets a restart take the port back at once.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  auto handle = [this](const httplib::Request& req, const BodyReader& readBody, httplib::Response& res) {
    if (isSessionCheck(site_, req)) return answerSessionCheck(site_, routes_, req, res);
    ++served_;
    // The client's address: the front's word for it on the local socket that only the
    // front reaches, the connection's own otherwise (a header a client sent is no proof).
    std::string client = req.remote_addr;
    if (!site_.socketPath.empty()) client = req.get_header_value(kClientAddressHeader);
    if (logger_) logger_(port_, client, req.method, req.path);
    serve(site_, routes_, req, client, readBody, res);
  };
  s.Get(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, nullptr, res); });
  s.Post(".*",
         [handle](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
           handle(
               req, [&](const PostRoom& room) { return readPost(req, read, room); }, res);
         });
  if (!site_.socketPath.empty()) {
    writeUnavailablePage(site_, routes_);
    if (s.bindLocal(site_.socketPath)) port_ = site_.port;
    if (port_ == 0) {
      problem_ = "The " + site_.portal + " portal cannot listen on its socket " + site_.socketPath + ".";
      impl_->server.reset();
      return false;
    }
  } else if (site_.port == 0) {
    port_ = s.bind_to_any_port(site_.listenAddress);
    if (port_ <= 0) port_ = 0;
  } else if (s.bind_to_port(site_.listenAddress, site_.port)) {
    port_ = site_.port;
  }
  if (port_ == 0) {
    problem_ = "The " + site_.portal + " portal cannot listen on " + site_.listenAddress + " port " +
               std::to_string(site_.port) + ".";
    impl_->server.reset();
    return false;
  }
  thread_ = std::thread([&s] { s.listen_after_bind(); });
  // Running before start() returns: the library's stop() lets go only of a server that
  // runs already, so a stop() right after the start would otherwise wait forever.
  for (int i = 0; i < 5000 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->stopping = false;
  // The sweep runs at once on start (sessions that died while the server was down) and
  // then on its timer; it removes this portal's dead sessions, each after its end step.
  impl_->purger =
      std::thread([this, impl = impl_.get(), every = std::max<long long>(site_.sessionPurgeSeconds, 1)] {
        runThreadStartHooks();
        std::unique_lock lock(impl->purgeMutex);
        while (!impl->stopping) {
          lock.unlock();
          runWorkStartHooks();
          if (const auto& end = routes_.sessionEnd())
            WebSessionStore::purgeExpired(site_.portal, [&](const NamedValues& v) { end(v, site_); });
          else
            WebSessionStore::purgeExpired(site_.portal);
          lock.lock();
          impl->purgeWake.wait_for(lock, std::chrono::seconds(every), [impl] { return impl->stopping; });
        }
      });
  return true;
}

void PortalServer::stop() {
  if (!impl_ || !impl_->server) return;
  {
    std::lock_guard lock(impl_->purgeMutex);
    impl_->stopping = true;
  }
  impl_->purgeWake.notify_all();
  if (impl_->purger.joinable()) impl_->purger.join();
  impl_->server->stop();
  if (thread_.joinable()) thread_.join();
  impl_->server.reset();
}

}  // namespace vok::web
