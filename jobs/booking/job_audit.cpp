/*
 * Compares a job and its legs with the copy taken when the form opened and turns the differences
 * into labelled before and after texts. The field and leg comparisons each fill an Auditor, and
 * the change functions join their rows, job first and legs after, and settle the device count. The
 * ordinary audit counts the changes flagged as mattering to the device, while the site edition
 * reduces them to 0 or 1. Nothing is stored until writeAuditRows is called with the rows.
 */
#include "jobs/booking/job_audit.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"

namespace vok::booking {

namespace {

std::string dateText(Date d) { return formatDate(d, "@d6"); }
// An empty time is written as blank text, so setting or clearing a time shows an empty side in the
// row.
std::string timeText(Time t) { return t.empty() ? std::string() : formatTime(t, "@t1"); }
std::string dateTimeText(Date d, Time t) { return dateText(d) + " " + timeText(t); }
std::string decimalText(const Decimal& v, int places) { return v.rescaled(places).toString(); }

// Gathers the rows of one comparison with their device count. It is made afresh for each audit,
// and its result is handed back at the end.
class Auditor {
 public:
  void text(const char* label, std::string_view a, std::string_view b, bool counts) {
    // Texts are compared as padded columns, so a difference in trailing blanks alone leaves no
    // row.
    if (comparePadded(a, b) == 0) return;
    add(label, clip(a), clip(b), counts);
  }
  // Adds the row without comparing, so callers test for a difference first. Each value is cut at
  // 100, and `counts` says whether the change adds one to the device count.
  void add(std::string label, std::string before, std::string after, bool counts) {
    result.rows.push_back(
        {std::move(label), std::string(utf8Cut(before, 100)), std::string(utf8Cut(after, 100))});
    if (counts) ++result.deviceChanges;
  }
  AuditResult result;
};

// Puts a whole leg into one text, for added and removed legs, which have no counterpart to compare
// field by field.
std::string legSummary(const dict::INV_FOJ_Record& leg) {
  return "Serv: " + leg.SERVICE.clip() + " Items: " + std::to_string(leg.ITEMS) +
         " Weight: " + decimalText(leg.WEIGHT, 1) + " Cubic: " + decimalText(leg.CUBIC, 3) +
         " From: " + leg.TO_LOC.clip() + ", " + leg.TO_DET1.clip() + " " + leg.TO_DET2.clip();
}

// Both pointers must be records of the table `meta` describes, since the fields are read through
// its descriptions. It covers every field listed there, more than the audits name, so two records
// can differ here and still give no row.
bool sameRecord(const table::TableMeta& meta, const void* a, const void* b) {
  for (const auto& f : meta.fields) {
    if (!table::fieldsEqual(a, b, f)) return false;
  }
  return true;
}

bool sameLeg(const dict::INV_FOJ_Record& a, const dict::INV_FOJ_Record& b) {
  return sameRecord(dict::INV_FOJ_meta, &a, &b);
}

// `site`: the site edition's comparison, without the third address line, the action and
// the driver instructions.
void auditLegFields(Auditor& a, const dict::INV_FOJ_Record& was, const dict::INV_FOJ_Record& is, bool site) {
  // The position comes from the leg as it is now and ends each label, as in "Items: FOJ pos 2".
  const std::string pos = std::to_string(is.POSITION);
  auto label = [&](const char* text) { return std::string(text) + pos; };
  auto time = [&](const char* text, Time x, Time y, bool counts) {
    if (x != y) a.add(label(text), timeText(x), timeText(y), counts);
  };
  auto txt = [&](const char* text, std::string_view x, std::string_view y, bool counts) {
    if (comparePadded(x, y) != 0) a.add(label(text), clip(x), clip(y), counts);
  };
  time("Time at site: FOJ pos ", was.AT_SITE, is.AT_SITE, false);
  txt("POD name: FOJ pos ", was.POD_NAME.view(), is.POD_NAME.view(), false);
  txt("Service: FOJ pos ", was.SERVICE.view(), is.SERVICE.view(), false);
  txt("Suburb/Town: FOJ pos ", was.TO_LOC.view(), is.TO_LOC.view(), true);
  txt("Company Name: FOJ pos ", was.TO_DET1.view(), is.TO_DET1.view(), true);
  txt("Address line 1: FOJ pos ", was.TO_DET2.view(), is.TO_DET2.view(), true);
  txt("Address line 2: FOJ pos ", was.TO_DET3.view(), is.TO_DET3.view(), true);
  if (!site) txt("Address line 3: FOJ pos ", was.TO_DET4.view(), is.TO_DET4.view(), true);
  if (!(was.WEIGHT.value() == is.WEIGHT.value()))
    a.add(label("Weight: FOJ pos "), decimalText(was.WEIGHT, 2), decimalText(is.WEIGHT, 2), true);
  if (!(was.CUBIC.value() == is.CUBIC.value()))
    a.add(label("Cubic: FOJ pos "), decimalText(was.CUBIC, 3), decimalText(is.CUBIC, 3), true);
  if (was.ITEMS != is.ITEMS)
    a.add(label("Items: FOJ pos "), std::to_string(was.ITEMS), std::to_string(is.ITEMS), true);
  if (!site) txt("Action: FOJ pos ", was.TO_ACTION.view(), is.TO_ACTION.view(), true);
  time("Waiting Time: FOJ pos ", was.WAIT_TIME, is.WAIT_TIME, false);
  time("Hire Time: FOJ pos ", was.HIRE_TIME, is.HIRE_TIME, false);
  if (!site) txt("Driver Instr: FOJ pos ", was.DRIVER_INSTR.view(), is.DRIVER_INSTR.view(), false);
}

}  // namespace

AuditResult auditJobFields(const dict::INV_Record& b, const dict::INV_Record& n) {
  Auditor a;
  // The date lambda has no `counts` parameter: a change of a date alone is audited but never
  // counted for the device.
  auto date = [&](const char* label, Date x, Date y) {
    if (x != y) a.add(label, dateText(x), dateText(y), false);
  };
  auto time = [&](const char* label, Time x, Time y, bool counts) {
    if (x != y) a.add(label, timeText(x), timeText(y), counts);
  };
  // A date and its time share one row, written when either differs and showing both. Moving only
  // the time from 09:00 to 10:00 still gives the date on each side.
  auto both = [&](const char* label, Date xd, Time xt, Date yd, Time yt) {
    if (xd != yd || xt != yt) a.add(label, dateTimeText(xd, xt), dateTimeText(yd, yt), false);
  };
  auto number = [&](const char* label, long long x, long long y, bool counts) {
    if (x != y) a.add(label, std::to_string(x), std::to_string(y), counts);
  };
  // `places` shapes only the text; whether the value changed is decided on the values as they are.
  auto dec = [&](const char* label, const Decimal& x, const Decimal& y, int places, bool counts) {
    if (!(x == y)) a.add(label, decimalText(x, places), decimalText(y, places), counts);
  };
  // The rows come out in the order of these calls. The last argument of the calls that take one
  // says whether the change counts for the device.
  date("Job Date", b.JOB_DATE, n.JOB_DATE);
  a.text("Job Status", b.STATUS.view(), n.STATUS.view(), false);
  number("Channel Number", b.CHANNEL_NUM, n.CHANNEL_NUM, false);
  time("Ready Time", b.TIME_READY, n.TIME_READY, true);
  time("Deliver By Time", b.DELIVER_BY_TIME, n.DELIVER_BY_TIME, true);
  both("Time Despatched", b.DATE_DESPATCHED, b.TIME_DESPATCHED, n.DATE_DESPATCHED, n.TIME_DESPATCHED);
  both("Time Picked Up", b.DATE_PICKED_UP, b.TIME_PICKED_UP, n.DATE_PICKED_UP, n.TIME_PICKED_UP);
  both("Time Delivered", b.DATE_DELIVERED, b.TIME_DELIVERED, n.DATE_DELIVERED, n.TIME_DELIVERED);
  a.text("POD Name", b.POD_NAME.view(), n.POD_NAME.view(), false);
  a.text("Consignment Note", b.CON_NOTE.view(), n.CON_NOTE.view(), false);
  a.text("Client Account", b.CLIENT_CODE.view(), n.CLIENT_CODE.view(), false);
  a.text("Contact Name", b.CONTACT.view(), n.CONTACT.view(), false);
  number("Cash Job Code", b.CASH_JOB, n.CASH_JOB, false);
  a.text("Service", b.SERVICE.view(), n.SERVICE.view(), false);
  a.text("Pickup suburb", b.FR_LOC.view(), n.FR_LOC.view(), true);
  a.text("Pickup Company", b.FR_DET1.view(), n.FR_DET1.view(), true);
  a.text("Pickup Address 1", b.FR_DET2.view(), n.FR_DET2.view(), true);
  a.text("Pickup Address 2", b.FR_DET3.view(), n.FR_DET3.view(), true);
  a.text("Pickup Address 3", b.FR_DET4.view(), n.FR_DET4.view(), true);
  both("Date/Time at Leg 1", b.FR_DATE, b.FR_TIME, n.FR_DATE, n.FR_TIME);
  a.text("Delivery suburb", b.TO_LOC.view(), n.TO_LOC.view(), true);
  a.text("Delivery Company", b.TO_DET1.view(), n.TO_DET1.view(), true);
  a.text("Delivery Address 1", b.TO_DET2.view(), n.TO_DET2.view(), false);
  a.text("Delivery Address 2", b.TO_DET3.view(), n.TO_DET3.view(), true);
  a.text("Delivery Address 3", b.TO_DET4.view(), n.TO_DET4.view(), true);
  a.text("Action at Leg 2", b.TO_ACTION.view(), n.TO_ACTION.view(), true);
  both("Date/Time at Leg 2", b.TO_DATE, b.TO_TIME, n.TO_DATE, n.TO_TIME);
  a.text("Overseas destination", b.OS_DESTINATION.view(), n.OS_DESTINATION.view(), true);
  a.text("Reference", b.REFERENCE.view(), n.REFERENCE.view(), false);
  a.text("Cost Centre", b.COST_CENTRE.view(), n.COST_CENTRE.view(), false);
  dec("Weight", b.WEIGHT, n.WEIGHT, 1, true);
  dec("Airfreight Weight", b.AIRFREIGHT_WEIGHT, n.AIRFREIGHT_WEIGHT, 1, true);
  dec("Cubic Metres", b.CUBIC, n.CUBIC, 3, true);
  number("Items", b.ITEMS, n.ITEMS, true);
  time("Total Waiting Time", b.WAIT_TIME, n.WAIT_TIME, false);
  time("Waiting Time At Pickup", b.WT_AT_PICKUP, n.WT_AT_PICKUP, false);
  time("Waiting Time At Delivery", b.WT_AT_DELIVERY, n.WT_AT_DELIVERY, false);
  time("Hourly Hire Time", b.HIRE_TIME, n.HIRE_TIME, false);
  dec("Fuel Surcharge  %", b.FUEL_SURCHARGE_PER, n.FUEL_SURCHARGE_PER, 2, false);
  a.text("Quoted Job Flag", b.QUOTED_JOB.view(), n.QUOTED_JOB.view(), false);
  dec("COD Amount", b.COD_AMT, n.COD_AMT, 2, true);
  dec("Additional Charges", b.ADDITIONAL_CHGS, n.ADDITIONAL_CHGS, 2, true);
  a.text("Job Notes", b.COMMENT.view(), n.COMMENT.view(), false);
  a.text("Driver Instructions", b.DRIVER_INSTR.view(), n.DRIVER_INSTR.view(), true);
  return a.result;
}

AuditResult auditJobLegs(const std::vector<dict::INV_FOJ_Record>& before,
                         const std::vector<dict::INV_FOJ_Record>& now, bool site) {
  Auditor a;
  // Legs are paired by their place in the list, not by POSITION, so both lists must be in the same
  // order. If the second of three legs is removed, the old second is compared with the old third,
  // now in its place, and the old third is reported as deleted.
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i < before.size()) {
      if (!sameLeg(before[i], now[i])) auditLegFields(a, before[i], now[i], site);
    } else {
      // Each added leg counts once for the device, however many of its fields are filled.
      a.add("Record Added: FOJ pos " + std::to_string(now[i].POSITION), "*** No Previous Value ***",
            legSummary(now[i]), true);
    }
  }
  if (now.size() < before.size()) {
    // Removals count once together: going from five legs to two gives three deleted rows but one
    // device change.
    ++a.result.deviceChanges;
    for (std::size_t i = now.size(); i < before.size(); ++i) {
      a.add("Record Deleted: FOJ pos " + std::to_string(before[i].POSITION), legSummary(before[i]),
            "** Deleted **", false);
    }
  }
  return a.result;
}

