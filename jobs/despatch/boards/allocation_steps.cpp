#include "jobs/despatch/boards/allocation_steps.h"

#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/reads/drivlog.h"
#include "dictionary/reads/inv.h"
#include "jobs/booking/job_audit.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/joblists/job_sql_params.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/revenue_split.h"
#include "platform/base/picture.h"
#include "platform/db/connection.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "services/pricing/pricing.h"

namespace vok::despatch {

namespace {

using ui::message;
using vok::Icon;
using JobRow = dict::INV_Record;

constexpr const char* kLineRefused =
    "Job could not be allocated to driver as update failed. Please try again.";
constexpr const char* kAllocationFailed =
    "Some records could not be updated. Allocation has failed. Please try again.";

// Trying again cannot help a driver who is on the job already: the operator is told why.
std::string alreadyOnText(std::int16_t driver, std::uint32_t jobNo) {
  return "Driver " + std::to_string(driver) + " is already allocated to job " + std::to_string(jobNo) +
         ". The job was not allocated again.";
}

// The steps of one allocation inside its work. A failure is kept by the work as it
// happens (its error decides whether the work runs again); what the despatcher is told
// is shown once the work has ended (ui::message holds it, and forgets it for a try that
// is run again). True when the work was refused, told in its own words.
bool allocateInTransaction(db::Work& work, std::uint32_t jobNo, std::int16_t driver, Date date, Time time) {
  // The job is read again and held, so that its line, split and despatch agree with
  // what is stored now, and a job cancelled, billed or moved to accounts meanwhile gets no
  // driver line.
  bool failed = false;
  const jobrules::Verdict may =
      jobrules::checkLocked(jobrules::Road::DespatchDesk, jobrules::Action::DriverLines, jobNo, INV, &failed);
  if (!work.step(!failed)) return false;
  if (!may) {
    message(std::string(may.message), "Error", Icon::Exclamation);
    return !work.refuse("Error", std::string(may.message));
  }
  const Decimal manualCost = INV.INV_COST;
  // A driver whose line holds nothing (handed over from, sent a message only) is given the
  // job on that line.
  switch (jobrules::giveLine(jobNo, driver, INV.JOB_DATE, INV.INV_CHG, true)) {
    case jobrules::LineGiven::Added:
    case jobrules::LineGiven::HoldsAgain:
      break;
    case jobrules::LineGiven::AlreadyOn:
      message(alreadyOnText(driver, jobNo), "Warning", Icon::Information);
      return !work.refuse("Warning", "already allocated");
    case jobrules::LineGiven::Failed:
      message(kLineRefused, "Warning", Icon::Information);
      work.step(false);
      return false;
  }
  work.step(jobrules::splitJobRevenue(jobNo, INV.INV_CHG));
  // The cost counts the driver just added; a manually costed job keeps its own.
  services::CALCULATEDRIVERCOST(manualCost.toDouble());
  work.step(table::updateWhere<JobRow>(
      {table::set(&JobRow::TIME_DESPATCHED, wholeSeconds(time)), table::set(&JobRow::DATE_DESPATCHED, date),
       table::set(&JobRow::PRE_ALLOCATED_DRIVER, 0), table::set(&JobRow::INV_COST, INV.INV_COST)},
      table::eq(&JobRow::JOB_NO, jobNo)));
  // The audit row is not counted: the allocation stands without it.
  booking::writeAuditRows(jobNo, {{"Allocate Driver to Job", "", "Driver: " + std::to_string(driver)}});
  work.step(jobs::queueJobToDevice(driver, jobNo, INV.JOB_DATE, INV.TIME_READY, "NEW") !=
            jobs::DeviceRow::Failed);
  return false;
}

struct MarkedJob {
  std::uint32_t jobNo = 0;
  Date jobDate;
  Time timeReady;
  Decimal charge;
  jobrules::Verdict may;  // what the job's rules say to a driver for it, as held
};

}  // namespace

DriverLogRead readDriverLog(std::int16_t driver, Date date) {
  const table::RowRead read = dict::readRow(DRIVLOG, driver, date);
  return {.ok = !read.failed, .found = read.found};
}

bool allocateJobToDriver(std::uint32_t jobNo, std::int16_t driver, Date date, Time time) {
  bool refused = false;
  const db::Outcome done =
      db::runWork([&](db::Work& work) { refused = allocateInTransaction(work, jobNo, driver, date, time); });
  if (done) return true;
  if (!refused) message(kAllocationFailed, "Error", Icon::Error);
  return false;
}

DeskWrite markPreAllocation(std::uint32_t jobNo, std::int16_t driver) {
  std::string refusal;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    refusal.clear();
    // A mark proposes the driver for the job's allocation: the job is held and asked of
    // the rules as the allocation asks them, so a billed job, or one cancelled since the
    // board showed it, is not marked. Removing a mark gives the job to nobody: no rule.
    if (driver != 0) {
      JobRow stored;
      bool failed = false;
      const jobrules::Verdict may = jobrules::checkLocked(
          jobrules::Road::DespatchDesk, jobrules::Action::DriverLines, jobNo, stored, &failed);
      if (!work.step(!failed)) return;
      if (!may) {
        refusal = may.message;
        work.refuse("Error", refusal);
        return;
      }
    }
    work.step(table::updateWhere<JobRow>({table::set(&JobRow::PRE_ALLOCATED_DRIVER, driver)},
                                         table::eq(&JobRow::JOB_NO, jobNo)));
  });
  if (done) return DeskWrite::Done;
  if (refusal.empty()) return DeskWrite::Failed;
  message(refusal, "Error", Icon::Exclamation);
  return DeskWrite::Refused;
}

