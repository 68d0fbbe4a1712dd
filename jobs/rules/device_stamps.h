#pragma once
// The time stamps the drivers' devices and the fleet system set on a job: one set of
// updates for the device replies (msglane, QuilloCon, tarnCon's device messages) and the
// fleet's job status packets; and the despatch desk's hand entries that stand in for a
// device. Each is a step of the caller's unit of work (false: the
// work has stopped) on a job the caller has checked with checkDevice under its lock.
//
// Stop positions: 1 the job's pick-up stop (FR_), 2 its delivery stop (TO_), 3 and up
// its extra legs (INV_FOJ by POSITION).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary/tables/inv.h"
#include "platform/base/date_time.h"
#include "platform/db/work.h"

namespace vok::jobrules {

bool stampAccepted(db::Work& work, std::uint32_t jobNo, Date day, Time at);

// A pick-up a driver reports at a stop: the stop's time, and at stop 1 or 2 the job's
// pick-up stamp, which each such report sets again (the latest stop picked up at).
bool stampPickUpAtStop(db::Work& work, std::uint32_t jobNo, int position, Date day, Time at);

// The fleet's "picked up" status, which names no stop: the job's pick-up stamp and
// pick-up stop, set by the first such status only.
bool stampFirstPickUp(db::Work& work, std::uint32_t jobNo, Date day, Time at);

struct StopDelivery {
  int position = 2;
  Date day;
  Time at;
  std::optional<std::string> pod;        // cut to its field by the caller; none: left as stored
  std::optional<std::string> goodsCond;  // the fleet reports none: left as stored
  bool atSite = false;                   // a leg's AT_SITE takes the time too (fleet)
};

// A delivery at a stop: stop 2 the job's own, 3 and up the leg at that position; stop 1
// changes no stop.
bool stampDeliveryAtStop(db::Work& work, std::uint32_t jobNo, const StopDelivery& d);

// A delivery a driver's device reports at a stop. The stop's time, proof of delivery and
// goods condition are written on a job delivered already too (a device sends its delivery
// again or corrects it: the latest report of a stop stands), except that a report without
// a name never erases the name stored. The job's delivered stamp is set by the first
// delivery after which no leg of the job is left without its time, never moved after.
// `delivered` says whether this call delivered the job.
bool stampDeviceDelivery(db::Work& work, std::uint32_t jobNo, const StopDelivery& d, bool& delivered);

// The fleet system's delivery at a stop, on the job's row `stored` as read under its lock:
// taken only while the job is not delivered. At the job's own stops (position 2 or below)
// it delivers the job; at a leg it stamps the leg only. On a delivered job nothing is
// written and `taken` is false: a repeated delivery changes nothing, the job's queue rows
// included.
bool stampFleetDelivery(db::Work& work, const dict::INV_Record& stored, const StopDelivery& d, bool& taken);

// The job's delivered stamp, set once (while TIME_DELIVERED is empty); `stamped` says
// whether this call set it.
bool stampDelivered(db::Work& work, std::uint32_t jobNo, Date day, Time at, bool& stamped);

// Whether a leg of the job is still open (no TO_TIME); nullopt when the read failed.
std::optional<bool> legStillOpen(std::uint32_t jobNo);

// Whether `driver` still holds the job his device's message is about (job_holders.h):
// the job's row is held (lockJob, into `stored`) and his line on it holds. A driver taken
// off the job, handed over from or only sent a message holds it not: his job message is
// neither sent again nor given back. NoJob: no row (cancelled); Failed: a read failed (the
// work has stopped).
enum class Holding : std::uint8_t { Holds, NotHis, NoJob, Failed };
Holding holdingOf(db::Work& work, std::uint32_t jobNo, std::int16_t driver, dict::INV_Record& stored);

// A job given back to the despatcher because its driver's device could not be reached
// (the job message reported unreachable too often, or never confirmed). Only while that
// driver still holds the job (holdingOf) and it is not delivered, in operations
// (despatched or picked up, or a quote not yet delivered, as its locked row reads):
// - GivenBack: no other driver holds it (job_holders.h): no despatch or acceptance,
//   `driver` kept as its pre-allocated driver, the class "Unreachable" and his line
//   removed, so the boards offer it for allocation again, to him or another, and no reply
//   of his device is taken for it. The rest is left as the last holder's going leaves the
//   job at its stage (jobrules::lastHolderGoes): waiting for its pick-up, the unpaid lines
//   of drivers who stay on it without holding it (handed over from, only sent a message)
//   go with his; picked up, its pick-up and those lines stay (the goods are on a truck, a
//   driver handed over from picked them up). The revenue is split again over the lines left;
// - LineRemoved: another driver holds it: only his line goes and the revenue is split
//   again over the drivers left (as the desk's un-allocation does); the stamps stay.
// Kept: nothing is written, and `why` tells what kept it: the driver no longer holds the
// job, or its stage (delivered, in accounts, billed, cancelled).
enum class GiveBack : std::uint8_t { GivenBack, LineRemoved, Kept, Failed };
GiveBack giveBackUnreachable(db::Work& work, std::uint32_t jobNo, std::int16_t driver, std::string_view& why);

// The despatch desk's hand entries, which stand in for a device, on a job the caller has
// checked under its lock (Road::DespatchDesk).
//
// A delivery the office enters: the job's delivered date and time and POD name over
// `stored` (the row as held), with what every office delivery leaves: its audit rows by
// `changedBy` and, when the delivery changed, the 'DELIVERY' event.
bool writeOfficeDelivery(db::Work& work, const dict::INV_Record& stored, Date day, Time at,
                         std::string_view pod, std::string_view changedBy);
// A pick-up the office enters: the job's pick-up stamp.
bool writeOfficePickUp(db::Work& work, std::uint32_t jobNo, Date day, Time at);
// The site edition's pick-up stamp: set only while no pick-up is stored (another
// operator's entry is never overwritten); `stamped` says whether this call set it.
bool stampPickUpOnce(db::Work& work, std::uint32_t jobNo, Date day, Time at, bool& stamped);

}  // namespace vok::jobrules
