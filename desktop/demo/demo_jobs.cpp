// The demonstration jobs, taken through the office's own steps one by one: booked as the
// standard job form books them (job number from the counter, the client's defaults, the
// save that prices, costs and writes), given to a driver by the despatcher's allocation,
// their pick-up and delivery entered, and the oldest moved to accounts.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/webuser.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "jobs/despatch/logons/logon_records.h"
#include "platform/security/password_hash.h"
#include "services/settings/counters.h"

namespace vok::demo {

namespace {

using data::Progress;

const data::Suburb* suburbNamed(std::string_view name) {
  for (const auto& s : data::kSuburbs)
    if (name == s.name) return &s;
  return nullptr;
}

const data::Service* serviceNamed(std::string_view code) {
  for (const auto& s : data::kServices)
    if (code == s.code) return &s;
  return nullptr;
}

Time clockTime(int minutes) { return Time::fromHms(minutes / 60, minutes % 60, 0); }

// A job's day in minutes after midnight: ready, despatched 5 minutes later, picked up
// and delivered within its service's standard times.
struct JobTimes {
  int created = 0, ready = 0, despatched = 0, pickedUp = 0, delivered = 0;
  int last = 0;  // the latest of these the job has reached
};

JobTimes timesOf(const data::Job& job, int shift) {
  std::string_view code = job.service;
  for (const auto& c : data::kClients)
    if (code.empty() && std::string_view(c.code) == job.client) code = c.defaultService;
  const data::Service* service = serviceNamed(code);
  JobTimes t;
  t.ready = job.readyHour * 60 + job.readyMinute - shift;
  t.created = t.ready - 20;  // rung through before it was ready
  t.despatched = t.ready + 5;
  t.pickedUp = t.ready + (service ? service->minutesToPickup : 60) / 2;
  t.delivered = t.ready + (service ? service->minutesToDeliver : 180) * 3 / 4;
  switch (job.progress) {
    case Progress::Booked:
      t.last = t.ready;
      break;
    case Progress::Despatched:
      t.last = t.despatched;
      break;
    case Progress::PickedUp:
      t.last = t.pickedUp;
      break;
    case Progress::Delivered:
    case Progress::InAccounts:
      t.last = t.delivered;
      break;
  }
  return t;
}

// Today's jobs keep their clock times once the day has got that far. A load earlier in
// the day moves them back together, so that nothing was despatched, picked up or
// delivered later than now, unless that would start the day before half past midnight
// (a load in the small hours keeps the times as they are).
int minutesOf(Time t) {
  int h = 0, m = 0, sec = 0, f = 0;
  t.toHms(h, m, sec, f);
  return h * 60 + m;
}

int todaysShift(const DemoDates& dates) {
  const int now = minutesOf(dates.now);
  int earliest = 24 * 60, latest = 0;
  for (const auto& job : data::kJobs) {
    if (job.daysAgo != 0) continue;
    const JobTimes t = timesOf(job, 0);
    earliest = std::min(earliest, t.ready);
    if (job.progress != Progress::Booked) latest = std::max(latest, t.last);
  }
  if (latest <= now) return 0;
  const int shift = latest - now + 5;
  return earliest - shift >= 30 ? shift : 0;
}

// A step of the system that shows a message has refused or failed: the load stops there.
bool quiet(std::size_t before, const std::string& what, std::string& problem) {
  if (messagesShown() == before) return true;
  problem = what + ": " + messagesSince(before);
  return false;
}

// A step that returned failure: what it said, or that it failed.
bool failed(std::size_t before, const std::string& what, std::string& problem) {
  problem = what + (messagesShown() == before ? " failed" : ": " + messagesSince(before));
  return false;
}

// The booking, as an operator makes it in the standard job form: a new number, the
// client (whose defaults fill the service and the pick-up), then what was typed; the
// form's OK prices, costs and saves the job. The job stays in INV as saved.
bool book(const data::Job& job, Date jobDate, const JobTimes& times, std::string& problem) {
  const std::size_t before = messagesShown();
  booking::JobFormState form;
  form.request = booking::Request::Insert;
  if (!booking::primeNewJob(form)) {
    problem = "booking: no job number could be had";
    return false;
  }
  booking::mirrorJobTimes(INV);
  booking::takeOpeningCopy(form);
  INV.CLIENT_CODE = job.client;
  if (!booking::fetchClient(job.client) || !booking::clientAccepted(form) || !booking::clientEvent(form))
    return failed(before, std::string("booking for ") + job.client, problem);
  if (*job.service) INV.SERVICE = job.service;
  INV.JOB_DATE = jobDate;
  INV.TIME_READY = clockTime(times.ready);
  INV.DATE_CREATED = jobDate;
  INV.TIME_CREATED = clockTime(times.created);
  INV.REFERENCE = job.reference;
  INV.CONTACT = job.contact;
  INV.ITEMS = job.items;
  INV.WEIGHT = amount(job.weight);
  const data::Suburb* to = suburbNamed(job.toSuburb);
  INV.TO_LOC = job.toSuburb;
  INV.TO_DET1 = job.toLine1;
  INV.TO_DET2 = job.toLine2;
  INV.TO_DET3 = std::string(job.toSuburb) + " " + data::kState + " " + (to ? to->postcode : "");
  if (booking::okJob(form, Decimal()) != booking::SaveOutcome::Saved)
    return failed(before, "booking", problem);
  return quiet(before, "booking", problem);
}

// The job is handed to the partner carrier, which records its milestones on the agent
// portal.
bool handToAgent(std::uint32_t jobNo, std::string& problem) {
  INV = {};
  INV.JOB_NO = jobNo;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) {
    problem = "hand-over to the agent: " + ACCESS_INV.errorText();
    return false;
  }
  INV.AGENT_CODE = data::kAgentCode;
  if (ACCESS_INV.tryUpdate() != 0) {
    problem = "hand-over to the agent: " + ACCESS_INV.errorText();
    return false;
  }
  return true;
}

// Despatch, pick-up, delivery and the move to accounts, as far as the job has got.
bool progress(const data::Job& job, std::uint32_t jobNo, Date jobDate, const JobTimes& times,
              std::string& problem) {
  if (job.progress == Progress::Booked) return true;
  const std::size_t before = messagesShown();
  if (!despatch::allocateJobToDriver(jobNo, job.driver, jobDate, clockTime(times.despatched)))
    return failed(before, "allocation", problem);
  if (job.progress == Progress::Despatched) return quiet(before, "allocation", problem);
  if (!despatch::writePickup(jobNo, jobDate, clockTime(times.pickedUp)))
    return failed(before, "pick-up", problem);
  if (job.progress == Progress::PickedUp) return quiet(before, "pick-up", problem);
  if (!despatch::writeDelivery(jobNo, jobDate, clockTime(times.delivered), job.podName))
    return failed(before, "delivery", problem);
  if (job.progress == Progress::Delivered) return quiet(before, "delivery", problem);
  INV = {};
  INV.JOB_NO = jobNo;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0) {
    problem = "move to accounts: " + ACCESS_INV.errorText();
    return false;
  }
  MoveJobToAccts();
  if (!quiet(before, "move to accounts", problem)) return false;
  if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) != 0 || !(INV.STATUS == "A")) {
    problem = "move to accounts: job " + std::to_string(jobNo) + " stayed in operations";
    return false;
  }
  return true;
}

}  // namespace

