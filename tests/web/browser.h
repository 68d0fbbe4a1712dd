#pragma once
// A small browser for the portal tests: real HTTP on loopback, its own cookie, the
// session's token read from the last page (as the page script and forms send it), and
// no automatic redirects, so each answer can be looked at.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <regex>
#include <string>

namespace vok::test {

class Browser {
 public:
  Browser(int port, std::string cookieName) : client_("127.0.0.1", port), cookieName_(std::move(cookieName)) {
    client_.set_follow_location(false);
    // Password hashing is slow on purpose, and slower still under the sanitizers on a
    // loaded machine: wait for the answer far longer than the library's default.
    client_.set_read_timeout(60, 0);
    client_.set_write_timeout(60, 0);
  }

  // Connects from `address` (one of the loopback block's, 127.0.0.2 and on), as a client
  // at another address would.
  void connectFrom(const std::string& address) {
    client_.set_socket_options([address](socket_t sock) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) == 1)
        (void)bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    });
  }

  struct Reply {
    int status = 0;
    std::string body;
    std::string location;
    std::string setCookie;
    httplib::Headers headers;
  };

  Reply get(const std::string& path) {
    return take(answered([&] { return client_.Get(path.c_str(), headers()); }));
  }
  Reply getWithReferer(const std::string& path, const std::string& referer) {
    auto h = headers();
    h.emplace("Referer", referer);
    return take(answered([&] { return client_.Get(path.c_str(), h); }));
  }

  // Posts the values, with the session's token unless `withToken` is false, and the
  // record form instance of the last page that carried one (as that page's form would)
  // unless the values name one.
  Reply post(const std::string& path, httplib::Params values, bool withToken = true) {
    if (withToken) values.emplace("_token", token);
    if (!form.empty() && values.find("FormState") == values.end()) values.emplace("FormState", form);
    return take(answered([&] { return client_.Post(path.c_str(), headers(), values); }));
  }

  // A partial request as the page script sends it.
  Reply part(const std::string& path, httplib::Params values) {
    values.emplace("_token", token);
    auto h = headers();
    h.emplace("X-Requested-With", "vok");
    return take(answered([&] { return client_.Post(path.c_str(), h, values); }));
  }

  std::string cookie;                               // the session id the browser holds
  std::map<std::string, std::string> otherCookies;  // the site's other cookies (a login's mark)
  std::string token;                                // the token of the last page
  std::string form;  // the record form instance of the last page that carried one

 private:
  httplib::Headers headers() const {
    httplib::Headers h;
    std::string sent = cookie.empty() ? std::string() : cookieName_ + "=" + cookie;
    for (const auto& [name, value] : otherCookies) sent += (sent.empty() ? "" : "; ") + name + "=" + value;
    if (!sent.empty()) h.emplace("Cookie", sent);
    return h;
  }

  // A request is sent once more when it got no answer at all. The library opens a new
  // connection for each request, and a portal listening itself gives each connection five
  // seconds to bring its request; on a loaded machine this client can be held up longer
  // between connecting and sending, and the portal closes the connection without reading
  // the request. The portal answers every request it reads, so one with no answer was
  // never taken, and sending it again is safe. (Behind the front nginx writes the request
  // as it connects, so no portal ever waits for one.)
  template <typename Send>
  static httplib::Result answered(Send send) {
    httplib::Result r = send();
    if (!r && (r.error() == httplib::Error::Read || r.error() == httplib::Error::Write)) r = send();
    return r;
  }

  Reply take(const httplib::Result& r) {
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    out.location = r->get_header_value("Location");
    out.setCookie = r->get_header_value("Set-Cookie");
    out.headers = r->headers;
    static const std::regex cookieRe("^[a-z_]+=([0-9a-f]+);");
    std::smatch m;
    if (std::regex_search(out.setCookie, m, cookieRe)) cookie = m[1];
    static const std::regex otherRe("^([a-z_]+)=([^;]*);");
    for (auto [at, end] = r->headers.equal_range("Set-Cookie"); at != end; ++at)
      if (std::regex_search(at->second, m, otherRe) && m[1] != cookieName_) otherCookies[m[1]] = m[2];
    static const std::regex tokenRe("data-token=\"([0-9a-f]+)\"");
    if (std::regex_search(out.body, m, tokenRe)) token = m[1];
    static const std::regex formRe("name=\"FormState\" value=\"([0-9a-f]+)\"");
    if (std::regex_search(out.body, m, formRe)) form = m[1];
    return out;
  }

  httplib::Client client_;
  std::string cookieName_;
};

}  // namespace vok::test
