/*
 * Reads cookies, moves the session between logged in and logged out, and builds the reply in body.
 * Template text passes from write to expand, which copies plain stretches and replaces each tag
 * with an escaped session value or the output of a procedure found in routes_. That procedure gets
 * this same context, so its own write calls come back into expand.
 */
#include "platform/web/request_context.h"

#include "platform/web/html.h"
#include "platform/web/routes.h"

namespace vok::web {

namespace {
constexpr std::string_view kTagOpen = "<!-- Net:";
constexpr std::string_view kTagClose = " -->";
constexpr int kMaxTagDepth = 8;  // a tag whose output holds tags, and so on
}  // namespace

std::string cookieValue(std::string_view header, std::string_view name) {
  std::string_view h = header;
  while (!h.empty()) {
    auto end = h.find(';');
    std::string_view part = h.substr(0, end);
    // The last part must empty h here: npos + 1 wraps to 0, so substr would return the same text
    // and the loop would never end.
    h = end == std::string_view::npos ? std::string_view() : h.substr(end + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    auto eq = part.find('=');
    // The first match wins and only the first "=" splits, so "k=a=b" gives "a=b" for k.
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
  }
  return {};
}

RequestContext::RequestContext(const SiteSettings& site, const Routes& routes, WebSession& session)
    : site_(site), routes_(routes), session_(session) {
  if (session_.loggedIn) {
    login_.LOGIN_ID = session_.values.get("LoginID");
    login_.LOGIN_NAME = session_.values.get("LoginName");
  }
}

bool RequestContext::logIn() {
  // Set before rotate, which stores the flag under the new id. login_ is filled only by the
  // constructor, so it isn't updated here.
  session_.loggedIn = true;
  return WebSessionStore::rotate(session_);
}

void RequestContext::logOut() {
  login_.clear();
  // The row goes first: should the step after it fail part-way, nothing is given back twice.
  const NamedValues ended = session_.values;
  // destroy puts a fresh session into session_, hence the copy above. When another request already
  // deleted the row, gone is false and the end step is skipped.
  const bool gone = WebSessionStore::destroy(session_);
  if (gone && routes_.sessionEnd() && !ended.entries().empty()) routes_.sessionEnd()(ended, site_);
  if (!WebSessionStore::save(session_)) {
    // The new session is stored at the end of the request again.
  }
}

void RequestContext::write(std::string_view templateText) { expand(templateText); }

void RequestContext::text(std::string_view data) { body += escapeHtml(data); }

bool RequestContext::plainPageName(std::string_view page) {
  if (page.empty() || page.size() > 255) return false;
  for (char c : page)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '.' || c == '-'))
      return false;
  return page.front() != '.';
}

void RequestContext::redirect(std::string_view page) {
  location = plainPageName(page) ? std::string(page) : site_.defaultPage;
  status = 303;
}

void RequestContext::redirect(std::string_view page,
                              const std::vector<std::pair<std::string, std::string>>& query) {
  redirect(page);
  // Pairs a=1 and b=2 give "?a=1&b=2"; an empty query adds nothing.
  char sep = '?';
  for (const auto& [name, v] : query) {
    location += sep + urlEncode(name) + "=" + urlEncode(v);
    sep = '&';
  }
}

void RequestContext::expand(std::string_view t) {
  while (!t.empty()) {
    auto open = t.find(kTagOpen);
    if (open == std::string_view::npos) {
      body.append(t);
      return;
    }
    auto close = t.find(kTagClose, open + kTagOpen.size());
    if (close == std::string_view::npos) {
      body.append(t);
      return;
    }
    body.append(t.substr(0, open));
    std::string_view tag = t.substr(open + kTagOpen.size(), close - open - kTagOpen.size());
    // Only the view t moves on; tag still points into the template text.
    t.remove_prefix(close + kTagClose.size());
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    if (tag.size() > 2 && (tag[0] == 's' || tag[0] == 'S') && tag[1] == ':') {
      // Goes through text, so a tag inside a session value is not expanded.
      text(sessionValue(clipRight(tag.substr(2))));
    } else if (tagDepth_ < kMaxTagDepth) {
      // callTag compares exactly with lower-case keys. "Name?x" runs "name".
      std::string name = lowerAscii(clipRight(tag));
      if (auto q = name.find('?'); q != std::string::npos) name.resize(q);
      // The tag procedure writes through this same context, so its own template text is
      // expanded in turn, one level deeper.
      ++tagDepth_;
      // At the depth limit a named tag writes nothing, which ends a procedure that writes its own
      // tag.
      routes_.callTag(*this, name);
      --tagDepth_;
    }
  }
}

}  // namespace vok::web
