/*
 * Decides what remains of a job once no driver line holds it, and applies that either to the
 * stored rows or to a record in memory. lastHolderGoes reads the job's other lines first and
 * changes nothing if one of them still holds it. Otherwise leftAs turns the stored stage into one
 * of three outcomes, and that single choice settles which stamps are cleared, whether lines are
 * deleted and how the message reads. Its writes go through the caller's Work, and a failed one
 * ends it with false. leaveUnheldAsItsStageSays shares leftAs but changes just the record passed
 * in.
 */
#include "jobs/rules/last_holder.h"

#include <algorithm>
#include <cctype>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/inv_foj.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_stages.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

using Job = dict::INV_Record;
using Leg = dict::INV_FOJ_Record;
using Line = dict::INV_DRIV_Record;

// A line for which lineWord gives no word becomes plain "driver 12"; otherwise the word follows in
// brackets with its first letter lowered, to read on inside a sentence.
std::string driverWord(const Line& line) {
  const std::string_view word = lineWord(line);
  const std::string driver = "driver " + std::to_string(line.DRIVER_CODE);
  if (word.empty()) return driver;
  std::string lower(word);
  // The word is not empty here, so index 0 exists. The cast to unsigned char matters because
  // tolower is undefined for negative char values.
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  return driver + " (" + lower + ")";
}

// One word stands alone, two give "a and b", three give "a, b and c"; an empty list gives an empty
// text.
std::string listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return text;
}

// For a job already picked up: the pick-up stamps and the legs are left alone, unlike in
// clearTimes.
bool clearDespatch(db::Work& work, std::uint32_t jobNo) {
  return work.step(table::updateWhere<Job>(
      {table::set(&Job::TIME_DESPATCHED, Time()), table::set(&Job::DATE_DESPATCHED, Date()),
       table::set(&Job::TIME_ACCEPTED, Time()), table::set(&Job::DATE_ACCEPTED, Date())},
      table::eq(&Job::JOB_NO, jobNo)));
}

// Nothing of the despatch stays: no times, no receiver, on the job or its legs.
bool clearTimes(db::Work& work, std::uint32_t jobNo) {
  // The && keeps the legs' update from running once the job's own has failed.
  return work.step(table::updateWhere<Job>(
             {table::set(&Job::TIME_DESPATCHED, Time()), table::set(&Job::DATE_DESPATCHED, Date()),
              table::set(&Job::TIME_ACCEPTED, Time()), table::set(&Job::DATE_ACCEPTED, Date()),
              table::set(&Job::TIME_PICKED_UP, Time()), table::set(&Job::DATE_PICKED_UP, Date()),
              table::set(&Job::DATE_DELIVERED, Date()), table::set(&Job::TIME_DELIVERED, Time()),
              table::set(&Job::FR_DATE, Date()), table::set(&Job::FR_TIME, Time()),
              table::set(&Job::TO_DATE, Date()), table::set(&Job::TO_TIME, Time()),
              table::set(&Job::POD_NAME, "")},
             table::eq(&Job::JOB_NO, jobNo))) &&
         work.step(
             table::updateWhere<Leg>({table::set(&Leg::TO_DATE, Date()), table::set(&Leg::TO_TIME, Time()),
                                      table::set(&Leg::POD_NAME, "")},
                                     table::eq(&Leg::JOB_NO, jobNo)));
}

}  // namespace

LeftAs leftAs(const Job& job) {
  // Passes false for the driver line because the question is asked of a job nobody holds: a line
  // must not raise the stage here. Booked and Despatched lead to the same outcome anyway.
  switch (stageOf(job, false)) {
    case Stage::Booked:
    case Stage::Despatched:
      return LeftAs::Waiting;
    case Stage::PickedUp:
      return LeftAs::PickedUp;
    case Stage::Quote:
      // The stage Quote hides how far the quote got, so its milestones are asked directly.
      // Delivered is tested first, so a quote both picked up and delivered is Kept, not PickedUp.
      return isDelivered(job) ? LeftAs::Kept : isPickedUp(job) ? LeftAs::PickedUp : LeftAs::Waiting;
    default:
      return LeftAs::Kept;
  }
}

bool leaveUnheldAsItsStageSays(Job& job) {
  // Read before any stamp is cleared, since the stage is worked out from this same record.
  const LeftAs left = leftAs(job);
  if (left == LeftAs::Kept) return false;
  job.DATE_DESPATCHED = Date();
  job.TIME_DESPATCHED = Time();
  job.DATE_ACCEPTED = Date();
  job.TIME_ACCEPTED = Time();
  // A picked-up job leaves here, so its pick-up stamps survive; what follows is for a waiting job.
  if (left == LeftAs::PickedUp) return true;
  job.DATE_PICKED_UP = Date();
  job.TIME_PICKED_UP = Time();
  job.DATE_DELIVERED = Date();
  job.TIME_DELIVERED = Time();
  job.POD_NAME.clear();
  return true;
}

