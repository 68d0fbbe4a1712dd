#pragma once
// Values the client portal's pages share: the session's account, and the dates, times
// and numbers of the pages as the site shows them ("@D6" day/month/year, "@T1" hh:mm).
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/web/request_context.h"

namespace vok::portal {

// The account the session works for ("CurrentAccount", no trailing blanks); empty when
// the session is not logged in.
std::string currentAccount(const web::RequestContext& ctx);
// The account whose rows a look-up list shows: the one the form that opened it was opened
// under (the form takes rows of that account only), else the session's.
std::string lookupAccount(web::RequestContext& ctx);
// A job form keeps the account it was opened under (FormDecl::scope): this is what a save
// is told after the session chose another account meanwhile (in another tab).
std::string accountChangedText(const std::string& opened, const std::string& now);

std::string showDate(Date date);  // "dd/mm/yyyy"; "" for no date
std::string showTime(Time time);  // "hh:mm"; "" for no time
// A typed date or time; nullopt for text that is none (blank included).
std::optional<Date> readDate(std::string_view text);
std::optional<Time> readTime(std::string_view text);
// A date as the database writes it ("yyyy-mm-dd") shown as the site shows dates.
std::string showSqlDate(std::string_view sqlDate);
// A number as the database writes it, shown with `places` decimals; blank for zero when
// `blankZero`.
std::string showNumber(std::string_view sqlNumber, int places, bool blankZero);
// A LIKE pattern that matches `text` literally (its %, _ and \ escaped), with `before`
// and `after` ("%" or "") around it.
std::string likePattern(std::string_view text, std::string_view before, std::string_view after);
// The name of the suburb or town whose row id a look-up sent back; nullopt when the
// text is no row id or names no row.
std::optional<std::string> locationNamed(std::string_view rowId);

}  // namespace vok::portal
