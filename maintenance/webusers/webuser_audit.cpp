/*
 * Compares a web user and its account lines before and after editing and writes each difference as
 * a row of WEBUSER_AUDIT. Field changes are found by walking kAudited over two copies of the
 * record; line changes by matching the lines now in the database with a list read earlier through
 * readAccountLines. Both paths end in writeAuditRow. The buffers WEBUSERA and WEBUSER_AUDIT are
 * copied before use and put back afterwards, so a record the caller holds in them survives.
 */
#include "maintenance/webusers/webuser_audit.h"

#include <algorithm>

#include "dictionary/library/glo.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/base/text_util.h"
#include "platform/table/record_copy.h"

namespace vok::webusers {

namespace {

// The password is never written into the audit: its row says only that it changed.
constexpr const char* kPasswordLabel = "Password  %";
constexpr const char* kPasswordBefore = "(not shown)";
constexpr const char* kPasswordAfter = "(changed)";

// Pairs the label of an audit row with a function that reads one field as text, so auditWebUser
// can treat the fields alike. A field is compared only if it has an entry in kAudited.
struct AuditedField {
  const char* label;
  std::string_view (*value)(const dict::WEBUSER_Record&);
};

// In the order the rows are written.
const AuditedField kAudited[] = {
    {"Company Code  %", [](const dict::WEBUSER_Record& r) { return r.COMPANY_CODE.view(); }},
    {"Login Id  %", [](const dict::WEBUSER_Record& r) { return r.LOGIN_ID.view(); }},
    {kPasswordLabel, [](const dict::WEBUSER_Record& r) { return r.PASSWORD.view(); }},
    {"Login Type  %", [](const dict::WEBUSER_Record& r) { return r.LOGIN_TYPE.view(); }},
    {"Login Name  %", [](const dict::WEBUSER_Record& r) { return r.LOGIN_NAME.view(); }},
    {"Phone  %", [](const dict::WEBUSER_Record& r) { return r.PHONE.view(); }},
    {"Company Name  %", [](const dict::WEBUSER_Record& r) { return r.COMPANY_NAME.view(); }},
    {"Job Booking  %", [](const dict::WEBUSER_Record& r) { return r.JOB_BOOKING.view(); }},
    {"Invoices  %", [](const dict::WEBUSER_Record& r) { return r.INVOICES.view(); }},
    {"Quotes  %", [](const dict::WEBUSER_Record& r) { return r.QUOTES.view(); }},
    {"Actman  %", [](const dict::WEBUSER_Record& r) { return r.ACCTMAN.view(); }},
};

std::string describe(const AccountLine& line) {
  return "LINE_NO: " + std::to_string(line.lineNo) + ", CLIENT_CODE: " + line.clientCode;
}

}  // namespace

std::vector<AccountLine> readAccountLines(std::uint32_t userId) {
  std::vector<AccountLine> lines;
  // Fetching rows overwrites WEBUSERA, which may hold the line the caller is working on.
  const table::RecordCopy keep(&WEBUSERA, sizeof WEBUSERA);
  if (ACCESS_WEBUSERA.sendSql("SELECT * FROM webusera WHERE USER_ID = ? ORDER BY LINE_NO",
                              {static_cast<std::int64_t>(userId)}) == Level::Benign)
    while (ACCESS_WEBUSERA.nextRow() == Level::Benign)
      lines.push_back({WEBUSERA.LINE_NO, WEBUSERA.CLIENT_CODE.clip()});
  keep.copyTo(&WEBUSERA);
  return lines;
}

void writeAuditRow(std::uint32_t userId, const std::string& label, const std::string& before,
                   const std::string& after) {
  const table::RecordCopy keep(&WEBUSER_AUDIT, sizeof WEBUSER_AUDIT);
  // Starts from an empty record, so a field not set below carries nothing over from an earlier use
  // of the buffer.
  WEBUSER_AUDIT = {};
  WEBUSER_AUDIT.AUD_DATE = Date::today();
  WEBUSER_AUDIT.AUD_TIME = Time::now();
  WEBUSER_AUDIT.USER_ID = userId;
  WEBUSER_AUDIT.CHANGED_BY = GLO.LOGIN_ID.view();
  WEBUSER_AUDIT.FIELD_CHANGED = label;
  WEBUSER_AUDIT.VALUE_BEFORE_CHANGE = before;
  WEBUSER_AUDIT.VALUE_AFTER_CHANGE = after;
  // The audit row is best effort: a refused one must not stop the change it records.
  (void)ACCESS_WEBUSER_AUDIT.tryInsert();
  keep.copyTo(&WEBUSER_AUDIT);
}

void auditWebUser(const dict::WEBUSER_Record& before, const dict::WEBUSER_Record& after) {
  for (const AuditedField& f : kAudited) {
    const std::string old = clip(f.value(before));
    const std::string now = clip(f.value(after));
    if (old == now) continue;
    // Compares the text of the label, not its address.
    if (std::string_view(f.label) == kPasswordLabel)
      writeAuditRow(after.USER_ID, f.label, kPasswordBefore, kPasswordAfter);
    else
      writeAuditRow(after.USER_ID, f.label, old, now);
  }
}

void auditWebUserAccounts(std::uint32_t userId, const std::vector<AccountLine>& saved) {
  const std::vector<AccountLine> now = readAccountLines(userId);
  for (const AccountLine& line : now) {
    auto was = std::find_if(saved.begin(), saved.end(),
                            [&](const AccountLine& s) { return s.clientCode == line.clientCode; });
    if (was == saved.end())
      writeAuditRow(userId, "WEBUSERA Record Added %", "*** No Previous Value ***", describe(line));
    else if (was->lineNo != line.lineNo)
      writeAuditRow(userId, "WEBUSERA LineNo Changed %", describe(*was), describe(line));
  }
  for (const AccountLine& old : saved) {
    const bool kept = std::any_of(now.begin(), now.end(),
                                  [&](const AccountLine& l) { return l.clientCode == old.clientCode; });
    if (!kept) writeAuditRow(userId, "WEBUSERA Record Deleted %", describe(old), "** Deleted **");
  }
}

}  // namespace vok::webusers