// Compares the whole text, so callers pass the status clipped: a padded "X " would not count as
// paid.
bool linePaid(std::string_view status) { return status == "X" || status == "P"; }

std::optional<std::vector<std::int16_t>> paidLinesOf(Road road, std::uint32_t jobNo) {
  std::vector<std::int16_t> paid;
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo)).orderBy(&Line::DRIVER_CODE);
  if (!writesDriverLines(road)) lines.forUpdate();
  for (Line line; lines.next(line);)
    if (linePaid(line.STATUS.clip())) paid.push_back(line.DRIVER_CODE);
  // The loop ends the same way on a failed read as after the last row. Without this check a list
  // cut short could pass for "no paid lines".
  if (lines.failed()) return std::nullopt;
  return paid;
}

bool lastHolderGoes(db::Work& work, Road road, const Job& stored, std::int16_t leaving,
                    std::string_view auditLabel, std::string_view changedBy, LastHolderGone& gone,
                    bool& holdersLeft) {
  // Both results are reset first, so that nothing from an earlier call remains when this one
  // returns early.
  gone = {};
  holdersLeft = false;
  const std::uint32_t jobNo = stored.JOB_NO;
  std::vector<Line> others;
  table::Rows<Line> lines;
  lines.where(table::eq(&Line::JOB_NO, jobNo)).orderBy(&Line::DRIVER_CODE);
  if (!writesDriverLines(road)) lines.forUpdate();
  // The leaving driver's line is skipped, so the result is the same whether the caller has already
  // deleted or marked it or will do so later.
  for (Line line; lines.next(line);)
    if (line.DRIVER_CODE != leaving) others.push_back(line);
  if (!work.step(!lines.failed())) return false;
  holdersLeft = std::any_of(others.begin(), others.end(), [](const Line& l) { return lineHolds(l); });
  if (holdersLeft) return true;

  // Taken from the record as passed in, which the updates below do not change, so the stage read
  // again for the message agrees with this choice.
  const LeftAs left = leftAs(stored);
  const std::string job = "Job " + std::to_string(jobNo);
  std::vector<std::string> removedWords, stayWords;
  if (left == LeftAs::Waiting) {
    for (const Line& line : others) {
      if (linePaid(line.STATUS.clip())) {
        gone.paidKept.push_back(line.DRIVER_CODE);
        gone.linesLeft.push_back(line.DRIVER_CODE);
        stayWords.push_back(driverWord(line));
      } else {
        gone.removed.push_back(line.DRIVER_CODE);
        removedWords.push_back(driverWord(line));
      }
    }
    for (const std::int16_t driver : gone.removed)
      if (!work.step(
              table::deleteWhere(table::eq(&Line::JOB_NO, jobNo) && table::eq(&Line::DRIVER_CODE, driver))))
        return false;
    if (!clearTimes(work, jobNo)) return false;
    gone.backOnBoard = gone.timesCleared = true;
    if (!removedWords.empty())
      gone.said = job + " is back on the board; also taken off it: " + listed(removedWords) + ".";
    // With driver 5 removed and driver 7 paid, job 12 gives "Job 12 is back on the board; also
    // taken off it: driver 5. Paid, so kept on it: driver 7." With driver 7 alone the sentence
    // starts with the job instead. With no other lines the text stays empty.
    if (!stayWords.empty())
      gone.said += (gone.said.empty() ? job + " is back on the board; paid" : " Paid") +
                   std::string(", so kept on it: ") + listed(stayWords) + ".";
  } else {
    for (const Line& line : others) {
      gone.linesLeft.push_back(line.DRIVER_CODE);
      stayWords.push_back(driverWord(line));
    }
    // Gives "; driver 5 stays on it" or "; driver 5 and driver 7 stay on it", and nothing when no
    // other line is left.
    const std::string staying = stayWords.empty() ? ""
                                                  : "; " + listed(stayWords) + " stay" +
                                                        (stayWords.size() == 1 ? "s" : "") + " on it";
    if (left == LeftAs::PickedUp) {
      if (!clearDespatch(work, jobNo)) return false;
      gone.backOnBoard = true;
      gone.said = job + " is back on the board with its pick-up kept" + staying + ".";
    } else {
      const Stage stage = stageOf(stored, false);
      // A quote gets this far only when it is delivered (see leftAs), so it is named by that
      // milestone and not as a quote.
      const std::string stageWord = stage == Stage::Quote ? "delivered" : std::string(stageName(stage));
      gone.said = job + " is " + stageWord + ": its times are kept" + staying + ".";
    }
  }
  // Only the waiting outcome fills this list, so the other two end here without an audit row.
  if (gone.removed.empty()) return true;
  std::vector<AuditRow> audit;
  for (const std::int16_t driver : gone.removed)
    audit.push_back({std::string(auditLabel), "Driver: " + std::to_string(driver), ""});
  return work.step(writeAuditRows(jobNo, audit, changedBy));
}

}  // namespace vok::jobrules
