#include "jobs/rules/job_roads.h"

#include <algorithm>
#include <iterator>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "jobs/rules/job_holders.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

constexpr Verdict allowed() { return {}; }
Verdict refused(Reason r) { return {r, messageOf(r)}; }

bool recordsProgress(Action a) {
  return a == Action::Accept || a == Action::PickUp || a == Action::Milestone || a == Action::Deliver;
}

// The stages that close a job to every road, whatever it does.
bool closedToAll(Stage s, Verdict& v) {
  if (s == Stage::Cancelled) {
    v = refused(Reason::Cancelled);
    return true;
  }
  if (s == Stage::Billed) {
    v = refused(Reason::Billed);
    return true;
  }
  return false;
}

// The office keeps every stage: it moves jobs between operations and accounts and
// corrects them there (a manual delivery over a device's included). Once billed, only what
// the invoice did not charge stays open: the drivers who did the job and what each is paid,
// and the lines that price nothing (containers followed up after the invoice, pack IDs,
// references, dimensions); the job's own fields, its priced lines and its delivery stay as
// billed. A quote has no pick-up or delivery until it is made into a job.
Verdict jobForm(Action a, Stage s) {
  if (s == Stage::Billed) {
    return a == Action::DriverLines || a == Action::Details ? allowed() : refused(Reason::Billed);
  }
  if (s == Stage::Quote && recordsProgress(a)) return refused(Reason::Quote);
  if (a == Action::Delete) {
    // Only jobs in operations are cancelled (the cancel itself refuses a job with drivers).
    if (s == Stage::InAccounts) return refused(Reason::InAccounts);
    if (s == Stage::Quote) return refused(Reason::Quote);
  }
  return allowed();
}

// A client (client and booking portals) changes its job and adds lines to it only until
// despatch takes it. Its delete stops for a driver line (told in the site's restriction
// words), and never takes a job whose pick-up or delivery is recorded, by whatever road (an
// agent's job has no driver line, yet its goods are in the agent's hands), nor one in
// accounts or billed. It enters or corrects a proof of delivery on any job that can have
// moved, short of billing. The booking portal's documents change no job field, so they
// are stored at every stage.
Verdict clientRoad(Road road, Action a, Standing st) {
  const Stage s = st.stage;
  if (road == Road::BookingPortal && a == Action::Upload)
    return s == Stage::Cancelled ? refused(Reason::Cancelled) : allowed();
  Verdict v;
  if (closedToAll(s, v)) return v;
  if (recordsProgress(a)) return s == Stage::Quote ? refused(Reason::Quote) : allowed();
  if (s == Stage::InAccounts) return refused(Reason::InAccounts);
  if (a == Action::Delete) {
    if (st.driverLine) return refused(Reason::DriverRow);
    if (s == Stage::PickedUp) return refused(Reason::PickedUp);
    if (s == Stage::Delivered) return refused(Reason::Delivered);
    return allowed();
  }
  switch (s) {
    case Stage::Despatched:
      return refused(Reason::Despatched);
    case Stage::PickedUp:
      return refused(Reason::PickedUp);
    case Stage::Delivered:
      return refused(Reason::Delivered);
    default:
      return allowed();
  }
}

// An agent records the milestones and the proof of delivery of a job handed to it, and
// corrects them, after delivery and after the office moved the job to accounts too (a
// milestone changes no charge); a delivered job takes nothing else, and no job is
// deleted by an agent.
Verdict agentRoad(Action a, Stage s) {
  if (s == Stage::Quote) return refused(Reason::Quote);
  if (s == Stage::InAccounts && !recordsProgress(a)) return refused(Reason::InAccounts);
  if (s == Stage::Delivered && !recordsProgress(a)) return refused(Reason::Delivered);
  if (a == Action::Delete) return refused(Reason::Despatched);
  return allowed();
}

// A device or the fleet answers for a job sent to a driver: a late report is taken after
// delivery and after the move to accounts too (it changes no charge).
Verdict deviceRoad(Action, Stage s) {
  switch (s) {
    case Stage::Booked:
      return refused(Reason::NotSent);
    case Stage::Quote:
      return refused(Reason::Quote);
    default:
      return allowed();
  }
}

