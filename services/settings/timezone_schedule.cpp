#include "services/settings/timezone_schedule.h"

#include <string>
#include <vector>

#include "dictionary/tables/timezone.h"
#include "dictionary/tables/tzschedule.h"
#include "platform/base/text_util.h"
#include "services/settings/user_message.h"

namespace {

using vok::services::showMessage;

struct Change {
  std::string branch;
  vok::Date date;
  vok::Time time;
  long long offset;
};

// A change without a time of its own takes effect at 02:00 of its day.
vok::Time effectiveTime(vok::Time t) { return t.empty() ? vok::Time::fromHms(2, 0, 0) : t; }

bool isDue(const Change& c, vok::Date today, vok::Time now) {
  if (c.date < today) return true;
  return c.date == today && effectiveTime(c.time) <= now;
}

void reportStep(const std::string& status, const vok::table::FileAccess& a) {
  std::string padded = status;
  padded.resize(20, ' ');
  showMessage(padded + " ErrorCode: " + std::to_string(a.errorCode()) + " Error: " + a.errorText());
}

// Applies one change; true when the branch's offset now holds it and the schedule row
// is gone.
bool apply(const Change& c) {
  auto& tz = ACCESS_TIMEZONE;
  std::string status = "select timezone";
  if (tz.sendSql("SELECT BRANCH, `OFFSET` FROM timezone WHERE BRANCH = ?", {c.branch}) !=
      vok::Level::Benign) {
    reportStep(status, tz);
    return false;
  }
  const bool exists = tz.nextRow() == vok::Level::Benign;
  if (!exists && tz.errorCode() != vok::table::errcode::NoMoreRows) {
    reportStep(status, tz);
    return false;
  }
  if (!exists) {
    status = "no timezone exist";
    if (tz.sendSql("INSERT INTO timezone (BRANCH, `OFFSET`) VALUES (?, ?)", {c.branch, c.offset}) !=
        vok::Level::Benign) {
      reportStep(status, tz);
      return false;
    }
  } else {
    status = "has timezone exist";
    if (tz.sendSql("UPDATE timezone SET `OFFSET` = ? WHERE BRANCH = ?", {c.offset, c.branch}) !=
        vok::Level::Benign) {
      reportStep(status, tz);
      return false;
    }
  }
  auto& schedule = ACCESS_TZSCHEDULE;
  if (schedule.sendSql("DELETE FROM tzschedule WHERE BRANCH = ? AND CHANGE_DATE = ?",
                       {c.branch, c.date.toSql()}) != vok::Level::Benign) {
    reportStep(status, schedule);
    return false;
  }
  return true;
}

}  // namespace

namespace vok::services {

void checkTimeZoneSchedule(vok::Date today, vok::Time now) {
  const bool tzOpen = ACCESS_TIMEZONE.open() == Level::Benign;
  const bool scheduleOpen = ACCESS_TZSCHEDULE.open() == Level::Benign;
  if (tzOpen && scheduleOpen) {
    auto& schedule = ACCESS_TZSCHEDULE;
    if (schedule.sendSql("SELECT BRANCH, CHANGE_DATE, CHANGE_TIME, `OFFSET` FROM tzschedule "
                         "ORDER BY CHANGE_DATE, CHANGE_TIME") != Level::Benign) {
      showMessage("Error on accessing tzschedule database table: " + std::to_string(schedule.errorCode()) +
                  " : " + schedule.errorText());
    } else {
      // Read the whole schedule first: applying a change sends statements of its own.
      std::vector<Change> changes;
      while (schedule.nextRow() == Level::Benign) {
        if (TZSCHEDULE.CHANGE_DATE.empty()) continue;
        changes.push_back({vok::clip(TZSCHEDULE.BRANCH.view()), TZSCHEDULE.CHANGE_DATE,
                           TZSCHEDULE.CHANGE_TIME, TZSCHEDULE.OFFSET});
      }
      // One change per call, the earliest due one; a change that fails stays scheduled
      // and the next due one is tried.
      for (const Change& c : changes)
        if (isDue(c, today, now) && apply(c)) break;
    }
  }
  if (scheduleOpen) ACCESS_TZSCHEDULE.close();
  if (tzOpen) ACCESS_TIMEZONE.close();
}

}  // namespace vok::services

void CHECKTIMEZONESCHEDULE() { vok::services::checkTimeZoneSchedule(vok::Date::today(), vok::Time::now()); }
