#include "jobs/despatch/pjobs/pjob_schedule.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/pjob.h"
#include "dictionary/reads/pjob_foj.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/job_channel.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/database_lock.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/ui/message_window.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"
#include "services/settings/counters.h"

namespace vok::despatch {

namespace {

constexpr const char* kMarkType = "PJOB";  // INV_MISC kind of a job's booking mark

// The template's flag of each weekday, Monday first.
using PjobTemplate = dict::PJOB_Record;
constexpr Text<1> PjobTemplate::*kRunsOnDay[] = {&PjobTemplate::MON, &PjobTemplate::TUE, &PjobTemplate::WED,
                                                 &PjobTemplate::THU, &PjobTemplate::FRI, &PjobTemplate::SAT};

std::string markOfTemplate(std::uint32_t recNo) { return "REC_NO=" + std::to_string(recNo); }
std::string markOfDate(Date jobDate) { return "JOB_DATE=" + jobDate.toSql(); }

// The templates that already have a job for the date (whose mark's job still exists);
// none when they could not be read.
std::optional<std::set<std::string>> templatesBooked(Date jobDate) {
  std::set<std::string> booked;
  db::Statement st;
  if (!st.run("SELECT m.DATA1 FROM inv_misc AS m JOIN inv AS i ON i.JOB_NO = m.JOB_NO "
              "WHERE m.RECORD_TYPE = ? AND m.DATA2 = ?",
              {kMarkType, markOfDate(jobDate)}))
    return std::nullopt;
  while (st.fetch()) booked.insert(clip(db::textOf(st, "DATA1").value_or("")));
  if (st.failed()) return std::nullopt;
  return booked;
}

std::vector<dict::PJOB_Record> templatesOfDay(int weekday) {
  std::vector<dict::PJOB_Record> rows;
  table::Rows<PjobTemplate> ofDay;
  ofDay.where(table::eq(kRunsOnDay[weekday - 1], "Y"));
  for (PjobTemplate t; ofDay.next(t);) rows.push_back(t);
  return rows;
}

// The client of the template into CUSTFILE; a client without a row leaves the buffer
// empty, so nothing of the previous template's client (branch, default channel) stays.
void readClient(const dict::PJOB_Record& t) { (void)dict::readRow(CUSTFILE, t.CLIENT_CODE.clip()); }

void fillJob(const dict::PJOB_Record& t, std::uint32_t jobNo, Date jobDate) {
  INV = {};
  INV.JOB_NO = jobNo;
  INV.BRANCH = CUSTFILE.BRANCH.clip();
  INV.STATUS.clear();
  INV.JOB_DATE = jobDate;
  INV.TIME_READY = t.TIME_READY;
  INV.CLIENT_CODE = t.CLIENT_CODE.clip();
  INV.SERVICE = t.SERVICE.clip();
  INV.FR_LOC = t.FR_LOC.clip();
  INV.FR_DET1 = t.FR_DET1.clip();
  INV.FR_DET2 = t.FR_DET2.clip();
  INV.FR_DET3 = t.FR_DET3.clip();
  INV.FR_DET4 = t.FR_DET4.clip();
  INV.TO_LOC = t.TO_LOC.clip();
  INV.TO_DET1 = t.TO_DET1.clip();
  INV.TO_DET2 = t.TO_DET2.clip();
  INV.TO_DET3 = t.TO_DET3.clip();
  INV.TO_DET4 = t.TO_DET4.clip();
  INV.TO_ACTION = t.TO_ACTION.clip();
  INV.REFERENCE = t.REFERENCE.clip();
  INV.WEIGHT = t.WEIGHT.value();
  INV.CUBIC = t.CUBIC.value();
  INV.ITEMS = t.ITEMS;
  INV.COMMENT = t.COMMENT.clip();
  INV.DRIVER_INSTR = t.DRIVER_INSTR.view();
  INV.JOB_SOURCE = "Local";
}

// The template's legs in their order, as job legs at positions 5, 10, 15, ... False when
// a leg could not be written, or the legs could not be read because the connection was
// lost (the job's work has failed with it, and that is what the clerk is told).
bool addLegs(const dict::PJOB_Record& t) {
  std::vector<dict::PJOB_FOJ_Record> legs;
  using TemplateLeg = dict::PJOB_FOJ_Record;
  table::Rows<TemplateLeg> templateLegs;
  templateLegs.where(table::eq(&TemplateLeg::REC_NO, t.REC_NO)).orderBy(&TemplateLeg::POSITION);
  for (TemplateLeg leg; templateLegs.next(leg);) legs.push_back(leg);
  if (templateLegs.failed() && db::connectionLost(db::Connection::forThread().lastError())) return false;
  if (templateLegs.failed() && legs.empty()) {
    ui::message(
        "SQL error retrieving extra job legs on permanent job record number " + std::to_string(t.REC_NO),
        "Error");
    return true;  // the job is booked without legs
  }
  int count = 0;
  for (const auto& leg : legs) {
    INV_FOJ = {};
    ++count;
    INV_FOJ.JOB_NO = INV.JOB_NO;
    INV_FOJ.POSITION = static_cast<std::uint8_t>(5 * count);
    INV_FOJ.SERVICE = leg.SERVICE.clip();
    INV_FOJ.TO_LOC = leg.TO_LOC.clip();
    INV_FOJ.TO_DET1 = leg.TO_DET1.clip();
    INV_FOJ.TO_DET2 = leg.TO_DET2.clip();
    INV_FOJ.TO_DET3 = leg.TO_DET3.clip();
    INV_FOJ.TO_DET4 = leg.TO_DET4.clip();
    INV_FOJ.TO_ACTION = leg.TO_ACTION.clip();
    INV_FOJ.WEIGHT = leg.WEIGHT.value();
    INV_FOJ.CUBIC = leg.CUBIC.value();
    INV_FOJ.ITEMS = leg.ITEMS;
    // Positions are one byte: past 51 legs they would wrap onto earlier ones.
    if (5 * count > 255 || ACCESS_INV_FOJ.add() != 0) return false;
  }
  return true;
}

bool addMark(const dict::PJOB_Record& t) {
  INV_MISC = {};
  INV_MISC.ID = 0;
  INV_MISC.JOB_NO = INV.JOB_NO;
  INV_MISC.RECORD_TYPE = kMarkType;
  INV_MISC.DATA1 = markOfTemplate(t.REC_NO);
  INV_MISC.DATA2 = markOfDate(INV.JOB_DATE);
  return ACCESS_INV_MISC.add() == 0;
}

// `why`, when given, follows on a line of its own.
void tellNotCreated(const dict::PJOB_Record& t, const std::string& why) {
  ui::message("Permanent Job number " + std::to_string(t.REC_NO) + " for " + t.CLIENT_CODE.clip() +
                  " not created. Book manually" + (why.empty() ? "" : "|" + why),
              "Error", Icon::Exclamation);
}

enum class Booked { Yes, NoNumber, Failed, Already };

// The templates booked for the date, as the run last read them under its lock.
struct BookedList {
  std::set<std::string> marks;
  std::optional<unsigned> readAt;  // the lock's taking-back count when read; none: not read
};

BookedList readBooked(Date jobDate, const db::DatabaseLock& lock) {
  const unsigned takenBack = lock.takenBack();
  auto marks = templatesBooked(jobDate);
  if (!marks) return {};
  return {std::move(*marks), takenBack};
}

// One job with its legs and mark, all or nothing. A pricing that is refused books
// nothing; `why` then says why. When the run's lock was taken back by a connection made
// again since the booked templates were read, another run may have come and gone in the
// gap: they are read again first (the work's connection holds the lock by then; losing
// it again would fail the work).
Booked bookJob(const dict::PJOB_Record& t, Date jobDate, const db::DatabaseLock& lock, BookedList& booked,
               std::string& why) {
  bool numbered = true;
  bool already = false;
  why.clear();
  const db::Outcome done = db::runWork([&](db::Work& work) {
    why.clear();
    if (booked.readAt != lock.takenBack()) {
      booked = readBooked(jobDate, lock);
      if (!work.step(booked.readAt.has_value())) return;
      if (booked.marks.count(markOfTemplate(t.REC_NO))) {
        already = true;
        work.refuse("Error", "booked already");
        return;
      }
    }
    // The run tells the clerk once which template was not booked, and why.
    const std::uint32_t jobNo = GetNextNumberTelling("INV", why);
    numbered = jobNo != 0;
    if (!numbered) {
      work.refuse("Error", "no job number");
      return;
    }
    fillJob(t, jobNo, jobDate);
    if (!work.step(addLegs(t))) return;
    if (!t.INV_CHG.value().isZero()) {
      INV.INV_CHG = t.INV_CHG.value();
      INV.QUOTED_JOB = "Y";
    }
    why = services::tryCalculateClientCharge(INV.INV_CHG.value().toDouble());
    if (!why.empty()) {
      work.refuse("Job Charge", why);
      return;
    }
    services::CALCULATEJOBCOST();
    INV.CHANNEL_NUM = booking::jobChannelOr(t.DEFAULT_CHANNEL_NUM);
    INV.BOOKED_BY = "PJOB";
    work.step(addMark(t) && ACCESS_INV.add() == 0);
  });
  if (done) return Booked::Yes;
  if (already) return Booked::Already;
  // A lost connection is told as one, not as the step it cut short.
  if (why.empty() && done.connectionLost()) why = done.message;
  // A failure says nothing of what another run did meanwhile: a connection lost part-way
  // lets another run take the lock and book the template. What is booked is read again,
  // and a template found booked is not told as missing (a clerk would book it twice).
  booked = readBooked(jobDate, lock);
  if (booked.marks.count(markOfTemplate(t.REC_NO))) return Booked::Already;
  return numbered ? Booked::Failed : Booked::NoNumber;
}

}  // namespace

int pjobWeekday(const std::string& name) {
  for (int d = 0; d < 6; ++d)
    if (clip(name) == kWeekdays[d]) return d + 1;
  return 0;
}

Date& pjobLastScheduled(dict::CONTROL_Record& control, int weekday) {
  switch (weekday) {
    case 1:
      return control.PJOB_MON;
    case 2:
      return control.PJOB_TUE;
    case 3:
      return control.PJOB_WED;
    case 4:
      return control.PJOB_THU;
    case 5:
      return control.PJOB_FRI;
    default:
      return control.PJOB_SAT;
  }
}

std::string pjobWeekParity(Date today) { return (today.value() / 7) % 2 == 1 ? "ODD" : "EVEN"; }

bool pjobRunsInWeek(const std::string& frequency, const std::string& parity) {
  if (frequency == "E") return parity == "EVEN";
  if (frequency == "O") return parity == "ODD";
  return true;
}

PjobOutcome schedulePermanentJobs(const PjobRun& run, const std::function<void(const std::string&)>& progress,
                                  int lockWaitSeconds) {
  PjobOutcome outcome;
  if (run.weekday < 1 || run.weekday > 6) return outcome;
  // Runs of one database take turns.
  db::DatabaseLock lock("vok.pjob.", lockWaitSeconds);
  if (!lock.held()) return outcome;
  outcome.ran = true;

  const std::string parity = pjobWeekParity(run.today);
  BookedList booked = readBooked(run.jobDate, lock);
  for (const auto& t : templatesOfDay(run.weekday)) {
    // The lock went with a lost connection, to another run: this one stops (its
    // statements fail from then on), leaving whole jobs only.
    if (lock.lost()) break;
    if (!pjobRunsInWeek(t.FREQUENCY.clip(), parity)) continue;
    if (t.TEMP_HALT_START <= run.jobDate && run.jobDate <= t.TEMP_HALT_STOP) continue;
    if (progress) progress((t.CLIENT_CODE.clip() + " " + t.FR_LOC.clip()).substr(0, 20));
    readClient(t);
    if (!run.branch.empty() && run.branch != CUSTFILE.BRANCH.clip()) continue;
    if (booked.marks.count(markOfTemplate(t.REC_NO))) {
      ++outcome.alreadyBooked;
      continue;
    }
    std::string why;
    const Booked result = bookJob(t, run.jobDate, lock, booked, why);
    if (lock.lost()) break;  // not this template's fault: the run is told below
    switch (result) {
      case Booked::Yes:
        ++outcome.created;
        break;
      case Booked::Already:
        ++outcome.alreadyBooked;
        break;
      case Booked::NoNumber:
      case Booked::Failed:
        tellNotCreated(t, why);
        ++outcome.notCreated;
        break;
    }
  }

  if (lock.lost()) {
    outcome.takenOver = true;
    ui::message(
        "The connection to the database server was lost, and permanent jobs are now being scheduled at "
        "another workstation. This run stopped: the jobs it booked stand, and running the date again books "
        "the rest.",
        "Warning", Icon::Exclamation);
    return outcome;
  }
  // The weekday's date is recorded whatever was booked or skipped.
  if (readCompanyRow()) {
    pjobLastScheduled(CONTROL, run.weekday) = run.jobDate;
    // A refused write has shown the database's message; the jobs booked stand.
    (void)ACCESS_CONTROL.update();
  }
  return outcome;
}

}  // namespace vok::despatch
