#pragma once
// The page router of one portal: its route table (page names and aliases, each with
// the procedure that answers it and whether it needs a login) and its tag table (the
// procedures behind "<!-- Net:Name -->" in templates). Each portal has its own tables,
// so a name two portals share (a home page alias) never reaches the other portal's page.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/request_context.h"

namespace vok::web {

using PageProc = std::function<void(RequestContext&)>;
// A partial request of a page (a form's tab, field or next-tab refresh): true when the
// name was the page's.
using PartProc = std::function<bool(RequestContext&, std::string_view partName)>;

struct PageRoute {
  std::string procedure;           // "BrowseINV": its tag draws the page inside the frame
  std::vector<std::string> names;  // page names and aliases, lower case
  bool withParent = false;         // also "name_" + the request value "_ParentProc"
  bool loginRequired = false;
  std::string title;
  // A page that writes the whole document itself (the home pages); otherwise the page is
  // the frame (header, the procedure's tag, footer) around the procedure's tag.
  PageProc wholePage;
  PartProc parts;  // partial requests whose names start with the lower-case procedure
  PageProc post;   // a POST to the page (a form's save); none: POSTs are refused
  // The page refuses text that is not UTF-8 itself, naming the field (a form); any other
  // page is not asked with such text (400).
  bool checksText = false;
};

// Names a table of the portal's allow-list (the tables its pages may work on); a request
// whose table operation ("UpdateFile", "LookupFile") names any other table is refused.
using TableAllowList = std::function<bool(std::string_view tableName)>;

// What the login check found: the login holds, it was taken away, or it could not be read
// (a lost connection: nothing is known of the login, which stays as it is).
enum class LoginStanding { Good, TakenAway, Unread };

class Routes {
 public:
  void addPage(PageRoute route);
  void setTableAllowList(TableAllowList allowed) { tables_ = std::move(allowed); }
  // A request whose table operation names a table outside the allow-list.
  bool namesForeignTable(const RequestContext& ctx) const;
  void addTag(std::string_view name, PageProc proc);
  // The check a logged-in session passes at the start of each of its requests (its web
  // user and account are still there): taken away, and the session is ended before the
  // page runs, so a removed user or account line has no access from its next request on;
  // unread, and no page runs while the session stays as it was.
  void setLoginCheck(std::function<LoginStanding(RequestContext&)> check) { loginCheck_ = std::move(check); }
  LoginStanding loginStanding(RequestContext& ctx) const {
    return loginCheck_ ? loginCheck_(ctx) : LoginStanding::Good;
  }
  // The step run with a session's values when the session ends (a logout, a login taken
  // away, or expiry found by the server's sweep), after its row is gone: what the session
  // held back from others (a number taken for a form never saved) is given back.
  using SessionEnd = std::function<void(const NamedValues& values, const SiteSettings& site)>;
  void setSessionEnd(SessionEnd step) { sessionEnd_ = std::move(step); }
  const SessionEnd& sessionEnd() const { return sessionEnd_; }

  // Serves the request when a page answers its page name; false otherwise. The first
  // page whose own name equals the requested one answers, and only it; a list's name
  // followed by "_" and the request's "_ParentProc" is tried after every own name, so
  // it never takes a page that has that name of its own.
  bool dispatch(RequestContext& ctx) const;
  // Runs the tag procedure `name` (lower case); nothing for an unknown tag.
  void callTag(RequestContext& ctx, std::string_view name) const;
  bool hasTag(std::string_view name) const;
  const PageRoute* find(std::string_view pageName) const;
  // The page that answers the request as dispatch finds it (by the values it has so far);
  // null when none does.
  const PageRoute* pageOf(const RequestContext& ctx) const;

  // The frame of a page: head with the kit's style and script, the site's header tag,
  // `innerTag` (or the login page when the page needs a login and the session has
  // none), the footer tag.
  static void makePage(RequestContext& ctx, const PageRoute& route);
  // The same frame around what `inner` writes (a form drawn again after a failed save).
  static void framePage(RequestContext& ctx, std::string_view title, const std::function<void()>& inner);
  // A page's part for a dialog: what `inner` writes inside the page's popup container
  // ("popup_<page>_div", hidden until the page script opens it in its dialog).
  static void popupFrame(RequestContext& ctx, std::string_view procedure, const std::function<void()>& inner);
  static void documentHead(RequestContext& ctx, std::string_view title);
  static void documentEnd(RequestContext& ctx);

 private:
  const PageRoute* match(const RequestContext& ctx, std::string_view lowerName) const;
  std::vector<PageRoute> pages_;
  std::map<std::string, PageProc, std::less<>> tags_;
  TableAllowList tables_;
  std::function<LoginStanding(RequestContext&)> loginCheck_;
  SessionEnd sessionEnd_;
};

}  // namespace vok::web
