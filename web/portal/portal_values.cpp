/*
 * Turns session and database values into the text the pages show, and typed text back into values.
 * Dates and times use one picture in both directions, so what showDate writes readDate can take
 * back. Readers and look-ups answer nullopt for input they cannot use, and leave the message to
 * the caller.
 */
#include "web/portal/portal_values.h"

#include <memory>

#include "dictionary/reads/locfile.h"
#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "web/portal/job_form_takeovers.h"

namespace vok::portal {

std::string currentAccount(const web::RequestContext& ctx) {
  if (!ctx.loggedIn()) return {};
  return std::string(web::clipRight(ctx.sessionValue("CurrentAccount")));
}

std::string lookupAccount(web::RequestContext& ctx) {
  if (!ctx.loggedIn()) return {};
  // The fallback applies when there is no scope at all; a scope that is there but empty stays
  // empty and does not turn into the session's account.
  return web::FormEngine::lookupScope(ctx).value_or(currentAccount(ctx));
}

std::string accountChangedText(const std::string& opened, const std::string& now) {
  // Tested first, because the second message needs an account to name. There, opened "A1" with now
  // empty reads "account (none) has been chosen since".
  if (opened.empty())
    return "This form was opened before an account was chosen. Nothing was saved: please open it again.";
  return "This form was opened for account " + opened + ", but account " + (now.empty() ? "(none)" : now) +
         " has been chosen since (in another tab or window). Nothing was saved: choose account " + opened +
         " again to save it here.";
}

std::string showDate(Date date) { return date.empty() ? std::string() : formatDate(date, "@D6"); }

std::string showTime(Time time) { return time.empty() ? std::string() : formatTime(time, "@T1"); }

std::optional<Date> readDate(std::string_view text) {
  text = web::clipRight(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  auto d = deformatDate(text, "@D6");
  if (!d || d->empty()) return std::nullopt;
  return d;
}

std::optional<Time> readTime(std::string_view text) {
  text = web::clipRight(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  auto t = deformatTime(text, "@T1");
  if (!t || t->empty()) return std::nullopt;
  return t;
}

std::string showSqlDate(std::string_view sqlDate) { return showDate(Date::fromSql(sqlDate)); }

std::string showNumber(std::string_view sqlNumber, int places, bool blankZero) {
  auto n = Decimal::parse(std::string(web::clipRight(sqlNumber)));
  // Text that does not parse is shown as it came, so the page does not hide it.
  if (!n) return std::string(sqlNumber);
  // Zero is tested before rescaling: 0.04 at one place is not zero and is still shown, while 0.00
  // is blanked.
  if (blankZero && n->isZero()) return {};
  return n->rescaled(places).toString();
}

std::string likePattern(std::string_view text, std::string_view before, std::string_view after) {
  std::string out(before);
  for (char c : text) {
    // The backslash is escaped as well, or it would act on the character after it. With "%" on
    // both sides, 5%_a becomes %5\%\_a%. The before and after parts go in unescaped, so their
    // wildcards keep working.
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  out += after;
  return out;
}

std::optional<std::string> locationNamed(std::string_view rowId) {
  const auto id = rowIdOf(rowId);
  if (!id) return std::nullopt;
  auto place = std::make_unique<dict::LOCFILE_Record>();
  if (!dict::readRow(*place, *id)) return std::nullopt;
  return std::string(place->LOC.clip());
}

}  // namespace vok::portal
