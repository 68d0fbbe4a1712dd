// The demonstration jobs, taken through the office's own steps one by one: booked as the
// standard job form books them (job number from the counter, the client's defaults, the
// save that prices, costs and writes), given to a driver by the despatcher's allocation,
// their pick-up and delivery entered, and the oldest moved to accounts.
#include <set>
#include <string>

#include "desktop/demo/demo_data.h"
#include "desktop/demo/demo_steps.h"
#include "dictionary/tables.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/despatch/allocation_steps.h"
#include "jobs/despatch/job_action_steps.h"
#include "jobs/despatch/job_move.h"
#include "jobs/despatch/logon_records.h"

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

Time minutesAfter(Time t, int minutes) { return Time(t.value() + minutes * Time::kPerMinute); }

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
bool book(const data::Job& job, Date jobDate, std::string& problem) {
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
  INV.TIME_READY = Time::fromHms(job.readyHour, job.readyMinute, 0);
  INV.DATE_CREATED = jobDate;
  INV.TIME_CREATED = minutesAfter(INV.TIME_READY, -20);  // rung through before it was ready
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

// Despatch, pick-up, delivery and the move to accounts, as far as the job has got.
bool progress(const data::Job& job, std::uint32_t jobNo, Date jobDate, std::string& problem) {
  if (job.progress == Progress::Booked) return true;
  const data::Service* service = serviceNamed(INV.SERVICE.clip());
  const int toPickup = service ? service->minutesToPickup : 60;
  const int toDeliver = service ? service->minutesToDeliver : 180;
  const Time ready = INV.TIME_READY;
  const std::size_t before = messagesShown();
  if (!despatch::allocateJobToDriver(jobNo, job.driver, jobDate, minutesAfter(ready, 5)))
    return failed(before, "allocation", problem);
  if (job.progress == Progress::Despatched) return quiet(before, "allocation", problem);
  if (!despatch::writePickup(jobNo, jobDate, minutesAfter(ready, toPickup / 2)))
    return failed(before, "pick-up", problem);
  if (job.progress == Progress::PickedUp) return quiet(before, "pick-up", problem);
  if (!despatch::writeDelivery(jobNo, jobDate, minutesAfter(ready, toDeliver * 3 / 4), job.podName))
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
  // Every driver logs on at 7 in the morning of each day the jobs fall on.
  std::set<int> days;
  for (const auto& job : data::kJobs) days.insert(job.daysAgo);
  for (const int daysAgo : days)
    despatch::createLogRecords(1, 9999, dates.today - daysAgo, Time::fromHms(7, 0, 0));

  int booked = 0;
  for (const auto& job : data::kJobs) {
    const Date jobDate = dates.today - job.daysAgo;
    if (!book(job, jobDate, problem)) return -1;
    ++booked;
    if (!progress(job, INV.JOB_NO, jobDate, problem)) return -1;
  }
  return booked;
}

}  // namespace vok::demo