// An update file rewrites a job, its legs and its containers only while no driver has it
// (a quote's too).
Verdict xmlRoad(Action, Stage s) {
  switch (s) {
    case Stage::Booked:
    case Stage::Quote:
      return allowed();
    case Stage::Despatched:
      return refused(Reason::Despatched);
    case Stage::PickedUp:
      return refused(Reason::PickedUp);
    case Stage::Delivered:
      return refused(Reason::Delivered);
    default:
      return refused(Reason::InAccounts);
  }
}

// The despatcher works for the office like the job form. A pick-up or delivery entered by
// hand stands in for the driver's device, so only on a job sent to a driver (and over
// what a device recorded); a quote has no pick-up or delivery and is printed rather than
// moved. Drivers are given and taken off at every stage short of billing (a billed job's
// delivery is never cleared), a quote's too.
Verdict despatchDesk(Action a, Stage s) {
  if (a == Action::DriverLines) return allowed();
  if (s == Stage::Quote) return refused(Reason::Quote);
  if ((a == Action::PickUp || a == Action::Deliver) && s == Stage::Booked) return refused(Reason::NotSent);
  return allowed();
}

}  // namespace

std::string_view messageOf(Reason reason) {
  switch (reason) {
    case Reason::Allowed:
      return {};
    case Reason::Cancelled:
      return "The job is no longer in the database.";
    case Reason::Billed:
      return kBilledText;
    case Reason::InAccounts:
      return "The job has been moved to accounts: it can no longer be changed here.";
    case Reason::Quote:
      return "The job is a quote: make it into a job first.";
    case Reason::Despatched:
      return "This job has been allocated to a driver: it can no longer be changed here.";
    case Reason::PickedUp:
      return "This job has been picked up: it can no longer be changed here.";
    case Reason::Delivered:
      return "The delivery of this job has been recorded already and cannot be changed here.";
    case Reason::NotSent:
      return "The job has not been sent to a driver.";
    case Reason::NotDespatched:
      return "This job has not been despatched";
    case Reason::NotThisDriver:
      return "The job is not allocated to this driver.";
    case Reason::NewJobsOnly:
      return "A stored job is not changed here: this road books new jobs only.";
    case Reason::DriverRow:
      return "Unable to Delete, Child records exist in table INV_DRIV";
  }
  return {};
}

Verdict check(Road road, Action action, Standing standing) {
  const Stage stage = standing.stage;
  if (road == Road::DespatchDesk && action == Action::Move && stage == Stage::Billed)
    return {Reason::Billed, kInvoicedMoveText};
  switch (road) {
    case Road::JobForm:
      if (stage == Stage::Cancelled) return refused(Reason::Cancelled);
      return jobForm(action, stage);
    case Road::ClientPortal:
    case Road::BookingPortal:
      return clientRoad(road, action, standing);
    default:
      break;
  }
  Verdict v;
  if (closedToAll(stage, v)) return v;
  switch (road) {
    case Road::AgentPortal:
      return agentRoad(action, stage);
    case Road::DeviceReply:
    case Road::FleetPacket:
      return deviceRoad(action, stage);
    case Road::XmlImport:
      return xmlRoad(action, stage);
    case Road::PartnerImport:
      return refused(Reason::NewJobsOnly);
    case Road::DespatchDesk:
      return despatchDesk(action, stage);
    default:
      return refused(Reason::Cancelled);
  }
}

Verdict check(Road road, Action action, Stage stage) { return check(road, action, Standing{stage, false}); }

bool writesDriverLines(Road road) { return road == Road::JobForm || road == Road::DespatchDesk; }

namespace {

// How a road reads a job's driver lines under the job's lock (lockJob).
table::ReadLock lineLock(Road road) {
  return writesDriverLines(road) ? table::ReadLock::None : table::ReadLock::Shared;
}

// Whether a driver holds the job (job_holders.h): a line of a driver who does not hold it
// despatches nothing. A job whose lines cannot be read is taken as held.
bool lineHolds(Road road, std::uint32_t jobNo) {
  const std::optional<bool> held = anyDriverHoldsJob(road, jobNo);
  return !held || *held;
}

Standing standingFor(Road road, const table::RowRead* read, const dict::INV_Record& stored) {
  if (read && !read->found) return {};
  const bool line = lineHolds(road, stored.JOB_NO);
  return {stageOf(stored, line), line};
}

}  // namespace

Standing standingOf(const dict::INV_Record& stored) {
  // Read with a lock, as a road that writes no driver lines reads.
  const bool line = lineHolds(Road::BookingPortal, stored.JOB_NO);
  return {stageOf(stored, line), line};
}

