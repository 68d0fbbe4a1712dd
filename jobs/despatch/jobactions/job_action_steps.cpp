#include "jobs/despatch/jobactions/job_action_steps.h"

#include <functional>
#include <optional>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/drivlog.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/job_audit.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/joblists/job_sql_params.h"
#include "jobs/rules/device_stamps.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/last_holder.h"
#include "jobs/rules/revenue_split.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/param.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"

namespace vok::despatch {

namespace {

using ui::message;
using vok::Icon;
using JobRow = dict::INV_Record;
using LegRow = dict::INV_FOJ_Record;
using DriverLineRow = dict::INV_DRIV_Record;

void audit(std::uint32_t jobNo, std::string label, std::string before, std::string after) {
  booking::writeAuditRows(jobNo, {{std::move(label), std::move(before), std::move(after)}});
}

constexpr const char* kRefusedCaption = "Error";

// The job held in `work` and asked whether the desk may do `action` to it; false (the
// work refused in the rules' words, or failed) when not.
bool deskMay(db::Work& work, jobrules::Action action, std::uint32_t jobNo, JobRow& stored) {
  bool failed = false;
  const jobrules::Verdict v =
      jobrules::checkLocked(jobrules::Road::DespatchDesk, action, jobNo, stored, &failed);
  if (!work.step(!failed)) return false;
  if (!v) work.refuse(kRefusedCaption, std::string(v.message));
  return bool(v);
}

// A work's end as the desk reports it: a refusal is told in its own words, a failure by
// `tellFailure`.
DeskWrite deskOutcome(const db::Outcome& done) {
  if (done) return DeskWrite::Done;
  if (!done.error.failed() && !done.message.empty()) {
    message(done.message, done.caption, Icon::Exclamation);
    return DeskWrite::Refused;
  }
  return DeskWrite::Failed;
}

}  // namespace

std::string notOnJobText(std::int16_t driver) {
  return "This job is NOT allocated to driver " + std::to_string(driver);
}

std::string notDespatchedText(std::uint32_t jobNo) {
  return "Job " + std::to_string(jobNo) +
         " has not been despatched: it is on the board. Allocate it to a driver there; it cannot be handed "
         "over.";
}

std::string paidLineText(std::int16_t driver, std::uint32_t jobNo) {
  return "Driver " + std::to_string(driver) + " has been paid for job " + std::to_string(jobNo) +
         ": his line stays on the job.";
}

DeskWrite takeDriverOffJob(std::uint32_t jobNo, std::int16_t driver) {
  bool notOnJob = false;
  jobrules::LastHolderGone gone;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    notOnJob = false;
    gone = {};
    // The job's row is held while its drivers are counted, so two despatchers taking
    // the last two drivers off at once cannot both leave the job despatched. A job
    // cancelled or billed meanwhile keeps its drivers and its times.
    dict::INV_Record job;
    if (!deskMay(work, jobrules::Action::DriverLines, jobNo, job)) return;
    const Decimal charge = job.INV_CHG;

    // Only a driver still on the job is taken off. A window opened before another
    // despatcher took the driver off would otherwise clear what was recorded since (a
    // delivery the office entered) and tell the driver's device a second time.
    // A line whose pay was marked paid is the record of that payment: it stays.
    const auto hisLine =
        table::eq(&DriverLineRow::JOB_NO, jobNo) && table::eq(&DriverLineRow::DRIVER_CODE, driver);
    DriverLineRow line;
    const table::RowRead his = table::Rows<DriverLineRow>().where(hisLine).first(line);
    if (!work.step(!his.failed)) return;
    if (his.found && jobrules::linePaid(line.STATUS.clip())) {
      work.refuse("Warning", paidLineText(driver, jobNo));
      return;
    }
    const table::Changed removed = table::deleteWhere(hisLine);
    if (!work.step(removed)) return;
    if (removed.rows == 0) {
      notOnJob = true;
      work.refuse("Warning", notOnJobText(driver));
      return;
    }
    audit(jobNo, "Unallocate Driver from Job", "Driver: " + std::to_string(driver), "");
    // Taken off its last holder, the job is left as its stage says (last_holder.h); the
    // drivers left share the charge.
    bool held = false;
    if (!jobrules::lastHolderGoes(work, jobrules::Road::DespatchDesk, job, driver,
                                  "Unallocate Driver from Job", GLO.LOGIN_ID.view(), gone, held))
      return;
    if ((held || !gone.linesLeft.empty()) && !work.step(jobrules::splitJobRevenue(jobNo, charge))) return;
    // The driver's device is told and the change audited in the same transaction: the
    // device keeps the job only when nothing of the change was kept. The audit row is
    // not counted (the un-allocation stands without it), as in the allocation.
    // A driver whose device was sent the withdrawal already (handed over from, or the job
    // removed from his device only) is not sent another.
    const std::optional<jobrules::DeviceRow> newest =
        jobrules::newestDeviceRow(jobrules::Road::DespatchDesk, jobNo, driver);
    if (!work.step(newest.has_value())) return;
    const bool withdrawn = newest->found && !newest->job;
    if (!withdrawn && !work.step(jobs::queueUnallocate(driver, jobNo) != jobs::DeviceRow::Failed)) return;
  });
  if (notOnJob && !done) {
    message(notOnJobText(driver), "Warning", Icon::Information);
    return DeskWrite::Refused;
  }
  // What else went, or stayed against the window's note, is told once it is done.
  if (done && !gone.said.empty()) message(gone.said, "Un-Allocate Job from Driver", Icon::Information);
  return deskOutcome(done);
}