AuditResult auditJobChange(const OpeningCopy& opening, const dict::INV_Record& now,
                           const std::vector<dict::INV_FOJ_Record>& legsNow) {
  AuditResult result;
  // The field audit is skipped when the job record is unchanged, but the legs are compared either
  // way, as they can change on their own.
  if (!sameRecord(dict::INV_meta, &opening.job, &now)) result = auditJobFields(opening.job, now);
  AuditResult legs = auditJobLegs(opening.legs, legsNow);
  result.rows.insert(result.rows.end(), legs.rows.begin(), legs.rows.end());
  result.deviceChanges += legs.deviceChanges;
  // Judged on the job as it is now, so a save that enters the delivery time already drops the
  // count. A despatched, undelivered job with a new weight, a new ready time and one added leg
  // keeps 2 + 1 = 3; otherwise the count is 0 and the rows remain.
  const bool onDevice = GLO.MDT_SYSTEM == "Y" && !now.TIME_DESPATCHED.empty() && now.TIME_DELIVERED.empty();
  if (!onDevice) result.deviceChanges = 0;
  return result;
}

// Each helper here passes false for the count, so the result's device count stays 0;
// auditSiteJobChange sets it. Dates and times are compared separately, so a pick-up moved in both
// leaves two rows, where the ordinary audit leaves one.
AuditResult auditSiteJobFields(const dict::INV_Record& b, const dict::INV_Record& n) {
  Auditor a;
  auto date = [&](const char* label, Date x, Date y) {
    if (x != y) a.add(label, dateText(x), dateText(y), false);
  };
  auto time = [&](const char* label, Time x, Time y) {
    if (x != y) a.add(label, timeText(x), timeText(y), false);
  };
  auto number = [&](const char* label, long long x, long long y) {
    if (x != y) a.add(label, std::to_string(x), std::to_string(y), false);
  };
  auto dec = [&](const char* label, const Decimal& x, const Decimal& y, int places) {
    if (!(x == y)) a.add(label, decimalText(x, places), decimalText(y, places), false);
  };
  auto txt = [&](const char* label, std::string_view x, std::string_view y) { a.text(label, x, y, false); };
  date("Job Date", b.JOB_DATE, n.JOB_DATE);
  txt("Job Status", b.STATUS.view(), n.STATUS.view());
  number("Channel Number", b.CHANNEL_NUM, n.CHANNEL_NUM);
  time("Ready Time", b.TIME_READY, n.TIME_READY);
  time("Deliver By Time", b.DELIVER_BY_TIME, n.DELIVER_BY_TIME);
  time("Time Despatched", b.TIME_DESPATCHED, n.TIME_DESPATCHED);
  time("Time Picked Up", b.TIME_PICKED_UP, n.TIME_PICKED_UP);
  date("Date Picked Up", b.DATE_PICKED_UP, n.DATE_PICKED_UP);
  time("Time Arrived at Customs", b.CUSTOM_ARRIVAL_TIME, n.CUSTOM_ARRIVAL_TIME);
  date("Date Arrived at Customs", b.CUSTOM_ARRIVAL_DATE, n.CUSTOM_ARRIVAL_DATE);
  time("Time Released at Customs", b.CUSTOM_CLEARED_TIME, n.CUSTOM_CLEARED_TIME);
  date("Date Released at Customs", b.CUSTOM_CLEARED_DATE, n.CUSTOM_CLEARED_DATE);
  time("Time Delivered", b.TIME_DELIVERED, n.TIME_DELIVERED);
  date("Date Delivered", b.DATE_DELIVERED, n.DATE_DELIVERED);
  txt("POD Name", b.POD_NAME.view(), n.POD_NAME.view());
  txt("XREF Job No.", b.XREF_JOB_NO.view(), n.XREF_JOB_NO.view());
  txt("Consignment Note", b.CON_NOTE.view(), n.CON_NOTE.view());
  txt("Client Account", b.CLIENT_CODE.view(), n.CLIENT_CODE.view());
  txt("Contact Name", b.CONTACT.view(), n.CONTACT.view());
  number("Cash Job Code", b.CASH_JOB, n.CASH_JOB);
  txt("Service", b.SERVICE.view(), n.SERVICE.view());
  txt("Pickup suburb", b.FR_LOC.view(), n.FR_LOC.view());
  txt("Pickup Company", b.FR_DET1.view(), n.FR_DET1.view());
  txt("Pickup Address 1", b.FR_DET2.view(), n.FR_DET2.view());
  txt("Pickup Address 2", b.FR_DET3.view(), n.FR_DET3.view());
  txt("Delivery suburb", b.TO_LOC.view(), n.TO_LOC.view());
  txt("Delivery Company", b.TO_DET1.view(), n.TO_DET1.view());
  txt("Delivery Address 1", b.TO_DET2.view(), n.TO_DET2.view());
  txt("Delivery Address 2", b.TO_DET3.view(), n.TO_DET3.view());
  txt("Overseas destination", b.OS_DESTINATION.view(), n.OS_DESTINATION.view());
  txt("Reference", b.REFERENCE.view(), n.REFERENCE.view());
  txt("Cost Centre", b.COST_CENTRE.view(), n.COST_CENTRE.view());
  dec("Weight", b.WEIGHT, n.WEIGHT, 1);
  dec("Cubic Metres", b.CUBIC, n.CUBIC, 3);
  number("Items", b.ITEMS, n.ITEMS);
  time("Total Waiting Time", b.WAIT_TIME, n.WAIT_TIME);
  time("Waiting Time At Pickup", b.WT_AT_PICKUP, n.WT_AT_PICKUP);
  time("Waiting Time At Delivery", b.WT_AT_DELIVERY, n.WT_AT_DELIVERY);
  time("Hourly Hire Time", b.HIRE_TIME, n.HIRE_TIME);
  dec("Fuel Surcharge  %", b.FUEL_SURCHARGE_PER, n.FUEL_SURCHARGE_PER, 2);
  txt("Quoted Job Flag", b.QUOTED_JOB.view(), n.QUOTED_JOB.view());
  dec("COD Amount", b.COD_AMT, n.COD_AMT, 2);
  txt("Job Notes", b.COMMENT.view(), n.COMMENT.view());
  txt("Driver Instructions", b.DRIVER_INSTR.view(), n.DRIVER_INSTR.view());
  return a.result;
}