PreAllocatedRun allocatePreAllocatedJobs(std::int16_t driver, Time time) {
  PreAllocatedRun result;
  // No key covers the mark: a locking read of the marked jobs would lock every job it
  // passes. Their numbers are read first without a lock, outside the work; the work then
  // holds each by its key and reads its mark again under the lock (a job allocated or
  // unmarked meanwhile is passed by; one marked since the read waits for the next run).
  std::vector<std::uint32_t> numbers;
  {
    table::Rows<JobRow> rows;
    rows.where(table::eq(&JobRow::PRE_ALLOCATED_DRIVER, driver)).orderBy(&JobRow::JOB_NO);
    for (JobRow job; rows.next(job);) numbers.push_back(job.JOB_NO);
    if (rows.failed()) {
      message(kAllocationFailed, "Error", Icon::Error);
      return result;
    }
  }
  // A marked job the rules give no driver (billed) loses its mark: it could never be
  // despatched, and it is told once, when the run that removed the mark is kept.
  std::vector<std::string> unmarked;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    result = {};
    unmarked.clear();
    // Every job is held first, so that the reads after it see what was committed when
    // the last was granted (see lockJob).
    std::vector<MarkedJob> marked;
    for (const std::uint32_t no : numbers) {
      JobRow job;
      const table::RowRead held = jobrules::lockJob(no, job);
      if (!work.step(!held.failed)) return;
      if (!held.found || job.PRE_ALLOCATED_DRIVER != driver) continue;
      marked.push_back({job.JOB_NO, job.JOB_DATE, job.TIME_READY, job.INV_CHG,
                        jobrules::check(jobrules::Road::DespatchDesk, jobrules::Action::DriverLines, job)});
    }
    const Date today = Date::today();
    // A failure is kept as it happens and the run goes on (each job is told), unless the
    // server undid the work: what would follow would run outside it.
    for (const MarkedJob& j : marked) {
      if (work.connection().undoneBy().failed()) return;
      if (!j.may) {
        work.step(table::updateWhere<JobRow>({table::set(&JobRow::PRE_ALLOCATED_DRIVER, 0)},
                                             table::eq(&JobRow::JOB_NO, j.jobNo)));
        unmarked.push_back("Job " + std::to_string(j.jobNo) + ": " + std::string(j.may.message) +
                           " It is no longer pre-allocated to driver " + std::to_string(driver) + ".");
        continue;
      }
      const DriverLogRead log = readDriverLog(driver, j.jobDate);
      if (!log.ok || !log.found) {
        // Shown once the work has ended: the marked jobs are not held while it waits.
        message("Driver is not logged on for " + formatDate(j.jobDate, "@d6") +
                    ". This job will not be allocated to driver and will remain as Pre-Allocated.",
                "Warning", Icon::Information);
        ++result.skipped;
        continue;
      }
      work.step(table::updateWhere<JobRow>(
          {table::set(&JobRow::TIME_DESPATCHED, wholeSeconds(time)),
           table::set(&JobRow::DATE_DESPATCHED, today), table::set(&JobRow::PRE_ALLOCATED_DRIVER, 0)},
          table::eq(&JobRow::JOB_NO, j.jobNo)));
      const jobrules::LineGiven line = jobrules::giveLine(j.jobNo, driver, j.jobDate, j.charge, true);
      switch (line) {
        case jobrules::LineGiven::Added:
        case jobrules::LineGiven::HoldsAgain:
          work.step(jobrules::splitJobRevenue(j.jobNo, j.charge));
          break;
        case jobrules::LineGiven::AlreadyOn:
          // The driver is on this job already (a line added on the job form, which sends
          // nothing to his device): the run cannot despatch it as it despatches the others,
          // so the whole run is undone, and the despatcher told which job stopped it.
          message(alreadyOnText(driver, j.jobNo), "Warning", Icon::Information);
          work.refuse("Warning", "already allocated");
          break;
        case jobrules::LineGiven::Failed:
          work.step(false);
          message(kLineRefused, "Warning", Icon::Information);
          break;
      }
      if (line != jobrules::LineGiven::AlreadyOn)
        work.step(jobs::queueJobToDevice(driver, j.jobNo, j.jobDate, j.timeReady) != jobs::DeviceRow::Failed);
      ++result.allocated;
      result.despatched.push_back(j.jobNo);
    }
  });
  if (!done) {
    message(kAllocationFailed, "Error", Icon::Error);
    result.allocated = 0;
    result.despatched.clear();
    return result;
  }
  result.committed = true;
  for (const std::string& text : unmarked) message(text, "Warning", Icon::Information);
  return result;
}

}  // namespace vok::despatch