HandOverKind handOverKindOf(std::string_view splitType) {
  const std::string kind = upper(clip(splitType));
  if (kind == "AFTER PICKUP") return HandOverKind::AfterPickup;
  if (kind == "BEFORE PICKUP") return HandOverKind::BeforePickup;
  if (kind == "MESSAGE ONLY") return HandOverKind::MessageOnly;
  return HandOverKind::Unknown;
}

namespace {

// What the hand-over's steps return when they were refused and told why: the new driver
// is on the job already, or the job's stage takes no driver from the desk.
constexpr int kRefusalTold = -1;

// Steps inside the hand-over's transaction; returns the count of failures. What it
// tells the despatcher is shown once the work has ended (ui::message holds it).
int handOverInTransaction(db::Work& work, const HandOver& h, HandOverKind kind) {
  // The job is read again and held, so that the new line and the split follow the job as
  // it is stored now (a job form may have changed its charge since the window opened).
  dict::INV_Record job{};
  bool failed = false;
  const jobrules::Verdict may = jobrules::checkLocked(jobrules::Road::DespatchDesk,
                                                      jobrules::Action::DriverLines, h.jobNo, job, &failed);
  if (failed) {
    message("Error in INV update statement. Try again and if error persists then we have a problem.",
            "Warning", Icon::Exclamation);
    return 1;
  }
  if (!may) {
    message(std::string(may.message), kRefusedCaption, Icon::Exclamation);
    return kRefusalTold;
  }
  // The job is handed over from a driver who holds it, whatever the option: every option
  // adds the new driver, and a window opened before another despatcher took that driver
  // off would otherwise add him to a job no longer despatched (or never held by that
  // driver), clear what was recorded since and tell a device that no longer has the job.
  const std::optional<bool> current =
      jobrules::holdsJob(jobrules::Road::DespatchDesk, h.jobNo, h.currentDriver);
  if (!current) {
    message("Error in INV update statement. Try again and if error persists then we have a problem.",
            "Warning", Icon::Exclamation);
    return 1;
  }
  if (!*current) {
    message(notOnJobText(h.currentDriver), "Warning", Icon::Information);
    return kRefusalTold;
  }
  // A hand-over passes on a despatched job and never changes its despatch: a job on the
  // board (its line added on the office's driver line form, nothing sent) is allocated
  // there, so that it does not go to a device while the board still offers it.
  if (job.TIME_DESPATCHED.empty()) {
    message(notDespatchedText(h.jobNo), "Warning", Icon::Information);
    return kRefusalTold;
  }
  int errors = 0;
  bool updated = true;
  switch (kind) {
    case HandOverKind::BeforePickup:
      updated = work.step(table::updateWhere<JobRow>(
          {table::set(&JobRow::PRE_ALLOCATED_DRIVER, 0), table::set(&JobRow::DATE_ACCEPTED, Date()),
           table::set(&JobRow::TIME_ACCEPTED, Time()), table::set(&JobRow::DATE_PICKED_UP, Date()),
           table::set(&JobRow::TIME_PICKED_UP, Time()), table::set(&JobRow::DATE_DELIVERED, Date()),
           table::set(&JobRow::TIME_DELIVERED, Time()), table::set(&JobRow::POD_NAME, "")},
          table::eq(&JobRow::JOB_NO, h.jobNo)));
      break;
    case HandOverKind::AfterPickup:
      updated = work.step(table::updateWhere<JobRow>(
          {table::set(&JobRow::PRE_ALLOCATED_DRIVER, 0), table::set(&JobRow::DATE_DELIVERED, Date()),
           table::set(&JobRow::TIME_DELIVERED, Time()), table::set(&JobRow::POD_NAME, "")},
          table::eq(&JobRow::JOB_NO, h.jobNo)));
      break;
    case HandOverKind::MessageOnly:
      break;
    case HandOverKind::Unknown:
      message("\"New Driver Option\" value is not valid. No changes will be recorded.", "Warning",
              Icon::Exclamation);
      return 1;
  }
  if (!updated) {
    message("Error in INV update statement. Try again and if error persists then we have a problem.",
            "Warning", Icon::Exclamation);
    return 1;
  }
  // A driver who holds the job already is refused (trying again cannot help), and so is a
  // "Message Only" to a driver on the job at all. A driver handed the job back (his line
  // held nothing since he handed it over, or since his message) holds it on that line,
  // so his share is counted once.
  const bool messageOnly = kind == HandOverKind::MessageOnly;
  const jobrules::LineGiven line =
      jobrules::giveLine(h.jobNo, h.newDriver, job.JOB_DATE, Decimal(), !messageOnly);
  if (line == jobrules::LineGiven::Failed) {
    message("Job could not be allocated to driver as update failed. Please try again.", "Warning",
            Icon::Information);
    return 1;
  }
  if (line == jobrules::LineGiven::AlreadyOn) {
    message("Driver " + std::to_string(h.newDriver) + " is already allocated to job " +
                std::to_string(h.jobNo) + ". The job was not allocated again.",
            "Warning", Icon::Information);
    return kRefusalTold;
  }
  // The split joins the transaction; a failed split leaves shares that no longer fit the
  // drivers, so it is counted.
  if (!jobrules::splitJobRevenue(h.jobNo, job.INV_CHG)) ++errors;
  audit(h.jobNo, "Add Driver to Job", "", "Driver: " + std::to_string(h.newDriver));
  // Who holds the job from now on, recorded on the lines (job_holders.h): a driver sent a
  // message only does not, nor does the driver who hands the job over.
  if (!work.step(messageOnly ? jobrules::markNotHolding(h.jobNo, h.newDriver, jobrules::kMessageOnly)
                             : jobrules::markNotHolding(h.jobNo, h.currentDriver, jobrules::kHandedOverFrom)))
    ++errors;

  // A driver without a device (or devices not in use) takes no row; only a refused add
  // counts.
  const jobs::DeviceRow toNew =
      messageOnly ? jobs::queueHandOverMessage(h.newDriver, h.jobNo, job.JOB_DATE, job.TIME_READY, h.message)
                  : jobs::queueJobToDevice(h.newDriver, h.jobNo, job.JOB_DATE, job.TIME_READY);
  if (toNew == jobs::DeviceRow::Failed) {
    message("Error creating MDT allocation record for new driver. Try again.", "Warning", Icon::Exclamation);
    ++errors;
  }
  if (!messageOnly && jobs::queueUnallocate(h.currentDriver, h.jobNo) == jobs::DeviceRow::Failed) {
    message("Error creating MDT un-allocation record for current driver. Try again.", "Warning",
            Icon::Exclamation);
    ++errors;
  }
  return errors;
}

}  // namespace