AuditResult auditSiteJobChange(const OpeningCopy& opening, const dict::INV_Record& now,
                               const std::vector<dict::INV_FOJ_Record>& legsNow) {
  AuditResult result;
  const bool jobChanged = !sameRecord(dict::INV_meta, &opening.job, &now);
  if (jobChanged) result = auditSiteJobFields(opening.job, now);
  bool legsChanged = legsNow.size() != opening.legs.size();
  // A different number of legs already settles it and skips the loop, so neither list is read past
  // its end. With equal numbers the loop stops at the first leg that differs.
  for (std::size_t i = 0; !legsChanged && i < legsNow.size(); ++i)
    legsChanged = !sameLeg(opening.legs[i], legsNow[i]);
  if (legsChanged) {
    // Only the rows are taken over from the leg audit; its own device count is left behind, as the
    // line that sets the count below does not add to it.
    const AuditResult legs = auditJobLegs(opening.legs, legsNow, true);
    result.rows.insert(result.rows.end(), legs.rows.begin(), legs.rows.end());
  }
  // Any change of a job on a device sends it to the device again.
  const bool onDevice = GLO.MDT_SYSTEM == "Y" && !now.TIME_DESPATCHED.empty() && now.TIME_DELIVERED.empty();
  // The flags come from the whole records, not from the rows. A leg changed only in its third
  // address line leaves no row in the site edition, yet still gives 1 while the job is on a
  // device.
  result.deviceChanges = onDevice && (jobChanged || legsChanged) ? 1 : 0;
  return result;
}

