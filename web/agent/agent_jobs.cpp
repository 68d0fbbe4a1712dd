/*
 * Decides what an agent may do to a job and records what a save changed. The tests on the stored
 * row come first: agentMayWrite checks ownership and then the job's own values, and agentJobClosed
 * adds the job's stage. agentChangeRefused then compares the form as opened with the form as
 * typed, and recordAgentSave writes the events and audit rows once the row itself is written. A
 * Milestone's number is also its index in kStampFields and kMilestoneActions, so the three must
 * keep one order. No state is kept between calls.
 */
#include "web/agent/agent_jobs.h"

#include <cctype>

#include "jobs/rules/job_events.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/picture.h"
#include "web/portal/job_form_takeovers.h"

namespace vok::agent {

namespace {

constexpr const char* kJobSources[] = {"Local", "Import", "Export", "Transit"};
constexpr const char* kAgentJobTypes[] = {"LCL", "FCL", "LTL", "FTL", "LD", "OTH"};
constexpr const char* kToActions[] = {"D", "P", "B"};

// Strips spaces only, not tabs, and returns a view into the caller's text, so that text must
// outlive the result. A text of spaces alone comes back empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

template <std::size_t N>
bool oneOf(std::string_view value, const char* const (&list)[N]) {
  for (const char* v : list)
    if (value == v) return true;
  return false;
}

// Delivery leaves the switch and shares the final return, so every path returns a stamp.
MilestoneStamp stampOf(const dict::INV_Record& job, Milestone m) {
  switch (m) {
    case Milestone::PickUp:
      return {job.DATE_PICKED_UP, job.TIME_PICKED_UP};
    case Milestone::CustomsIn:
      return {job.CUSTOM_ARRIVAL_DATE, job.CUSTOM_ARRIVAL_TIME};
    case Milestone::CustomsOut:
      return {job.CUSTOM_CLEARED_DATE, job.CUSTOM_CLEARED_TIME};
    case Milestone::Delivery:
      break;
  }
  return {job.DATE_DELIVERED, job.TIME_DELIVERED};
}

// The form's date field and prompts of each milestone's date and time.
using R = dict::INV_Record;
struct StampFields {
  Date R::*dateField;
  const char* datePrompt;
  const char* timePrompt;
};
// Indexed by the Milestone's number: entry 2 must stay CustomsOut, or a refusal would name another
// milestone's field.
constexpr std::array<StampFields, 4> kStampFields{{
    {&R::DATE_PICKED_UP, "Date Picked Up", "Time Picked Up"},
    {&R::CUSTOM_ARRIVAL_DATE, "Date Customs arrival", "Time Customs arrival"},
    {&R::CUSTOM_CLEARED_DATE, "Date Customs cleared", "Time Customs cleared"},
    {&R::DATE_DELIVERED, "Date Delivered", "Time Delivered"},
}};

// The job's rules that its stored values must keep before anything is written to it:
// the class and type first (as the form's fields check them), then the table's rules.
bool jobKeepsItsRules(const dict::INV_Record& job, AgentRefusal& out) {
  const std::string source(trimmed(job.JOB_SOURCE.clip()));
  if (!oneOf(source, kJobSources)) {
    out = {&R::JOB_SOURCE, "Job Class Must be one of  Local, Import, Export, Transit"};
    return false;
  }
  if (!oneOf(job.JOB_TYPE.clip(), kAgentJobTypes)) {
    out = {&R::JOB_TYPE, "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH"};
    return false;
  }
  // 4 passes and 5 is refused.
  if (job.CHANNEL_NUM > 4) {
    out = {&R::CHANNEL_NUM, "INV:CHANNEL_NUM More than or equal to 0, Less than or equal to 4"};
    return false;
  }
  if (trimmed(job.CLIENT_CODE.clip()).empty()) {
    out = {&R::CLIENT_CODE, "INV:CLIENT_CODE Must not be Zero or Blank"};
    return false;
  }
  if (!oneOf(job.TO_ACTION.clip(), kToActions)) {
    out = {&R::TO_ACTION, "INV:TO_ACTION Must be one of  D, P, B"};
    return false;
  }
  return true;
}

}  // namespace

bool agentMayWrite(const dict::INV_Record& stored, std::string_view agent, AgentRefusal& refusal) {
  const std::string code = agentCodeOf(agent);
  // The empty test is needed because a session without an agent would otherwise match a job whose
  // AGENT_CODE is blank. Ownership is settled before the other rules, so another agent's job gives
  // away nothing about its values.
  if (code.empty() || agentCodeOf(stored.AGENT_CODE.clip()) != code) {
    refusal = {std::nullopt, "Record not found"};
    return false;
  }
  return jobKeepsItsRules(stored, refusal);
}

std::optional<AgentRefusal> agentJobClosed(const dict::INV_Record& stored, std::string_view agent) {
  AgentRefusal refusal;
  if (!agentMayWrite(stored, agent, refusal)) return refusal;
  using jobrules::Action;
  const jobrules::Verdict milestone = jobrules::check(jobrules::Road::AgentPortal, Action::Milestone, stored);
  // Closed only when both actions are refused; the message is then the milestone's. A job that
  // still takes a delivery stays open here, and agentChangeRefused judges the actual change.
  if (!milestone && !jobrules::check(jobrules::Road::AgentPortal, Action::Deliver, stored))
    return AgentRefusal{std::nullopt, std::string(milestone.message)};
  return std::nullopt;
}

std::optional<AgentRefusal> agentChangeRefused(const dict::INV_Record& opened, const dict::INV_Record& typed,
                                               const dict::INV_Record& stored) {
  bool changed = false;
  bool delivery = false;
  for (std::size_t i = 0; i < kStampFields.size(); ++i) {
    const auto m = static_cast<Milestone>(i);
    const MilestoneStamp now = stampOf(typed, m);
    // An untouched milestone is skipped before the date checks, so an old time without a date does
    // not block a change elsewhere.
    if (sameStamp(stampOf(opened, m), now)) continue;
    changed = true;
    // Leaving customs is asked of the rules as a delivery too. Once set, the flag holds for the
    // whole save: a changed pick-up with a changed CustomsOut asks for Deliver, a changed pick-up
    // alone for Milestone.
    delivery = delivery || m == Milestone::Delivery || m == Milestone::CustomsOut;
    const StampFields& f = kStampFields[i];
    // A time says when on the day: without the day it records nothing.
    if (now.date.empty() && !now.time.empty())
      return AgentRefusal{f.dateField, std::string(f.datePrompt) + " is required with " + f.timePrompt + "."};
    // Today itself is accepted. A milestone cleared of both date and time passes these two checks
    // but still counts as a change.
    if (!now.date.empty() && Date::today() < now.date)
      return AgentRefusal{f.dateField, std::string(f.datePrompt) + " cannot be later than today."};
  }
  // Spaces around the name are no change, a different letter case is.
  if (trimmed(opened.POD_NAME.clip()) != trimmed(typed.POD_NAME.clip())) changed = delivery = true;
  // Returns before the stage is asked, so saving an untouched form succeeds even on a stage that
  // takes nothing.
  if (!changed) return std::nullopt;
  const jobrules::Verdict verdict =
      jobrules::check(jobrules::Road::AgentPortal,
                      delivery ? jobrules::Action::Deliver : jobrules::Action::Milestone, stored);
  if (!verdict) return AgentRefusal{std::nullopt, std::string(verdict.message)};
  return std::nullopt;
}

bool recordAgentSave(const dict::INV_Record& before, const dict::INV_Record& after, std::string_view login,
                     std::vector<std::string>* events) {
  std::vector<std::string> actions;
  for (std::size_t i = 0; i < kMilestoneActions.size(); ++i)
    if (!sameStamp(stampOf(before, static_cast<Milestone>(i)), stampOf(after, static_cast<Milestone>(i))))
      actions.emplace_back(kMilestoneActions[i]);
  // The audit is not attempted when the events fail. With no milestone changed, both calls are
  // still made, as the POD name alone may differ.
  if (!jobrules::writeJobEvents(after.JOB_NO, actions) || !jobrules::auditDelivery(before, after, login))
    return false;
  // Filled on success only; after a failure the caller's list is as it was.
  if (events) *events = std::move(actions);
  return true;
}

std::string milestoneDateText(Date date) { return date.empty() ? std::string() : date.toSql(); }

std::string milestoneTimeText(Time time) { return time.empty() ? std::string() : formatTime(time, "@T1"); }

// Compares the texts, not the raw values: 14:05:10 and 14:05:50 on one day are the same stamp, so
// they give neither a change nor an event.
bool sameStamp(const MilestoneStamp& a, const MilestoneStamp& b) {
  return milestoneDateText(a.date) == milestoneDateText(b.date) &&
         milestoneTimeText(a.time) == milestoneTimeText(b.time);
}

// Tested from the last milestone back: with pick-up and customs arrival set, customsIn is met
// first and gives "In Customs".
std::string milestoneStatus(Date pickedUp, Date customsIn, Date customsOut, Date delivered) {
  if (!delivered.empty()) return "Delivered";
  if (!customsOut.empty()) return "Released from Customs";
  if (!customsIn.empty()) return "In Customs";
  if (!pickedUp.empty()) return "Picked Up";
  return "Waiting for Pick up";
}

std::string agentCodeOf(std::string_view sessionValue) {
  std::string code(trimmed(sessionValue));
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a letter
  // beyond ASCII can be.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

std::optional<std::uint32_t> jobNumberOf(std::string_view text) { return portal::rowIdOf(text); }

}  // namespace vok::agent