Standing standingOf(const table::RowRead& read, const dict::INV_Record& stored) {
  return read.found ? standingOf(stored) : Standing{};
}

Stage storedStage(const dict::INV_Record& stored) { return standingOf(stored).stage; }

Stage storedStage(const table::RowRead& read, const dict::INV_Record& stored) {
  return standingOf(read, stored).stage;
}

namespace {
// The move's refusal of a billed job names its direction: the invoice's words for a move
// back to operations; a billed job still in operations is never moved to accounts.
//
// The despatch stamp decides for two roads, whatever the stage says. An update file
// rewrites no job despatched to a driver: a quote whose despatch is stamped is refused as
// despatched (a later stage keeps its own words). The despatcher's pick-up entry stands in
// for the device of the driver the job was despatched to: a job without the stamp (held
// only by a line the driver-line form added, or an agent's) takes none, at any stage a
// pick-up could be entered at.
Verdict worded(Verdict v, Road road, Action action, const dict::INV_Record& stored) {
  if (road == Road::DespatchDesk && action == Action::Move && v.reason == Reason::Billed &&
      stored.STATUS.empty())
    v.message = kBilledText;
  const bool stamped = !stored.TIME_DESPATCHED.empty();
  if (road == Road::XmlImport && v && stamped) return refused(Reason::Despatched);
  if (road == Road::DespatchDesk && action == Action::PickUp && !stamped &&
      (v || v.reason == Reason::NotSent))
    return refused(Reason::NotDespatched);
  return v;
}
}  // namespace

Verdict check(Road road, Action action, const dict::INV_Record& stored) {
  return worded(check(road, action, standingFor(road, nullptr, stored)), road, action, stored);
}

Verdict checkDevice(Road road, Action action, const dict::INV_Record& stored,
                    std::optional<bool> driverOnJob) {
  if (const Verdict v = check(road, action, stored); !v) return v;
  if (driverOnJob && !*driverOnJob) return refused(Reason::NotThisDriver);
  return allowed();
}

std::optional<bool> driverHasJob(Road road, std::uint32_t jobNo, std::int16_t driver) {
  using Line = dict::INV_DRIV_Record;
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver));
  if (lineLock(road) != table::ReadLock::None) lines.forUpdate();
  const table::RowRead r = lines.exists();
  if (r.failed) return std::nullopt;
  return r.found;
}

std::optional<bool> anyDriverOnJob(Road road, std::uint32_t jobNo) {
  const table::RowRead r =
      table::rowExists(ACCESS_INV_DRIV, dict::INV_DRIV_Record::JOB_NO_KEY, {jobNo}, lineLock(road));
  if (r.failed) return std::nullopt;
  return r.found;
}

table::RowRead lockJob(std::uint32_t jobNo, dict::INV_Record& into) {
  return dict::readRow(into, jobNo, table::ReadLock::ForUpdate);
}

Verdict checkLocked(Road road, Action action, std::uint32_t jobNo, dict::INV_Record& stored, bool* failed) {
  const table::RowRead read = lockJob(jobNo, stored);
  if (failed) *failed = read.failed;
  return worded(check(road, action, standingFor(road, &read, stored)), road, action, stored);
}

namespace {
thread_local std::vector<std::uint32_t> newJobsOnThread;
}

NewJobOnThread::NewJobOnThread(std::uint32_t jobNo) : jobNo_(jobNo) { newJobsOnThread.push_back(jobNo); }

NewJobOnThread::~NewJobOnThread() {
  for (auto it = newJobsOnThread.rbegin(); it != newJobsOnThread.rend(); ++it)
    if (*it == jobNo_) {
      newJobsOnThread.erase(std::next(it).base());
      return;
    }
}

bool isNewJobOnThread(std::uint32_t jobNo) {
  return jobNo != 0 &&
         std::find(newJobsOnThread.begin(), newJobsOnThread.end(), jobNo) != newJobsOnThread.end();
}

bool allowDesktopLine(db::Work& work, Action action, std::uint32_t jobNo) {
  dict::INV_Record stored;
  const table::RowRead read = lockJob(jobNo, stored);
  if (!work.step(!read.failed)) return false;
  if (!read.found && isNewJobOnThread(jobNo)) return true;
  const Verdict v = check(Road::JobForm, action, standingFor(Road::JobForm, &read, stored));
  if (v) return true;
  work.refuse("Error", std::string(v.message));
  return false;
}

}  // namespace vok::jobrules
