#include "jobs/rules/device_stamps.h"

#include <algorithm>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/inv_foj.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "jobs/rules/job_stages.h"
#include "jobs/rules/last_holder.h"
#include "jobs/rules/revenue_split.h"
#include "platform/base/text_util.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

using Job = dict::INV_Record;
using Leg = dict::INV_FOJ_Record;
using Line = dict::INV_DRIV_Record;

template <class Record>
bool update(db::Work& w, const std::vector<table::Assignment<Record>>& sets,
            const table::Where<Record>& where, long long* rows = nullptr) {
  if (!w.ok()) return false;
  const table::Changed c = table::updateWhere(sets, where);
  if (rows) *rows = c.rows;
  return w.step(c.done);
}

// A job's stamp (a day and a time) written only while its time is blank: the first report
// stands. `stamped` says whether this call wrote it.
template <class DayMember, class TimeMember>
bool stampOnce(db::Work& w, std::uint32_t jobNo, DayMember dayOf, TimeMember timeOf, Date day, Time at,
               bool& stamped) {
  long long rows = 0;
  stamped = false;
  if (!update<Job>(w, {table::set(dayOf, day), table::set(timeOf, at)},
                   table::eq(&Job::JOB_NO, jobNo) && table::isNull(timeOf), &rows))
    return false;
  stamped = rows > 0;
  return true;
}

// Why a job at `stage` is not given back: it never went to a driver, or it is delivered,
// or it has left operations. A quote not yet delivered is given back like a job.
Reason keptBy(Stage stage, const Job& stored) {
  switch (stage) {
    case Stage::Booked:
      return Reason::NotSent;
    case Stage::PickedUp:
      // Picked up by a driver handed over from: the goods are on a truck, and the job
      // goes back to the despatchers with its pick-up kept.
      return Reason::Allowed;
    case Stage::Delivered:
      return Reason::Delivered;
    case Stage::InAccounts:
      return Reason::InAccounts;
    case Stage::Billed:
      return Reason::Billed;
    case Stage::Quote:
      return isDelivered(stored) ? Reason::Delivered : Reason::Allowed;
    case Stage::Despatched:
      return Reason::Allowed;
    case Stage::Cancelled:
      break;
  }
  return Reason::Cancelled;
}

}  // namespace

bool stampAccepted(db::Work& w, std::uint32_t jobNo, Date day, Time at) {
  return update<Job>(w, {table::set(&Job::DATE_ACCEPTED, day), table::set(&Job::TIME_ACCEPTED, at)},
                     table::eq(&Job::JOB_NO, jobNo));
}

bool stampPickUpAtStop(db::Work& w, std::uint32_t jobNo, int position, Date day, Time at) {
  if (position == 1)
    return update<Job>(w,
                       {table::set(&Job::DATE_PICKED_UP, day), table::set(&Job::FR_DATE, day),
                        table::set(&Job::TIME_PICKED_UP, at), table::set(&Job::FR_TIME, at)},
                       table::eq(&Job::JOB_NO, jobNo));
  if (position == 2)
    return update<Job>(w,
                       {table::set(&Job::DATE_PICKED_UP, day), table::set(&Job::TO_DATE, day),
                        table::set(&Job::TIME_PICKED_UP, at), table::set(&Job::TO_TIME, at)},
                       table::eq(&Job::JOB_NO, jobNo));
  return update<Leg>(w, {table::set(&Leg::TO_DATE, day), table::set(&Leg::TO_TIME, at)},
                     table::eq(&Leg::JOB_NO, jobNo) && table::eq(&Leg::POSITION, position));
}

bool stampFirstPickUp(db::Work& w, std::uint32_t jobNo, Date day, Time at) {
  return update<Job>(w,
                     {table::set(&Job::DATE_PICKED_UP, day), table::set(&Job::TIME_PICKED_UP, at),
                      table::set(&Job::FR_DATE, day), table::set(&Job::FR_TIME, at)},
                     table::eq(&Job::JOB_NO, jobNo) && table::isNull(&Job::TIME_PICKED_UP));
}

bool stampDeliveryAtStop(db::Work& w, std::uint32_t jobNo, const StopDelivery& d) {
  if (d.position == 2) {
    std::vector<table::Assignment<Job>> sets{table::set(&Job::TO_DATE, d.day),
                                             table::set(&Job::TO_TIME, d.at)};
    if (d.pod) sets.push_back(table::set(&Job::POD_NAME, std::string_view(*d.pod)));
    if (d.goodsCond) sets.push_back(table::set(&Job::GOODS_COND, std::string_view(*d.goodsCond)));
    return update<Job>(w, sets, table::eq(&Job::JOB_NO, jobNo));
  }
  if (d.position < 3) return w.ok();
  std::vector<table::Assignment<Leg>> sets{table::set(&Leg::TO_DATE, d.day), table::set(&Leg::TO_TIME, d.at)};
  if (d.pod) sets.push_back(table::set(&Leg::POD_NAME, std::string_view(*d.pod)));
  if (d.goodsCond) sets.push_back(table::set(&Leg::GOODS_COND, std::string_view(*d.goodsCond)));
  if (d.atSite) sets.push_back(table::set(&Leg::AT_SITE, d.at));
  return update<Leg>(w, sets, table::eq(&Leg::JOB_NO, jobNo) && table::eq(&Leg::POSITION, d.position));
}

bool stampDelivered(db::Work& w, std::uint32_t jobNo, Date day, Time at, bool& stamped) {
  return stampOnce(w, jobNo, &Job::DATE_DELIVERED, &Job::TIME_DELIVERED, day, at, stamped);
}

