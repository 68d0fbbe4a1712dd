#pragma once
// An agent's work on the jobs handed to it, apart from any page: which jobs are its own,
// the status its milestones give a job, and the save of what an agent records (the four
// milestones' dates and times and the proof-of-delivery name). The save writes those
// columns alone, of that job alone, in one transaction with the job events of the
// milestones it changed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"

namespace vok::agent {

// The milestones in the order their events are written, and their event actions.
enum class Milestone { PickUp = 0, CustomsIn = 1, CustomsOut = 2, Delivery = 3 };
constexpr std::array<const char*, 4> kMilestoneActions{"PickUp", "CustomsIn", "CustomsOut", "Delivery"};

struct MilestoneStamp {
  Date date;
  Time time;
};

// What an agent records on a job.
struct AgentEntries {
  std::array<MilestoneStamp, 4> milestones{};
  std::string podName;
};

// A milestone as compared: "yyyy-mm-dd" and "hh:mm" (seconds play no part; no date or
// no time gives an empty text).
std::string milestoneDateText(Date date);
std::string milestoneTimeText(Time time);
bool sameStamp(const MilestoneStamp& a, const MilestoneStamp& b);

// The status the dates give: the latest milestone reached decides, even when an
// earlier one is missing.
std::string milestoneStatus(Date pickedUp, Date customsIn, Date customsOut, Date delivered);

// The agent code of a session as the login stores it, trimmed and in capitals.
std::string agentCodeOf(std::string_view sessionValue);

// Reads the job into INV when its AGENT_CODE is `agent`; false (INV cleared) otherwise.
bool readAgentJob(std::string_view agent, std::uint32_t jobNo);
// A job number typed or posted ("" or anything but up to ten digits: none).
std::optional<std::uint32_t> jobNumberOf(std::string_view text);

// The entries of the job in INV.
AgentEntries entriesOfJob();

// A typed date ("dd/mm/yyyy") or time ("hh:mm"): nullopt for blank, and `valid` false
// for text that is no real date or time.
struct Typed {
  bool valid = true;
  std::optional<Date> date;
  std::optional<Time> time;
};
Typed readTypedDate(std::string_view text);
Typed readTypedTime(std::string_view text);

struct AgentSave {
  bool saved = false;
  std::string field;                // the field a refusal names ("INV:JOB_TYPE"); empty for the job
  std::string message;              // why it was refused
  std::vector<std::string> events;  // the job events written, in order
};

// Whether the agent may write to the job as it stands (`stored`, read and locked by the
// save): its AGENT_CODE is `agent` ("Record not found" otherwise), and its stored class,
// type, channel, client and delivery action keep the job's rules (the rule's message and
// field otherwise). False with `refusal` filled.
bool agentMayWrite(const dict::INV_Record& stored, std::string_view agent, AgentSave& refusal);

// After the save's row write, in its transaction: one job event for each milestone the
// write changed (the row as it stands now against `before`), in the milestones' order,
// dated now. False when an event could not be written (the save must then be undone);
// `events` receives the actions written.
bool writeMilestoneEvents(const dict::INV_Record& before, std::vector<std::string>* events = nullptr);

// Saves what the agent changed on the job since it was opened (`opened` against
// `typed`): only the milestones and the POD name that differ are written, over the row
// as it stands (locked), so what the office or a device changed meanwhile stays. A
// milestone's event is written when the save changes the stored milestone, so a second
// save of the same entries adds none. Refused ("Record not found") unless the job's
// AGENT_CODE is `agent`; refused with the job's rule message when its stored class,
// type, channel, client or delivery action breaks the job's rules. Nothing is written
// unless everything is.
AgentSave saveAgentEntries(std::string_view agent, std::uint32_t jobNo, const AgentEntries& opened,
                           const AgentEntries& typed);

}  // namespace vok::agent
