#pragma once
// An agent's work on the jobs handed to it, apart from any page: which jobs are its own,
// the status its milestones give a job, what a save may change (the four milestones'
// dates and times and the proof-of-delivery name, recorded or corrected until the job is
// billed) and the job events of the milestones a save changed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/reads/inv.h"
#include "platform/base/clock_time.h"
#include "platform/base/date.h"
#include "platform/web/form_engine.h"

namespace vok::agent {

// The milestones in the order their events are written, and their event actions.
enum class Milestone { PickUp = 0, CustomsIn = 1, CustomsOut = 2, Delivery = 3 };
constexpr std::array<const char*, 4> kMilestoneActions{"PickUp", "CustomsIn", "CustomsOut", "Delivery"};

struct MilestoneStamp {
  Date date;
  Time time;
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

// A job number typed or posted (portal::rowIdOf); none for anything else.
std::optional<std::uint32_t> jobNumberOf(std::string_view text);

// Why a save is refused: the field it names (none: the job as a whole) and the message.
struct AgentRefusal {
  std::optional<web::FieldName> field;
  std::string message;
};

// Whether the agent may write to the job as it stands (`stored`, read and locked by the
// save): its AGENT_CODE is `agent` ("Record not found" otherwise), and its stored class,
// type, channel, client and delivery action keep the job's rules (the rule's message and
// field otherwise). False with `refusal` filled.
bool agentMayWrite(const dict::INV_Record& stored, std::string_view agent, AgentRefusal& refusal);

// Why no save of the agent's can be taken on the job as it stands (`stored`), whatever
// is typed: not the agent's, its stored values break the job's rules (agentMayWrite), or
// its stage takes no milestone or delivery from an agent (billed, a quote).
// None while the agent may record and correct them; the form is drawn read-only otherwise.
std::optional<AgentRefusal> agentJobClosed(const dict::INV_Record& stored, std::string_view agent);

// What the agent changed from `opened` (the job as the form showed it) to `typed`: the
// milestones' dates and times and the POD name. Refused when a changed milestone has a
// time without its date or a date after today, or when the job's stage (asked of the job
// rules on `stored`, the row as it stands, locked) takes no milestone or delivery from an
// agent. Nothing changed: never refused.
std::optional<AgentRefusal> agentChangeRefused(const dict::INV_Record& opened, const dict::INV_Record& typed,
                                               const dict::INV_Record& stored);

// After the save's row write, in its transaction: one job event for each milestone the
// write changed (`after` against `before`), in the milestones' order, through the job
// rules' event writer, and the job's audit rows of a changed delivery or proof of
// delivery, changed by `login`. False when a row could not be written (the save must then
// be undone); `events` receives the actions written.
bool recordAgentSave(const dict::INV_Record& before, const dict::INV_Record& after, std::string_view login,
                     std::vector<std::string>* events = nullptr);

}  // namespace vok::agent