bool handJobToDriver(const HandOver& h) {
  {
    const table::RowRead loggedOn =
        table::rowExists(ACCESS_DRIVLOG, dict::DRIVLOG_Record::DRIVER_KEY,
                         {static_cast<int>(h.newDriver), dateParam(INV.JOB_DATE)});
    if (loggedOn.failed) {
      message("SQL error in \"AddNewDriver\": cannot SELECT driver log record. Please report this error.",
              "Error", Icon::Error);
      return false;
    }
    if (!loggedOn.found) {
      message(
          "Driver is not logged on for the job date. Job will not be allocated to driver. Create driver log "
          "record and try again.",
          "Warning", Icon::Information);
      return false;
    }
  }
  bool refusalTold = false;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    refusalTold = false;
    const int errors = handOverInTransaction(work, h, handOverKindOf(h.splitType));
    if (errors == kRefusalTold) {
      refusalTold = true;
      work.refuse("Warning", "refused");
    } else if (errors != 0) {
      work.step(false);
    }
  });
  if (done) return true;
  if (!refusalTold)
    message("Some records could not be updated. Transaction has failed. Please try again.", "Error",
            Icon::Error);
  return false;
}

namespace {

// A hand-entered write of the desk: the job held and asked of the rules, then `write` on
// the stored row; a failure of the database is told with its text.
bool deskWrite(jobrules::Action action, std::uint32_t jobNo,
               const std::function<void(db::Work&, const JobRow&)>& write) {
  const db::Outcome done = db::runWork([&](db::Work& work) {
    JobRow stored;
    if (deskMay(work, action, jobNo, stored)) write(work, stored);
  });
  if (deskOutcome(done) != DeskWrite::Failed) return bool(done);
  message("SQL error: " + (done.error.message.empty() ? done.message : done.error.message), "Error",
          Icon::Information);
  return false;
}

}  // namespace

