/*
 * Turns a change of a job into rows for others to read: events through the INV_TRIGGERS buffer,
 * audit lines through INV_AUDIT. An office delivery runs through both: two states of the job are
 * compared, the differing fields are audited, and an event follows if the delivery stamp moved.
 * The buffers are global and are refilled for each row.
 */
#include "jobs/rules/job_events.h"

#include "dictionary/reads/inv_audit.h"
#include "dictionary/reads/inv_triggers.h"
#include "platform/base/picture.h"

namespace vok::jobrules {

namespace {

// Drops the hundredths: 14:05:09.87 is stored as 14:05:09.
Time wholeSecondsNow() {
  int h = 0, m = 0, s = 0, hs = 0;
  Time::now().toHms(h, m, s, hs);
  return Time::fromHms(h, m, s);
}

// An empty date gives empty text, so a first delivery is audited as a change from nothing to the
// date.
std::string dateText(Date d) { return d.empty() ? std::string() : formatDate(d, "@D6"); }
std::string timeText(Time t) { return t.empty() ? std::string() : formatTime(t, "@T1"); }

}  // namespace

bool writeJobEvent(std::uint32_t jobNo, std::string_view action) {
  // Cleared first, so no field of the row added before carries over.
  INV_TRIGGERS = {};
  INV_TRIGGERS.JOB_NO = jobNo;
  INV_TRIGGERS.ACTION = action;
  INV_TRIGGERS.DATE_CREATED = Date::today();
  INV_TRIGGERS.TIME_CREATED = wholeSecondsNow();
  return ACCESS_INV_TRIGGERS.add() == 0;
}

bool writeJobEvents(std::uint32_t jobNo, const std::vector<std::string>& actions) {
  for (const auto& a : actions)
    if (!writeJobEvent(jobNo, a)) return false;
  return true;
}

bool writeAuditRows(std::uint32_t jobNo, const std::vector<AuditRow>& rows, std::string_view changedBy) {
  // Read once before the loop, so the rows of one change share the same stamp and can be matched
  // up.
  const Date today = Date::today();
  const Time now = Time::now();
  for (const auto& r : rows) {
    INV_AUDIT = {};
    INV_AUDIT.AUD_DATE = today;
    INV_AUDIT.AUD_TIME = now;
    INV_AUDIT.JOB_NO = jobNo;
    INV_AUDIT.CHANGED_BY = changedBy;
    INV_AUDIT.FIELD_CHANGED = r.label;
    INV_AUDIT.VALUE_BEFORE_CHANGE = r.before;
    INV_AUDIT.VALUE_AFTER_CHANGE = r.after;
    if (ACCESS_INV_AUDIT.add() != 0) return false;
  }
  return true;
}

std::vector<AuditRow> deliveryAuditRows(const dict::INV_Record& was, const dict::INV_Record& now) {
  const AuditRow all[] = {
      {"Date Delivered", dateText(was.DATE_DELIVERED), dateText(now.DATE_DELIVERED)},
      {"Time Delivered", timeText(was.TIME_DELIVERED), timeText(now.TIME_DELIVERED)},
      {"Date Customs cleared", dateText(was.CUSTOM_CLEARED_DATE), dateText(now.CUSTOM_CLEARED_DATE)},
      {"Time Customs cleared", timeText(was.CUSTOM_CLEARED_TIME), timeText(now.CUSTOM_CLEARED_TIME)},
      {"POD Name", std::string(was.POD_NAME.clip()), std::string(now.POD_NAME.clip())},
  };
  std::vector<AuditRow> rows;
  // Compared as the text the audit shows: a time moved from 14:05:10 to 14:05:40 reads 14:05 both
  // times and gives no row.
  for (const auto& r : all)
    if (r.before != r.after) rows.push_back(r);
  return rows;
}

bool auditDelivery(const dict::INV_Record& before, const dict::INV_Record& after,
                   std::string_view changedBy) {
  return writeAuditRows(after.JOB_NO, deliveryAuditRows(before, after), changedBy);
}

// Compares the stored values, not their audit text, so a move of seconds counts. A delivery taken
// away, or one with only a date or only a time, does not.
bool deliveryStampChanged(const dict::INV_Record& before, const dict::INV_Record& after) {
  return !after.DATE_DELIVERED.empty() && !after.TIME_DELIVERED.empty() &&
         (after.DATE_DELIVERED != before.DATE_DELIVERED || after.TIME_DELIVERED != before.TIME_DELIVERED);
}

bool recordOfficeDelivery(const dict::INV_Record& before, const dict::INV_Record& after,
                          std::string_view changedBy) {
  if (!auditDelivery(before, after, changedBy)) return false;
  // With the stamp unchanged, a corrected POD name for instance, the audit alone is enough and the
  // answer is true.
  return !deliveryStampChanged(before, after) || writeJobEvent(after.JOB_NO, kDeliveryEvent);
}

std::string deviceChanger(std::optional<std::int16_t> driver) {
  return driver ? "DRIVER " + std::to_string(*driver) : std::string("DEVICE");
}

}  // namespace vok::jobrules
