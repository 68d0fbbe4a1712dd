#include "web/agent/agent_jobs.h"

#include <cctype>
#include <cstdio>

#include "dictionary/reads/inv.h"
#include "platform/base/picture.h"
#include "platform/base/same_text.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_changes.h"
#include "platform/table/row_read.h"

namespace vok::agent {

namespace {

constexpr const char* kJobSources[] = {"Local", "Import", "Export", "Transit"};
constexpr const char* kAgentJobTypes[] = {"LCL", "FCL", "LTL", "FTL", "LD", "OTH"};
constexpr const char* kToActions[] = {"D", "P", "B"};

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

// Splits "12/03/2026" or "9:05" into its numbers; false for anything else.
bool numbersOf(std::string_view text, char separator, std::vector<int>& out, std::size_t parts) {
  out.clear();
  int n = 0;
  int digits = 0;
  for (char c : text) {
    if (c == separator) {
      if (digits == 0) return false;
      out.push_back(n);
      n = digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 4) {
      n = n * 10 + (c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  out.push_back(n);
  return out.size() == parts;
}

// The record's date and time of a milestone.
struct StampFields {
  Date* date;
  Time* time;
};
StampFields fieldsOf(dict::INV_Record& job, Milestone m) {
  switch (m) {
    case Milestone::PickUp:
      return {&job.DATE_PICKED_UP, &job.TIME_PICKED_UP};
    case Milestone::CustomsIn:
      return {&job.CUSTOM_ARRIVAL_DATE, &job.CUSTOM_ARRIVAL_TIME};
    case Milestone::CustomsOut:
      return {&job.CUSTOM_CLEARED_DATE, &job.CUSTOM_CLEARED_TIME};
    case Milestone::Delivery:
      break;
  }
  return {&job.DATE_DELIVERED, &job.TIME_DELIVERED};
}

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

void setStamp(dict::INV_Record& job, Milestone m, const MilestoneStamp& s) {
  const StampFields f = fieldsOf(job, m);
  *f.date = s.date;
  *f.time = s.time;
}

// The job's rules that its stored values must keep before anything is written to it:
// the class and type first (as the form's fields check them), then the table's rules.
bool jobKeepsItsRules(const dict::INV_Record& job, AgentSave& out) {
  const std::string source(trimmed(job.JOB_SOURCE.clip()));
  if (!oneOf(source, kJobSources)) {
    out.field = "INV:JOB_SOURCE";
    out.message = "Job Class Must be one of  Local, Import, Export, Transit";
    return false;
  }
  if (!oneOf(job.JOB_TYPE.clip(), kAgentJobTypes)) {
    out.field = "INV:JOB_TYPE";
    out.message = "Job Type: Must be one of  LCL, FCL, LTL, FTL, LD, OTH";
    return false;
  }
  if (job.CHANNEL_NUM > 4) {
    out.field = "INV:CHANNEL_NUM";
    out.message = "INV:CHANNEL_NUM More than or equal to 0, Less than or equal to 4";
    return false;
  }
  if (trimmed(job.CLIENT_CODE.clip()).empty()) {
    out.field = "INV:CLIENT_CODE";
    out.message = "INV:CLIENT_CODE Must not be Zero or Blank";
    return false;
  }
  if (!oneOf(job.TO_ACTION.clip(), kToActions)) {
    out.field = "INV:TO_ACTION";
    out.message = "INV:TO_ACTION Must be one of  D, P, B";
    return false;
  }
  return true;
}

std::string cutTo(std::string_view text, std::size_t n) {
  text = trimmed(text);
  // Never cut inside a UTF-8 character.
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    const auto c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

}  // namespace

bool agentMayWrite(const dict::INV_Record& stored, std::string_view agent, AgentSave& refusal) {
  const std::string code = agentCodeOf(agent);
  if (code.empty() || agentCodeOf(stored.AGENT_CODE.clip()) != code) {
    refusal.field.clear();
    refusal.message = "Record not found";
    return false;
  }
  return jobKeepsItsRules(stored, refusal);
}

bool writeMilestoneEvents(const dict::INV_Record& before, std::vector<std::string>* events) {
  dict::INV_Record stored;
  if (!dict::readRow(stored, before.JOB_NO).found) return false;
  std::array<MilestoneStamp, 4> now{};
  for (std::size_t i = 0; i < now.size(); ++i) now[i] = stampOf(stored, static_cast<Milestone>(i));
  int h = 0, mi = 0, sec = 0, hs = 0;
  Time::now().toHms(h, mi, sec, hs);
  const std::string today = Date::today().toSql();
  const std::string at = Time::fromHms(h, mi, sec).toSql();
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (sameStamp(stampOf(before, static_cast<Milestone>(i)), now[i])) continue;
    db::Statement insert;
    if (!insert.run(
            "INSERT INTO inv_triggers (JOB_NO, ACTION, DATE_CREATED, TIME_CREATED) VALUES (?, ?, ?, ?)",
            {before.JOB_NO, std::string(kMilestoneActions[i]), today, at}))
      return false;
    if (events) events->emplace_back(kMilestoneActions[i]);
  }
  return true;
}

std::string milestoneDateText(Date date) { return date.empty() ? std::string() : date.toSql(); }

std::string milestoneTimeText(Time time) { return time.empty() ? std::string() : formatTime(time, "@T1"); }

bool sameStamp(const MilestoneStamp& a, const MilestoneStamp& b) {
  return milestoneDateText(a.date) == milestoneDateText(b.date) &&
         milestoneTimeText(a.time) == milestoneTimeText(b.time);
}

std::string milestoneStatus(Date pickedUp, Date customsIn, Date customsOut, Date delivered) {
  if (!delivered.empty()) return "Delivered";
  if (!customsOut.empty()) return "Released from Customs";
  if (!customsIn.empty()) return "In Customs";
  if (!pickedUp.empty()) return "Picked Up";
  return "Waiting for Pick up";
}

std::string agentCodeOf(std::string_view sessionValue) {
  std::string code(trimmed(sessionValue));
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

std::optional<std::uint32_t> jobNumberOf(std::string_view text) {
  text = trimmed(text);
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const unsigned long long n = std::stoull(std::string(text));
  if (n == 0 || n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

namespace {

// The job into INV when it is the agent's (`code`); otherwise INV is cleared and no row
// is the one its update writes (nothing of an earlier row stays behind).
bool readJobOfAgent(const std::string& code, std::uint32_t jobNo, table::ReadLock lock) {
  if (!code.empty() && jobNo != 0 && dict::readRow(INV, jobNo, lock).found &&
      sameTextIgnoringCase(clip(INV.AGENT_CODE.view()), code))
    return true;
  INV = {};
  ACCESS_INV.forgetPosition();
  return false;
}

}  // namespace

bool readAgentJob(std::string_view agent, std::uint32_t jobNo) {
  return readJobOfAgent(agentCodeOf(agent), jobNo, table::ReadLock::None);
}

AgentEntries entriesOfJob() {
  AgentEntries e;
  for (std::size_t i = 0; i < e.milestones.size(); ++i)
    e.milestones[i] = stampOf(INV, static_cast<Milestone>(i));
  e.podName = std::string(trimmed(INV.POD_NAME.clip()));
  return e;
}

Typed readTypedDate(std::string_view text) {
  Typed t;
  text = trimmed(text);
  if (text.empty()) return t;
  std::vector<int> n;
  t.valid = false;
  if (!numbersOf(text, '/', n, 3) || n[2] < 1801 || n[2] > 9999 || n[1] < 1 || n[1] > 12 || n[0] < 1)
    return t;
  const Date d = Date::fromYmd(n[2], n[1], n[0]);
  // A day past the month's end is no date (the calendar would roll it over).
  char shown[11];
  std::snprintf(shown, sizeof shown, "%02d/%02d/%04d", n[0], n[1], n[2]);
  if (d.empty() || formatDate(d, "@D6") != shown) return t;
  t.valid = true;
  t.date = d;
  return t;
}

Typed readTypedTime(std::string_view text) {
  Typed t;
  text = trimmed(text);
  if (text.empty()) return t;
  std::vector<int> n;
  t.valid = false;
  if (!numbersOf(text, ':', n, 2) || n[0] > 23 || n[1] > 59 || text.size() > 5) return t;
  t.valid = true;
  t.time = Time::fromHms(n[0], n[1], 0);
  return t;
}

AgentSave saveAgentEntries(std::string_view agent, std::uint32_t jobNo, const AgentEntries& opened,
                           const AgentEntries& typed) {
  AgentSave out;
  const std::string code = agentCodeOf(agent);
  constexpr const char* kNotSaved = "The job could not be saved. Please try again.";
  db::Work tx;
  if (!tx.ok()) {
    out.message = kNotSaved;
    return out;
  }
  // The row as it stands, held until the commit: only the agent's own job.
  if (!readJobOfAgent(code, jobNo, table::ReadLock::ForUpdate)) {
    out.message = "Record not found";
    return out;
  }
  const dict::INV_Record stored = INV;
  if (!agentMayWrite(stored, code, out)) return out;
  dict::INV_Record job = stored;
  for (std::size_t i = 0; i < typed.milestones.size(); ++i) {
    // A milestone the agent left as it was opened keeps what the row holds now.
    if (!sameStamp(opened.milestones[i], typed.milestones[i]))
      setStamp(job, static_cast<Milestone>(i), typed.milestones[i]);
  }
  const std::string pod = cutTo(typed.podName, 20);
  if (pod != cutTo(opened.podName, 20)) job.POD_NAME = pod;
  if (!table::updateColumns(dict::INV_meta, table::changedFields(dict::INV_meta, &stored, &job), &job,
                            "JOB_NO = ? AND AGENT_CODE = ?", {jobNo, code}) ||
      !writeMilestoneEvents(stored, &out.events) || !tx.finish()) {
    out.events.clear();
    out.message = kNotSaved;
    return out;
  }
  INV = job;
  out.saved = true;
  return out;
}

}  // namespace vok::agent
