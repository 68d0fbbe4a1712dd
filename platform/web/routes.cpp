#include "platform/web/routes.h"

#include "platform/base/text_util.h"
#include "platform/web/html.h"

namespace vok::web {

void Routes::addPage(PageRoute route) {
  for (auto& n : route.names) n = lowerAscii(n);
  pages_.push_back(std::move(route));
}

void Routes::addTag(std::string_view name, PageProc proc) { tags_[lowerAscii(name)] = std::move(proc); }

bool Routes::hasTag(std::string_view name) const { return tags_.find(lowerAscii(name)) != tags_.end(); }

void Routes::callTag(RequestContext& ctx, std::string_view name) const {
  auto it = tags_.find(name);
  if (it != tags_.end()) it->second(ctx);
}

const PageRoute* Routes::match(const RequestContext& ctx, std::string_view lower) const {
  for (const auto& r : pages_)
    for (const auto& n : r.names)
      if (lower == n) return &r;
  const std::string parent = lowerAscii(ctx.value("_ParentProc"));
  if (parent.empty()) return nullptr;
  for (const auto& r : pages_)
    if (r.withParent)
      for (const auto& n : r.names)
        if (lower == n + "_" + parent) return &r;
  return nullptr;
}

const PageRoute* Routes::pageOf(const RequestContext& ctx) const {
  return match(ctx, lowerAscii(ctx.pageName));
}

const PageRoute* Routes::find(std::string_view pageName) const {
  for (const auto& r : pages_)
    if (lowerAscii(r.procedure) == lowerAscii(pageName)) return &r;
  return nullptr;
}

namespace {

// True when every name and value of the request is text (UTF-8); a page that does not
// check its values itself is not asked with anything else.
bool requestIsText(const RequestContext& ctx) {
  for (const auto& [key, e] : ctx.values.entries())
    if (!validUtf8(e.name) || !validUtf8(e.value)) return false;
  return true;
}

void refuseNonText(RequestContext& ctx) {
  ctx.status = 400;
  ctx.contentType = "text/plain; charset=utf-8";
  ctx.text("Bad Request: a value of the request is not valid text (UTF-8).");
}

}  // namespace

bool Routes::namesForeignTable(const RequestContext& ctx) const {
  if (!tables_) return false;
  for (const char* name : {"UpdateFile", "LookupFile"})
    if (ctx.hasValue(name) && !tables_(clipRight(ctx.value(name)))) return true;
  return false;
}

bool Routes::dispatch(RequestContext& ctx) const {
  const std::string lower = lowerAscii(ctx.pageName);
  if (namesForeignTable(ctx)) {
    ctx.status = 400;
    ctx.text("Unknown table");
    return true;
  }
  const bool text = requestIsText(ctx);
  if (const PageRoute* r = match(ctx, lower)) {
    if (!text && !r->checksText) {
      refuseNonText(ctx);
      return true;
    }
    if (ctx.isPost()) {
      if (!r->post) {
        ctx.status = 405;
        ctx.text("Method Not Allowed");
        return true;
      }
      r->post(ctx);
      return true;
    }
    if (r->wholePage)
      r->wholePage(ctx);
    else
      makePage(ctx, *r);
    return true;
  }
  // A partial request: a POST of the page script to "<procedure>_..." of a page that
  // takes parts (it changes session values, so it carries the session's token).
  if (!ctx.isPost()) return false;
  for (const auto& r : pages_) {
    if (!r.parts) continue;
    const std::string prefix = lowerAscii(r.procedure) + "_";
    if (lower.rfind(prefix, 0) != 0) continue;
    ctx.ajax = true;
    if (!text && !r.checksText) {
      refuseNonText(ctx);
      return true;
    }
    if (r.loginRequired && !ctx.loggedIn()) {
      ctx.status = 403;
      return true;
    }
    if (r.parts(ctx, lower)) return true;
  }
  return false;
}

void Routes::documentHead(RequestContext& ctx, std::string_view title) {
  ctx.raw("<!DOCTYPE html>\r\n<html class=\"nt-html\" lang=\"en\"><head><meta charset=\"utf-8\" />\r\n");
  ctx.raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\r\n<title>");
  ctx.text(title);
  ctx.raw("</title>\r\n<link rel=\"stylesheet\" href=\"/styles/vok.css\" />\r\n");
  ctx.raw("<script src=\"/scripts/vok.js\" defer></script>\r\n</head>\r\n");
  ctx.raw("<body class=\"PageBody\" data-token=\"");
  ctx.text(ctx.token());
  // What a post may carry (a form's values, a multipart post in all), so the page script
  // never sends a form the server would refuse as too large, and what it says then: a
  // session not logged in sends no more than a login form carries (the front's limit).
  const SiteSettings& site = ctx.site();
  const bool in = ctx.loggedIn();
  ctx.raw("\" data-post-room=\"" +
          std::to_string(in ? SiteSettings::kFormValuesBytes : SiteSettings::kLoginFormBytes) + " " +
          std::to_string(in ? site.maxPostBytes() : SiteSettings::kLoginFormBytes) + "\" data-too-large=\"");
  ctx.text(SiteSettings::kPostTooLargeText);
  ctx.raw("\"><div class=\"PageBodyDiv\">\r\n");
}

void Routes::documentEnd(RequestContext& ctx) {
  // A pending alert goes to the page script as data, never as script text.
  const std::string alert = ctx.value("alert");
  if (!alert.empty()) {
    ctx.raw("<div id=\"vok-alert\" hidden data-alert=\"");
    ctx.text(alert);
    ctx.raw("\"></div>\r\n");
  }
  ctx.raw("</div></body>\r\n</html>\r\n");
}

void Routes::makePage(RequestContext& ctx, const PageRoute& route) {
  const SiteSettings& site = ctx.site();
  std::string tag = route.procedure;
  std::string title = route.title.empty() ? site.title : route.title;
  if (route.loginRequired && !ctx.loggedIn()) {
    // The requested page is remembered, so the login can go on to it.
    ctx.setSessionValue("_ChainRefer", route.procedure);
    tag = site.loginPage;
    title = site.title;
  }
  if (ctx.value("_popup_") == "1" && tag == route.procedure) {
    // A popup: the page's own part alone, which the page script shows in a dialog.
    popupFrame(ctx, route.procedure, [&] { ctx.write("<!-- Net:" + tag + " -->\r\n"); });
    return;
  }
  framePage(ctx, title, [&] { ctx.write("<!-- Net:" + tag + " -->\r\n"); });
}

void Routes::popupFrame(RequestContext& ctx, std::string_view procedure, const std::function<void()>& inner) {
  ctx.raw("<div id=\"" + divisionId("popup_" + std::string(procedure)) + "\" class=\"nt-hidden\">\r\n");
  inner();
  ctx.raw("</div>\r\n");
}

void Routes::framePage(RequestContext& ctx, std::string_view title, const std::function<void()>& inner) {
  const SiteSettings& site = ctx.site();
  documentHead(ctx, title);
  if (!site.headerTag.empty()) ctx.write("<!-- Net:" + site.headerTag + " -->\r\n");
  inner();
  if (!site.footerTag.empty()) ctx.write("<!-- Net:" + site.footerTag + " -->\r\n");
  documentEnd(ctx);
}

}  // namespace vok::web