// A date and a time changed together give one event for that milestone. Clearing a milestone is a
// change too: removing the pick-up time gives "PickUp" just as entering it does.
std::vector<std::string> siteJobEvents(const dict::INV_Record& b, const dict::INV_Record& n) {
  std::vector<std::string> events;
  if (b.TIME_PICKED_UP != n.TIME_PICKED_UP || b.DATE_PICKED_UP != n.DATE_PICKED_UP)
    events.emplace_back("PickUp");
  if (b.CUSTOM_ARRIVAL_TIME != n.CUSTOM_ARRIVAL_TIME || b.CUSTOM_ARRIVAL_DATE != n.CUSTOM_ARRIVAL_DATE)
    events.emplace_back("CustomsIn");
  if (b.CUSTOM_CLEARED_TIME != n.CUSTOM_CLEARED_TIME || b.CUSTOM_CLEARED_DATE != n.CUSTOM_CLEARED_DATE)
    events.emplace_back("CustomsOut");
  if (b.TIME_DELIVERED != n.TIME_DELIVERED || b.DATE_DELIVERED != n.DATE_DELIVERED)
    events.emplace_back("Delivery");
  return events;
}

bool writeAuditRows(std::uint32_t jobNo, const std::vector<AuditRow>& rows) {
  // The rows are written under the login of the operator in GLO, whichever of the audits made
  // them.
  return jobrules::writeAuditRows(jobNo, rows, GLO.LOGIN_ID.view());
}

}  // namespace vok::booking