int writeJobs(const DemoDates& dates, std::string& problem) {
  // Every driver logs on at 7 in the morning of each day the jobs fall on, today before
  // the first job when today's jobs were moved back.
  const int shift = todaysShift(dates);
  std::vector<JobTimes> times;
  int firstToday = 7 * 60;
  for (const auto& job : data::kJobs) {
    times.push_back(timesOf(job, job.daysAgo == 0 ? shift : 0));
    if (job.daysAgo != 0) continue;
    // Nothing of today is booked later than now, though it may be ready later.
    times.back().created = std::max(0, std::min(times.back().created, minutesOf(dates.now)));
    firstToday = std::min(firstToday, times.back().ready - 15);
  }
  std::set<int> days;
  for (const auto& job : data::kJobs) days.insert(job.daysAgo);
  for (const int daysAgo : days)
    despatch::createLogRecords(1, 9999, dates.today - daysAgo, clockTime(daysAgo == 0 ? firstToday : 7 * 60));

  int booked = 0;
  for (std::size_t i = 0; i < data::kJobs.size(); ++i) {
    const data::Job& job = data::kJobs[i];
    const Date jobDate = dates.today - job.daysAgo;
    if (!book(job, jobDate, times[i], problem)) return -1;
    ++booked;
    const std::uint32_t jobNo = INV.JOB_NO;
    if (!progress(job, jobNo, jobDate, times[i], problem)) return -1;
    if (std::find(data::kAgentJobs.begin(), data::kAgentJobs.end(), i) != data::kAgentJobs.end() &&
        !handToAgent(jobNo, problem))
      return -1;
  }
  return booked;
}

bool writeAgentLogin(std::string& problem) {
  (void)ACCESS_WEBUSER.tryPrimeRecord();  // a failed priming shows up as a refused add below
  WEBUSER.USER_ID = GET_NEXT_NUMBER("WEBUSER");
  if (WEBUSER.USER_ID == 0) {
    problem = "agent login: no web user number could be had";
    return false;
  }
  WEBUSER.COMPANY_CODE = data::kAgentCode;
  WEBUSER.LOGIN_ID = data::kAgentLogin;
  WEBUSER.LOGIN_TYPE = "A";
  WEBUSER.LOGIN_NAME = data::kAgentUser;
  WEBUSER.COMPANY_NAME = data::kAgentCompany;
  // Only the password's hash is stored; no password is built in.
  const char* password = std::getenv("VOK_DEMO_WEB_PASSWORD");
  WEBUSER.PASSWORD = password && *password ? security::hashPassword(password) : std::string();
  return addRow(ACCESS_WEBUSER, "agent login", problem);
}

}  // namespace vok::demo
