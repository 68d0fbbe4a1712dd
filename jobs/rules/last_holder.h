#pragma once
// The last holder of a job goes (job_holders.h): what his going leaves of the job, by the
// job's stage, for every road that takes a holder's line off or makes it hold nothing
// (the desk's take-off, the give-back of an unreachable driver, the office's driver line
// form and the job form's driver lines, the cancel).
//
//   stage when nobody holds it any more   the job                       lines of the drivers left
//   waiting for its pick-up (booked,      back on the board: despatch,   go (they hold nothing and
//   despatched, a quote not picked up)    acceptance, pick-up, delivery, nobody despatched the job),
//                                         from/to and POD cleared, and   but a paid one
//                                         its legs' to and POD
//   picked up, not delivered              back on the board with its     stay (the goods are on a
//                                         pick-up: despatch and          truck of theirs)
//                                         acceptance cleared
//   delivered, in accounts, billed        every stamp stays              stay
//
// A paid line (STATUS 'X' or 'P') is never deleted. What it removed is said (`said`, for
// the caller's confirmation) and audited.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"
#include "jobs/rules/job_roads.h"
#include "platform/db/work.h"

namespace vok::jobrules {

// What the last holder's going left of the job.
struct LastHolderGone {
  bool backOnBoard = false;             // despatch and acceptance cleared
  bool timesCleared = false;            // pick-up, delivery and POD cleared too
  std::vector<std::int16_t> removed;    // drivers whose lines went with him
  std::vector<std::int16_t> paidKept;   // drivers left whose paid lines stay
  std::vector<std::int16_t> linesLeft;  // every driver whose line stays (holding nothing)
  std::string said;                     // what the despatcher is told beyond his line going ("" nothing more)
};

// The rows of the table above: what a job that nobody holds any more is left as.
enum class LeftAs { Waiting, PickedUp, Kept };
LeftAs leftAs(const dict::INV_Record& job);

// The same table on a job's record as a form holds it, before its save: a job nobody
// holds is left as its stage says (waiting: despatch, acceptance, pick-up, delivery and
// POD name cleared; picked up: despatch and acceptance; otherwise as it is). True when
// anything was cleared.
bool leaveUnheldAsItsStageSays(dict::INV_Record& job);

// Whether the pay of `status` (INV_DRIV.STATUS) was marked paid: such a line is never deleted.
bool linePaid(std::string_view status);

// The drivers whose lines on the job are paid (read as `road` reads); nullopt when the
// read failed. A cancel is refused while there is one: the line stays, and so does its job.
std::optional<std::vector<std::int16_t>> paidLinesOf(Road road, std::uint32_t jobNo);

// Called inside `work` on the job `stored` (its row held, read as `road` reads it) when
// `leaving`'s line goes or stops holding the job (the caller deletes or marks it, before or
// after). When another driver still holds the job nothing changes and `holdersLeft` is
// set. Otherwise the job is left by its stage as the table above gives; the lines removed
// are audited as `auditLabel` ("Driver: N") by `changedBy`. False when a step failed.
bool lastHolderGoes(db::Work& work, Road road, const dict::INV_Record& stored, std::int16_t leaving,
                    std::string_view auditLabel, std::string_view changedBy, LastHolderGone& gone,
                    bool& holdersLeft);

}  // namespace vok::jobrules
