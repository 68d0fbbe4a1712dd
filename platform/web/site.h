#pragma once
// The settings of one portal's server object: where it listens, its pages and texts.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vok::web {

struct SiteSettings {
  std::string portal;  // "client", "agent", "booking": names the cookie and the sessions
  // Where clients reach the portal. Behind the front server (front_config.h: `socketPath`
  // set) these, the certificate and the key are the front's listener and the portal
  // itself listens on its local socket only; without a socket the portal listens here
  // itself, in plain HTTP (tests, a portal run by hand on loopback).
  std::string listenAddress = "127.0.0.1";
  int port = 0;                 // 0: any free port (tests)
  std::string socketPath;       // the portal's local socket behind the front server
  std::string title;            // the product title (page titles, headings)
  std::string defaultPage;      // the page for "/"
  std::string loginPage;        // served in place of a page that needs a login
  std::string headerTag;        // tag name of the page header ("PageHeaderTag")
  std::string footerTag;        // tag name of the page footer ("PageFooterTag")
  std::string webFolder;        // static files besides the kit's own; empty: none
  std::string certificateFile;  // the front's TLS when both are set
  std::string keyFile;
  // The pages that take files (lower case): the front lets posts to them carry
  // maxPostBytes(), posts to every other page a form's values (kFormValuesBytes).
  std::vector<std::string> uploadPages;
  int threads = 8;
  long long sessionExpirySeconds = 7200;     // idle: unseen this long, a session is dead
  long long sessionLifetimeSeconds = 43200;  // absolute: this long after its start, dead however busy
  long long sessionPurgeSeconds = 600;       // dead sessions and forms are removed this often
  // A list's record form opens in a dialog over the list (with the page script); off,
  // or without the script, it opens as a page of its own.
  bool formPopups = true;
  // Rows a list page shows at a time (a list may set its own).
  int listPageSize = 100;
  // The key of the tokens of sessions not stored yet (web_session.h); empty: a random key
  // made at the first start in the process (pages drawn before a restart then post no more).
  std::string sessionTokenKey;
  // The largest file a multipart post may carry; a larger one is refused (the page
  // says so) and never reaches a page.
  long long maxUploadBytes = 10 * 1024 * 1024;
  // What a form's own values may come to: all a plain form's post may carry, and all of a
  // multipart post but its files.
  static constexpr long long kFormValuesBytes = 1LL << 20;
  // What a login form carries at the most: all a post no page takes may carry, and all a
  // session not logged in may send through the front.
  static constexpr long long kLoginFormBytes = 16 * 1024;
  // The most one multipart post may carry: a form's own values and four files of the
  // largest size, framing included. A post within its road's limits (the front's, and
  // post_reader.h's as a second line) reaches its page; a larger one is answered with a
  // page that says so.
  long long maxPostBytes() const { return kFormValuesBytes + 4 * std::max(maxUploadBytes, 0LL); }
  // What a post larger than its road carries is answered with (and what the page script
  // shows, without sending, for a form it knows would be).
  static constexpr std::string_view kPostTooLargeText =
      "The page sent more than this site takes at once, so nothing of it was saved. Please send it again "
      "with shorter entries or fewer files.";

  bool tls() const { return !certificateFile.empty() && !keyFile.empty(); }
  std::string cookieName() const { return "vok_" + portal + "_sid"; }
  // The cookie of the mark a browser gets when a user logs in (device_mark.h).
  std::string markCookieName() const { return "vok_" + portal + "_mark"; }
};

}  // namespace vok::web
