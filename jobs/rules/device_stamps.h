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
  std::string pod;                       // cut to its field by the caller
  std::optional<std::string> goodsCond;  // the fleet reports none: left as stored
  bool atSite = false;                   // a leg's AT_SITE takes the time too (fleet)
};

// A delivery at a stop: stop 2 the job's own, 3 and up the leg at that position; stop 1
// changes no stop.
bool stampDeliveryAtStop(db::Work& work, std::uint32_t jobNo, const StopDelivery& d);

// When a delivery at a stop delivers the whole job.
enum class DeliveredWhen : std::uint8_t {
  NoLegOpen,  // a device's delivery: once no leg of the job is left without its time
  AtJobStop,  // the fleet's: a delivery at the job's own stops (position 2 or below)
};

// A delivery a device or the fleet reports, the one rule of both: the stop's time and
// proof of delivery are written, on a job delivered already too (a driver's device sends
// its delivery again or corrects the name: the latest report of a stop stands), and the
// job's delivered stamp is set by the first delivery that completes the job only, never
// moved after. `delivered` says whether this call delivered the job.
bool stampDelivery(db::Work& work, std::uint32_t jobNo, const StopDelivery& d, DeliveredWhen when,
                   bool& delivered);

// The job's delivered stamp, set once (while TIME_DELIVERED is empty); `stamped` says
// whether this call set it.
bool stampDelivered(db::Work& work, std::uint32_t jobNo, Date day, Time at, bool& stamped);

// Whether a leg of the job is still open (no TO_TIME); nullopt when the read failed.
std::optional<bool> legStillOpen(std::uint32_t jobNo);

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