bool stampDeviceDelivery(db::Work& w, std::uint32_t jobNo, const StopDelivery& d, bool& delivered) {
  delivered = false;
  StopDelivery report = d;
  if (report.pod && clip(*report.pod).empty()) report.pod.reset();
  if (!stampDeliveryAtStop(w, jobNo, report)) return false;
  const std::optional<bool> openLeg = legStillOpen(jobNo);
  if (!w.step(openLeg.has_value())) return false;
  return *openLeg || stampDelivered(w, jobNo, d.day, d.at, delivered);
}

bool stampFleetDelivery(db::Work& w, const Job& stored, const StopDelivery& d, bool& taken) {
  taken = false;
  if (isDelivered(stored)) return w.ok();
  taken = true;
  StopDelivery stop = d;
  if (stop.position < 2) stop.position = 2;
  bool delivered = false;
  return stampDeliveryAtStop(w, stored.JOB_NO, stop) &&
         (stop.position > 2 || stampDelivered(w, stored.JOB_NO, d.day, d.at, delivered));
}

std::optional<bool> legStillOpen(std::uint32_t jobNo) {
  table::Rows<Leg> legs;
  const table::RowRead open =
      legs.where(table::eq(&Leg::JOB_NO, jobNo) && table::isNull(&Leg::TO_TIME)).forUpdate().exists();
  if (open.failed) return std::nullopt;
  return open.found;
}

Holding holdingOf(db::Work& w, std::uint32_t jobNo, std::int16_t driver, Job& stored) {
  const table::RowRead read = lockJob(jobNo, stored);
  if (!w.step(!read.failed)) return Holding::Failed;
  if (!read.found) return Holding::NoJob;
  const std::optional<bool> his = holdsJob(Road::DeviceReply, jobNo, driver);
  if (!w.step(his.has_value())) return Holding::Failed;
  return *his ? Holding::Holds : Holding::NotHis;
}

GiveBack giveBackUnreachable(db::Work& w, std::uint32_t jobNo, std::int16_t driver, std::string_view& why) {
  why = {};
  Job stored;
  switch (holdingOf(w, jobNo, driver, stored)) {
    case Holding::Failed:
      return GiveBack::Failed;
    case Holding::NoJob:
      why = messageOf(Reason::Cancelled);
      return GiveBack::Kept;
    case Holding::NotHis:
      // Taken off or handed over from since: the job is another driver's business now.
      why = messageOf(Reason::NotThisDriver);
      return GiveBack::Kept;
    case Holding::Holds:
      break;
  }
  // His line holds the job: despatched at least.
  if (const Reason kept = keptBy(stageOf(stored, true), stored); kept != Reason::Allowed) {
    why = messageOf(kept);
    return GiveBack::Kept;
  }
  // His line goes; a paid one is the record of that payment and stays, holding nothing, as
  // a line handed over from does.
  const std::optional<std::vector<std::int16_t>> paid = paidLinesOf(Road::DeviceReply, jobNo);
  if (!w.step(paid.has_value())) return GiveBack::Failed;
  const bool hisPaid = std::find(paid->begin(), paid->end(), driver) != paid->end();
  if (!w.step(hisPaid ? markNotHolding(jobNo, driver, kHandedOverFrom)
                      : table::deleteWhere(table::eq(&Line::JOB_NO, jobNo) &&
                                           table::eq(&Line::DRIVER_CODE, driver))))
    return GiveBack::Failed;
  // Another driver holds the job: its stamps are his, only this line goes. Otherwise the
  // job is left as its stage says (last_holder.h): waiting, the lines left go with him;
  // picked up, it keeps its pick-up and the lines (the goods are on a truck).
  LastHolderGone gone;
  bool held = false;
  if (!lastHolderGoes(w, Road::DeviceReply, stored, driver, "Unallocate Driver from Job", "DEVICE", gone,
                      held))
    return GiveBack::Failed;
  if ((held || hisPaid || !gone.linesLeft.empty()) && !w.step(splitJobRevenue(jobNo, stored.INV_CHG)))
    return GiveBack::Failed;
  if (held) return GiveBack::LineRemoved;
  // Pre-allocated to the driver again: the job is on the board again, for him or another.
  const bool done = update<Job>(
      w, {table::set(&Job::PRE_ALLOCATED_DRIVER, driver), table::set(&Job::JOB_CLASS, "Unreachable")},
      table::eq(&Job::JOB_NO, jobNo));
  return done ? GiveBack::GivenBack : GiveBack::Failed;
}

bool writeOfficeDelivery(db::Work& w, const Job& stored, Date day, Time at, std::string_view pod,
                         std::string_view changedBy) {
  Job delivered = stored;
  delivered.DATE_DELIVERED = day;
  delivered.TIME_DELIVERED = at;
  delivered.POD_NAME = pod;
  return update<Job>(w,
                     {table::set(&Job::DATE_DELIVERED, delivered.DATE_DELIVERED),
                      table::set(&Job::TIME_DELIVERED, delivered.TIME_DELIVERED),
                      table::set(&Job::POD_NAME, delivered.POD_NAME.clip())},
                     table::eq(&Job::JOB_NO, stored.JOB_NO)) &&
         w.step(recordOfficeDelivery(stored, delivered, changedBy));
}

bool writeOfficePickUp(db::Work& w, std::uint32_t jobNo, Date day, Time at) {
  return update<Job>(w, {table::set(&Job::DATE_PICKED_UP, day), table::set(&Job::TIME_PICKED_UP, at)},
                     table::eq(&Job::JOB_NO, jobNo));
}

bool stampPickUpOnce(db::Work& w, std::uint32_t jobNo, Date day, Time at, bool& stamped) {
  return stampOnce(w, jobNo, &Job::DATE_PICKED_UP, &Job::TIME_PICKED_UP, day, at, stamped);
}

}  // namespace vok::jobrules