bool writeDelivery(std::uint32_t jobNo, Date date, Time time, std::string_view podName) {
  if (date.empty() || time.empty() || (clip(podName).empty() && GLO.POD_REQUIRED == "Y")) {
    message("You must enter the delivery date/time and the pod name. The job was not updated.", "Warning",
            Icon::Information);
    return false;
  }
  return deskWrite(jobrules::Action::Deliver, jobNo, [&](db::Work& work, const JobRow& stored) {
    (void)jobrules::writeOfficeDelivery(work, stored, date, wholeSeconds(time), clip(podName),
                                        GLO.LOGIN_ID.view());
  });
}

bool writePickup(std::uint32_t jobNo, Date date, Time time) {
  if (date.empty() || time.empty()) {
    message("You must enter the pickup date/time. The job was not updated.", "Warning", Icon::Information);
    return false;
  }
  return deskWrite(jobrules::Action::PickUp, jobNo, [&](db::Work& work, const JobRow&) {
    (void)jobrules::writeOfficePickUp(work, jobNo, date, wholeSeconds(time));
  });
}

DeskWrite stampPickupNow(std::uint32_t jobNo) {
  bool stamped = false;
  const DeskWrite r = deskOutcome(db::runWork([&](db::Work& work) {
    JobRow stored;
    if (!deskMay(work, jobrules::Action::PickUp, jobNo, stored)) return;
    (void)jobrules::stampPickUpOnce(work, jobNo, Date::today(), wholeSeconds(Time::now()), stamped);
  }));
  return r == DeskWrite::Done && !stamped ? DeskWrite::Refused : r;
}

}  // namespace vok::despatch
