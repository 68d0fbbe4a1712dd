#include "platform/web/portal_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "platform/base/thread_start.h"
#include "platform/web/assets.h"
#include "platform/web/html.h"

namespace vok::web {

namespace {

// The server's worker threads: each runs the thread-start steps of the layers above
// (the dictionary's table objects) before it takes requests, like a procedure thread.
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

std::string cookieValue(const std::string& header, const std::string& name) {
  std::string_view h = header;
  while (!h.empty()) {
    auto end = h.find(';');
    std::string_view part = h.substr(0, end);
    h = end == std::string_view::npos ? std::string_view() : h.substr(end + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    auto eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
  }
  return {};
}

void securityHeaders(httplib::Response& res) {
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
                 "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Referrer-Policy", "same-origin");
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

// A file of the web folder; false when the path leaves the folder or names no file.
bool sendFolderFile(const std::string& folder, const std::string& path, httplib::Response& res) {
  if (folder.empty() || path.find('\0') != std::string::npos) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return false;
  const fs::path file = fs::weakly_canonical(root / fs::path(path).relative_path(), ec);
  if (ec) return false;
  auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (r != root.end() || !fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  data << in.rdbuf();
  res.set_content(data.str(), contentTypeOf(file));
  return true;
}

}  // namespace

struct PortalServer::Impl {
  std::unique_ptr<httplib::Server> server;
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

// A multipart post: its plain parts are request values like any form's; its files are
// kept for the page (a file larger than the site allows only by its name, refused).
void takeMultipart(const SiteSettings& site, const httplib::Request& req, RequestContext& ctx) {
  for (const auto& [name, part] : req.files) {
    if (part.filename.empty()) {
      ctx.values.set(name, part.content);
      continue;
    }
    std::string base = part.filename;
    const auto cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base.erase(0, cut + 1);
    if (static_cast<long long>(part.content.size()) > site.maxUploadBytes) {
      ctx.refusedUploads.push_back(base);
      continue;
    }
    ctx.uploads.push_back({name, base, part.content});
  }
}

// How a post's body came in (a GET has none to read).
enum class Body { Read, TooLarge, Broken };

// A post's body, read here rather than by the library: the library's own reading refuses
// a plain form of more than 8 192 bytes, far less than a page may send. Its values (or
// its parts, when multipart) go into `into` as the library would put them; the site's
// limit on a post (the server's payload limit) is the only one.
Body readPost(const httplib::Request& req, const httplib::ContentReader& read, httplib::Response& res,
              httplib::Request& into) {
  bool ok = false;
  if (req.is_multipart_form_data()) {
    auto part = into.files.end();
    ok = read(
        [&](const httplib::MultipartFormData& header) {
          part = into.files.emplace(header.name, header);
          return true;
        },
        [&](const char* data, std::size_t size) {
          part->second.content.append(data, size);
          return true;
        });
  } else {
    ok = read([&](const char* data, std::size_t size) {
      into.body.append(data, size);
      return true;
    });
    if (ok && req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
      httplib::detail::parse_query_text(into.body, into.params);
  }
  if (ok) return Body::Read;
  return res.status == 413 ? Body::TooLarge : Body::Broken;
}

constexpr std::string_view kTooLargeText =
    "The page sent more than this site takes at once, so nothing of it was saved. Please send it again "
    "with shorter entries or fewer files.";

// The answer to a post larger than the site takes, whose values were never read: the
// site's page with the message, never the library's bare refusal (which a browser shows
// as an error page of its own). The page script shows the message over its form instead.
void tooLargePage(RequestContext& ctx) {
  ctx.status = 413;
  ctx.alert(kTooLargeText);
  Routes::framePage(ctx, ctx.site().title, [&] {
    ctx.raw("<div class=\"vok-message\" role=\"alert\">");
    ctx.text(kTooLargeText);
    ctx.raw("</div>\r\n");
  });
}

void serve(const SiteSettings& site, const Routes& routes, const httplib::Request& req, Body body,
           httplib::Response& res) {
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
  auto loaded = WebSessionStore::load(site.portal, cookieId, &rowFound);
  // A session not stored yet (it held nothing) comes back under its id, empty; a dead
  // one gets a new id.
  if (!loaded && !rowFound) loaded = WebSessionStore::takeUp(site.portal, cookieId);
  WebSession session = loaded ? std::move(*loaded) : WebSessionStore::create(site.portal);
  const std::string idAtStart = loaded ? session.id : std::string();

  RequestContext ctx(site, routes, session);
  ctx.method = req.method;
  ctx.secure = site.tls();
  const auto slash = req.path.rfind('/');
  ctx.pageName = slash == std::string::npos ? req.path : req.path.substr(slash + 1);
  if (req.path == "/" || ctx.pageName.empty()) ctx.pageName = site.defaultPage;
  ctx.refererPage = refererPageOf(req);
  if (body == Body::Read) {
    for (const auto& [name, value] : req.params) ctx.values.set(name, value);
    if (req.is_multipart_form_data()) takeMultipart(site, req, ctx);
  }
  ctx.ajax = req.get_header_value("X-Requested-With") == "vok";
  // A login whose user or account has been taken away ends here: the request goes on as
  // one of nobody (a POST is then refused below, its token being the ended session's).
  if (ctx.loggedIn() && !routes.loginStillGood(ctx)) {
    ctx.logOut();
    loaded.reset();
  }

  if (ctx.isPost() && body == Body::Read) {
    // Every POST proves it comes from a page of this session.
    std::string sent = ctx.value("_token");
    if (sent.empty()) sent = req.get_header_value("X-Vok-Token");
    if (!loaded || !sameSecret(sent, session.csrfToken)) {
      res.status = 403;
      res.set_content("Forbidden: the page has expired. Please load it again.", "text/plain; charset=utf-8");
      return;
    }
    ctx.values.remove("_token");
  }

  // Logging out is a POST with the session's token; a link carrying "Logout_btn" (which
  // another site could embed) logs nobody out.
  bool handled = true;
  if (body == Body::TooLarge) {
    // Nothing of the post was read, so no page runs: only the message is drawn.
    tooLargePage(ctx);
  } else if (ctx.isPost() && ctx.hasValue("Logout_btn")) {
    ctx.logOut();
    ctx.redirect(ctx.pageName);
  } else {
    handled = routes.dispatch(ctx);
  }
  if (!handled) {
    if (ctx.isPost() || !folderServes(req.path, ctx.loggedIn()) ||
        !sendFolderFile(site.webFolder, req.path, res)) {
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
  if (site_.tls()) {
    auto s = std::make_unique<httplib::SSLServer>(site_.certificateFile.c_str(), site_.keyFile.c_str());
    if (!s->is_valid()) {
      problem_ = "The certificate or key of the " + site_.portal + " portal cannot be loaded.";
      return false;
    }
    impl_->server = std::move(s);
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  WebSessionStore::setExpirySeconds(site_.sessionExpirySeconds);
  WebSessionStore::setLifetimeSeconds(site_.sessionLifetimeSeconds);
  WebSessionStore::setTokenKey(site_.sessionTokenKey);
  auto& s = *impl_->server;
  const int threads = site_.threads > 0 ? site_.threads : 8;
  s.new_task_queue = [threads] { return new WorkerPool(threads); };
  // A post may carry up to four files of the site's largest size (a larger file within
  // that is refused by name, so the page can say which); the form's values are read to
  // the same limit (readPost).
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
  auto handle = [this](const httplib::Request& req, Body body, httplib::Response& res) {
    ++served_;
    if (logger_) logger_(port_, req.method, req.path);
    serve(site_, routes_, req, body, res);
  };
  s.Get(".*",
        [handle](const httplib::Request& req, httplib::Response& res) { handle(req, Body::Read, res); });
  s.Post(".*",
         [handle](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
           httplib::Request post = req;
           const Body body = readPost(req, read, res, post);
           if (body == Body::Broken) {
             res.status = 400;
             return;
           }
           handle(post, body, res);
         });
  if (site_.port == 0) {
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
