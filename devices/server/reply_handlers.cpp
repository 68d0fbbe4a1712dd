#include "devices/server/reply_handlers.h"

#include <algorithm>
#include <vector>

#include "devices/server/job_files.h"
#include "dictionary/reads/drivlog.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/reads/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/devices/time_offset.h"
#include "jobs/rules/device_has.h"
#include "jobs/rules/device_stamps.h"
#include "jobs/rules/job_events.h"
#include "jobs/rules/job_holders.h"
#include "jobs/rules/job_roads.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"
#include "platform/table/row_read.h"

namespace vok::devices {

namespace {

// A statement of the reply's work, kept prepared on the thread's connection.
bool put(db::Work& w, std::string_view sql, const std::vector<db::Param>& params,
         long long* affected = nullptr) {
  return w.execute(keptStatement(sql), params, affected);
}

// A typed change (table::updateWhere, table::deleteWhere) as a step of the reply's work,
// unless the work has stopped already.
template <class Change>
bool change(db::Work& w, Change&& run) {
  return w.ok() && w.step(run().done);
}

using Queue = dict::MDTXOUT_Record;

constexpr std::string_view kOutdatedWithdrawal = "His job message for it is newer (allocated to him again).";

// A read of the reply's work: column `column` of the first row, or nothing.
std::optional<std::string> first(db::Work& w, std::string_view sql, const std::vector<db::Param>& params,
                                 std::string_view column, bool& found) {
  db::Statement st;
  found = w.read(st, sql, params) && st.fetch();
  return found ? db::textOf(st, column) : std::nullopt;
}

Outcome outcomeOf(const db::Work& w) { return w.ok() ? Outcome::Done : Outcome::Failed; }

Outcome refuse(DeviceServer& server, const DeviceValues& v, std::string_view why) {
  return server.refuse("Reply " + v.msgType, why);
}

bool jobNumber(const DeviceValues& v, long long& job) {
  std::uint64_t n = 0;
  if (!digitsValue(v.jobId, 0xFFFFFFFFull, n) || n == 0) return false;
  job = static_cast<long long>(n);
  return true;
}

bool driverCode(std::string_view text, std::int16_t& code) {
  std::uint64_t n = 0;
  if (!digitsValue(text, 32767, n)) return false;
  code = static_cast<std::int16_t>(n);
  return true;
}

// A device's event date and time, only when they are real ones.
bool eventStamp(const DeviceValues& v, std::string& day, std::string& time) {
  const Date d = Date::fromSql(v.date);
  const Time t = Time::fromSql(v.time);
  if (d.empty() || t.empty() || v.date.size() != 10 || v.time.size() < 5 || v.time.size() > 8) return false;
  day = d.toSql();
  time = hms(t);
  return true;
}

// The same as a date and a time of whole seconds.
bool eventStamp(const DeviceValues& v, Date& day, Time& at) {
  std::string d, t;
  if (!eventStamp(v, d, t)) return false;
  day = Date::fromSql(d);
  at = Time::fromSql(t);
  return true;
}

// The job of a progress reply, read under the reply's lock into `stored`, and whether the
// job's rules let the sender report `action` on it: a job of its stage, and when the reply
// names its driver (UID), a driver who holds the job (job_holders.h). A reply that names no
// driver (a pick-up or delivery carries none) is the holders' only while no other device
// may have the job (jobrules::devicesThatMayAnswer: a driver taken off or handed over from
// whose withdrawal has not been confirmed may still answer about it). `driver` is the
// driver named, if any. Set when the reply is refused or its work failed.
std::optional<Outcome> refusedProgress(DeviceServer& server, db::Work& w, const DeviceValues& v,
                                       long long job, jobrules::Action action, dict::INV_Record& stored,
                                       std::optional<std::int16_t>& driver) {
  if (!clip(v.uid).empty()) {
    std::int16_t code = 0;
    if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
    driver = code;
  }
  const auto jobNo = static_cast<std::uint32_t>(job);
  const table::RowRead read = jobrules::lockJob(jobNo, stored);
  if (!w.step(!read.failed)) return Outcome::Failed;
  if (!read.found)
    return refuse(server, v,
                  jobrules::check(jobrules::Road::DeviceReply, action, jobrules::Stage::Cancelled).message);
  std::optional<bool> onJob;
  if (driver) {
    onJob = jobrules::holdsJob(jobrules::Road::DeviceReply, jobNo, *driver);
    if (!w.step(onJob.has_value())) return Outcome::Failed;
  } else {
    const auto holders = jobrules::holdersOf(jobrules::Road::DeviceReply, jobNo);
    const auto answering = jobrules::devicesThatMayAnswer(jobrules::Road::DeviceReply, jobNo);
    if (!w.step(holders.has_value() && answering.has_value())) return Outcome::Failed;
    for (const std::int16_t d : *answering)
      if (std::find(holders->begin(), holders->end(), d) == holders->end())
        return refuse(server, v,
                      "the reply names no driver, and the device of driver " + std::to_string(d) +
                          ", who no longer holds the job, may still have it");
  }
  if (const jobrules::Verdict verdict =
          jobrules::checkDevice(jobrules::Road::DeviceReply, action, stored, onJob);
      !verdict)
    return refuse(server, v, verdict.message);
  return std::nullopt;
}

// The status a progress reply shows on the job's rows: its own driver's rows, or, from a
// reply that names no driver, the rows of the drivers who hold the job. Another driver's
// rows (one handed over from, or a new driver whose device has not had the job yet) keep
// theirs, so their reports still count; so does a row not sent yet (the reply was written
// before it went: a report on it after it goes still counts).
void setJobRowsStatus(db::Work& w, long long job, std::string_view status, std::string_view text,
                      std::optional<std::int16_t> driver) {
  if (!w.ok()) return;
  std::vector<std::int16_t> drivers;
  if (driver) {
    drivers.push_back(*driver);
  } else {
    const auto holders = jobrules::holdersOf(jobrules::Road::DeviceReply, static_cast<std::uint32_t>(job));
    if (!w.step(holders.has_value())) return;
    drivers = *holders;
  }
  if (drivers.empty()) return;
  (void)change(w, [&] {
    return table::updateWhere<Queue>(
        {table::set(&Queue::MSG_STATUS, status), table::set(&Queue::MSG_STATUS_DESCR, text)},
        table::eq(&Queue::JOB_NO, job) && table::in(&Queue::DRIVER, drivers) &&
            table::eq(&Queue::MSG_SENT_FLAG, "Y"));
  });
}

// The acceptance time of msglane: now at the driver's branch.
Time acceptanceTime(DeviceServer& server, const DeviceValues& v) {
  const Time now = Time::now();
  std::int16_t code = 0;
  if (!server.isMsglane() || !driverCode(v.uid, code)) return now;
  // Not a step of the work: without the branch's offset the time is the server's.
  db::Statement st;
  if (!st.run("SELECT t.OFFSET FROM drivfile d JOIN timezone t ON t.BRANCH = TRIM(d.BRANCH) "
              "WHERE d.DRIVER_CODE = ? AND d.END_DATE IS NULL",
              {static_cast<int>(code)}) ||
      !st.fetch())
    return now;
  const std::int32_t moved =
      MyTools.OffsetCurrentTime(static_cast<std::int32_t>(db::integerOf(st, "OFFSET").value_or(0)));
  return moved > 0 ? Time(moved) : now;
}

Outcome accepted(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  long long job = 0;
  if (!jobNumber(v, job)) return refuse(server, v, "the job id is not a job number");
  dict::INV_Record stored;
  std::optional<std::int16_t> driver;
  if (const auto no = refusedProgress(server, w, v, job, jobrules::Action::Accept, stored, driver))
    return *no;
  setJobRowsStatus(w, job, "A", "Waiting for Pickup", driver);
  const Time at = Time::fromSql(hms(acceptanceTime(server, v)));
  (void)jobrules::stampAccepted(w, static_cast<std::uint32_t>(job), Date::today(), at);
  return outcomeOf(w);
}

bool validStop(int atPos) { return atPos >= 1 && atPos <= 255; }

Outcome pickedUp(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  long long job = 0;
  Date day;
  Time at;
  if (!jobNumber(v, job)) return refuse(server, v, "the job id is not a job number");
  if (!eventStamp(v, day, at)) return refuse(server, v, "the date or time is not valid");
  if (!validStop(v.atPos)) return refuse(server, v, "the stop position is not valid");
  dict::INV_Record stored;
  std::optional<std::int16_t> driver;
  if (const auto no = refusedProgress(server, w, v, job, jobrules::Action::PickUp, stored, driver))
    return *no;
  setJobRowsStatus(w, job, "A", "Waiting for Delivery", driver);
  if (!jobrules::stampPickUpAtStop(w, static_cast<std::uint32_t>(job), v.atPos, day, at))
    return Outcome::Failed;
  if (!checkJobCompletion(server, static_cast<std::uint32_t>(job)).ok) return Outcome::Failed;
  return Outcome::Done;
}

Outcome delivered(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  long long job = 0;
  Date day;
  Time at;
  if (!jobNumber(v, job)) return refuse(server, v, "the job id is not a job number");
  if (!eventStamp(v, day, at)) return refuse(server, v, "the date or time is not valid");
  if (!validStop(v.atPos)) return refuse(server, v, "the stop position is not valid");
  dict::INV_Record stored;
  std::optional<std::int16_t> driver;
  if (const auto no = refusedProgress(server, w, v, job, jobrules::Action::Deliver, stored, driver))
    return *no;
  const auto jobNo = static_cast<std::uint32_t>(job);
  jobrules::StopDelivery stop;
  stop.position = v.atPos;
  stop.day = day;
  stop.at = at;
  stop.pod = std::string(utf8Cut(v.pod, 20));
  stop.goodsCond = std::string(utf8Cut(v.recvInfo, 60));
  // The job is delivered once, by the first delivery after which no leg is open; its one
  // 'DELIVERY' event goes with it.
  bool stamped = false;
  if (!jobrules::stampDeviceDelivery(w, jobNo, stop, stamped)) return Outcome::Failed;
  if (stamped && server.isMsglane() && !w.step(jobrules::writeJobEvent(jobNo, jobrules::kDeliveryEvent)))
    return Outcome::Failed;
  // The job's delivery as it now stands, audited against the row as the reply found it;
  // read with the job's lock, as committed now (a leg's delivery may not have written the
  // job's row, which a plain read would give as the chunk first read it).
  dict::INV_Record now;
  const table::RowRead reread = dict::readRow(now, jobNo, table::ReadLock::ForUpdate);
  if (!w.step(!reread.failed) ||
      !w.step(!reread.found || jobrules::auditDelivery(stored, now, jobrules::deviceChanger(driver))))
    return Outcome::Failed;
  if (!checkJobCompletion(server, jobNo).ok) return Outcome::Failed;
  return Outcome::Done;
}

Outcome driverMessage(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  const std::string text = clip(v.content);
  if (text.empty()) return Outcome::Done;
  std::int16_t code = 0;
  if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
  long long job = 0;
  if (!clip(v.jobId).empty() && !jobNumber(v, job))
    return refuse(server, v, "the job id is not a job number");
  std::string day, time;
  if (!eventStamp(v, day, time)) {
    day = Date::today().toSql();
    time = hms(Time::now());
  }
  if (!put(w,
           "INSERT INTO drivmsghist (DRIVER_CODE, MSG_DATE, MSG_TIME, JOB_NO, CREATED_BY, MSG_TEXT) VALUES "
           "(?, ?, ?, ?, '', ?)",
           {static_cast<int>(code), day, time, job, std::string(utf8Cut(text, 250))}))
    return Outcome::Failed;
  (void)change(w, [&] {
    using Log = dict::DRIVLOG_Record;
    return table::updateWhere<Log>(
        {table::set(&Log::UNREAD_MSG, "Y")},
        table::eq(&Log::DRIVER_CODE, code) && table::eq(&Log::LOG_DATE, Date::today()));
  });
  return outcomeOf(w);
}

struct Driver {
  bool found = false;
  std::int16_t code = 0;
  std::string branch, mdtType, mdtId, mdtFlag;
};

Driver findDriver(db::Work& w, std::int16_t code, const std::string& mdtId) {
  Driver d;
  db::Statement st;
  const bool byDevice = !mdtId.empty();
  const std::string sql =
      std::string("SELECT DRIVER_CODE, BRANCH, MDT_TYPE, MDT_ID, MDT_FLAG FROM drivfile WHERE ") +
      (byDevice ? "MDT_ID = ?" : "DRIVER_CODE = ?") + " AND END_DATE IS NULL";
  if (!w.read(st, sql,
              byDevice ? std::vector<db::Param>{mdtId} : std::vector<db::Param>{static_cast<int>(code)}))
    return d;
  if (!st.fetch()) return d;
  d.found = true;
  d.code = static_cast<std::int16_t>(db::integerOf(st, "DRIVER_CODE").value_or(0));
  d.branch = clip(db::textOf(st, "BRANCH").value_or(""));
  d.mdtType = clip(db::textOf(st, "MDT_TYPE").value_or(""));
  d.mdtId = clip(db::textOf(st, "MDT_ID").value_or(""));
  d.mdtFlag = clip(db::textOf(st, "MDT_FLAG").value_or(""));
  return d;
}

bool addControlRow(db::Work& w, const Driver& d, std::string_view type, std::string_view time,
                   std::string_view data = {}, Date jobDate = {}) {
  return put(
      w,
      "INSERT INTO mdtxout (DRIVER, MDT_ID, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, MSG_SENT_FLAG, "
      "MSG_STATUS, "
      "MSG_STATUS_DESCR, SENT_BY, RETRY_COUNT, JOB_DATE, MSG_DATA) VALUES (?, ?, ?, '2008-01-01', ?, 'N', "
      "'', '', "
      "'SYSTEM', 0, ?, ?)",
      {static_cast<int>(d.code), d.mdtId, std::string(type), std::string(time),
       db::Param::textOrNull(jobDate.empty() ? std::string() : jobDate.toSql()), std::string(data)});
}

Outcome getMessages(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  std::int16_t code = 0;
  if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
  const Driver d = findDriver(w, code, {});
  if (!w.ok()) return Outcome::Failed;
  if (!d.found || d.mdtFlag != "Y") return Outcome::Done;
  struct Unseen {
    long long id;
    int driver;
    std::string by, text;
  };
  std::vector<Unseen> unseen;
  {
    db::Statement st;
    if (!w.read(st,
                "SELECT REC_ID, DRIVER_CODE, CREATED_BY, MSG_TEXT FROM drivfyimsg WHERE DRIVER_CODE = ? AND "
                "DATE_SEEN IS NULL ORDER BY REC_ID",
                {static_cast<int>(code)}))
      return Outcome::Failed;
    while (st.fetch())
      unseen.push_back({db::integerOf(st, "REC_ID").value_or(0),
                        static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0)),
                        clip(db::textOf(st, "CREATED_BY").value_or("")),
                        clip(db::textOf(st, "MSG_TEXT").value_or(""))});
  }
  const std::string today = Date::today().toSql(), now = hms(Time::now());
  const std::string sql =
      "INSERT INTO mdtxout (XREF_NO, MSG_SENT_FLAG, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, DRIVER, "
      "MDT_ID, "
      "SENT_BY, MSG_DATA, MSG_STATUS, MSG_STATUS_DESCR, RETRY_COUNT, JOB_NO) VALUES (?, 'N', 'FYIMSG', ?, ?, "
      "?, ?, ?, "
      "?, '', '', 0, 0)";
  int added = 0;
  for (const auto& u : unseen) {
    if (u.text.empty()) continue;
    if (!put(w, sql, {u.id, today, now, u.driver, d.mdtId, u.by, u.text})) return Outcome::Failed;
    ++added;
  }
  if (added == 0 &&
      !put(w, sql, {0, today, now, static_cast<int>(d.code), d.mdtId, "SYSTEM", "*** NO MESSAGES ***"}))
    return Outcome::Failed;
  return Outcome::Done;
}

Outcome messageRead(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  std::uint64_t id = 0;
  if (!digitsValue(v.msgId, 0xFFFFFFFFull, id)) return refuse(server, v, "the message id is not a number");
  if (server.variant() != Variant::Quillo) {
    dict::MDTXOUT_Record sent;
    const table::RowRead read = dict::readRow(sent, static_cast<std::uint32_t>(id));
    if (!w.step(!read.failed)) return Outcome::Failed;
    if (read.found && sent.MSG_TYPE.clip() == "FYIMSG")
      (void)put(w, "UPDATE drivfyimsg SET DATE_SEEN = ?, TIME_SEEN = ? WHERE REC_ID = ?",
                {Date::today().toSql(), hms(Time::now()), static_cast<long long>(sent.XREF_NO)});
  }
  (void)change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, id)); });
  return outcomeOf(w);
}

Outcome deviceVersion(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  std::int16_t code = 0;
  if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
  const std::string today = Date::today().toSql();
  if (server.isMsglane()) {
    (void)put(w, "UPDATE drivlog SET PDA_SOFTWARE_VERSION = ? WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
              {v.version, static_cast<int>(code), today});
    return outcomeOf(w);
  }
  bool found = false;
  const auto notes = first(w, "SELECT NOTES FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
                           {static_cast<int>(code), today}, "NOTES", found);
  if (!w.ok() || !found) return outcomeOf(w);
  const std::string old = notes.value_or("");
  if (old.rfind("PDA Ver", 0) == 0) return Outcome::Done;
  const std::string next(utf8Cut("PDA Ver: " + v.version + "\r\n" + old, 254));
  (void)put(w, "UPDATE drivlog SET NOTES = ? WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
            {next, static_cast<int>(code), today});
  return outcomeOf(w);
}

Outcome timeRequest(DeviceServer& server, db::Work& w, const DeviceValues& v) {
  std::int16_t code = 0;
  if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
  const Driver d = findDriver(w, code, {});
  if (!w.ok()) return Outcome::Failed;
  if (!d.found || d.mdtType.empty()) return Outcome::Done;
  const table::RowRead logged = table::rowExists(ACCESS_DRIVLOG, dict::DRIVLOG_Record::DRIVER_KEY,
                                                 {static_cast<int>(code), Date::today().toSql()});
  if (!w.step(!logged.failed)) return Outcome::Failed;
  if (!logged.found) return Outcome::Done;
  (void)addControlRow(w, d, "SYSTEM", "00:00:02");
  return outcomeOf(w);
}

}  // namespace

Outcome deviceLogOn(DeviceServer& server, db::Work& w, std::int16_t driverCode, const std::string& mdtId) {
  const Driver d = findDriver(w, driverCode, mdtId);
  if (!w.ok()) return Outcome::Failed;
  if (!d.found) return Outcome::Done;
  const std::string today = Date::today().toSql(), now = hms(Time::now());
  bool found = false;
  const auto mdtLogOn = first(w, "SELECT MDT_LOG_ON FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
                              {static_cast<int>(d.code), today}, "MDT_LOG_ON", found);
  if (!w.ok()) return Outcome::Failed;
  if (!found) {
    if (!put(w,
             server.isMsglane() ? "INSERT INTO drivlog (DRIVER_CODE, BRANCH, LOG_DATE, MDT_LOG_ON, LOG_ON) "
                                  "VALUES (?, ?, ?, ?, ?)"
                                : "INSERT INTO drivlog (DRIVER_CODE, BRANCH, LOG_DATE, MDT_LOG_ON, LOG_ON) "
                                  "VALUES (?, '', ?, ?, ?)",
             server.isMsglane() ? std::vector<db::Param>{static_cast<int>(d.code), d.branch, today, now, now}
                                : std::vector<db::Param>{static_cast<int>(d.code), today, now, now}))
      return Outcome::Failed;
  } else if (!mdtLogOn) {
    if (!put(w,
             server.isMsglane()
                 ? "UPDATE drivlog SET MDT_LOG_ON = ?, MDT_LOG_OFF = NULL WHERE DRIVER_CODE = ? AND "
                   "LOG_DATE = ?"
                 : "UPDATE drivlog SET MDT_LOG_ON = ? WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
             {now, static_cast<int>(d.code), today}))
      return Outcome::Failed;
  } else if (server.isMsglane()) {
    using Log = dict::DRIVLOG_Record;
    if (!change(w, [&] {
          return table::updateWhere<Log>(
              {table::set(&Log::MDT_LOG_OFF, Time())},  // NULL
              table::eq(&Log::DRIVER_CODE, d.code) && table::eq(&Log::LOG_DATE, Date::fromSql(today)));
        }))
      return Outcome::Failed;
  }
  if (d.mdtType.empty()) return Outcome::Done;
  const Date clearUpTo = Date::today() - 22;
  if (server.isMsglane()) {
    (void)addControlRow(w, d, "SYSTEM", "00:00:01");
    (void)addControlRow(w, d, "CLEARMDT", "00:00:02", "CompletedJobs", clearUpTo);
    (void)addControlRow(w, d, "LOGON", "00:00:03", "OK");
  } else {
    (void)addControlRow(w, d, "LOGON", "00:00:01", "OK");
    (void)addControlRow(w, d, "SYSTEM", "00:00:02");
    (void)addControlRow(w, d, "CLEARMDT", "00:00:03", "CompletedJobs", clearUpTo);
  }
  return outcomeOf(w);
}

Outcome deviceLogOff(DeviceServer&, db::Work& w, std::int16_t driverCode, const std::string& mdtId) {
  const Driver d = findDriver(w, driverCode, mdtId);
  if (!w.ok()) return Outcome::Failed;
  if (!d.found) return Outcome::Done;
  (void)put(w, "UPDATE drivlog SET MDT_LOG_OFF = ? WHERE DRIVER_CODE = ? AND LOG_DATE = ?",
            {hms(Time::now()), static_cast<int>(d.code), Date::today().toSql()});
  return outcomeOf(w);
}

namespace {

// A device confirmed a job row of `driver`: when he no longer holds the job (taken off,
// handed over from, given back) and is owed a withdrawal (jobrules::owesWithdrawal: none of
// his is queued already), his device has a job nobody will withdraw, and is sent one.
bool withdrawConfirmedJobNotHeld(db::Work& w, std::uint32_t jobNo, std::int16_t driver) {
  dict::INV_Record stored;
  const jobrules::Holding holding = jobrules::holdingOf(w, jobNo, driver, stored);
  if (holding == jobrules::Holding::Failed) return false;
  if (holding != jobrules::Holding::NotHis) return true;
  const std::optional<bool> owed = jobrules::owesWithdrawal(jobrules::Road::DeviceReply, jobNo, driver);
  if (!w.step(owed.has_value())) return false;
  return !*owed || w.step(jobs::queueServerWithdrawal(driver, jobNo) != jobs::DeviceRow::Failed);
}

// A withdrawal reported unreachable: sent again, unless a newer job message of its driver
// for the job outdates it (allocated to him again since), when it is closed: sent after
// that job it would take the job off a device whose driver holds it.
bool withdrawalOutdated(db::Work& w, std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver,
                        bool& outdated) {
  outdated = false;
  dict::INV_Record stored;
  const table::RowRead job = jobrules::lockJob(jobNo, stored);
  if (!w.step(!job.failed)) return false;
  const std::optional<bool> newer =
      jobrules::deviceRowOutdated(jobrules::Road::DeviceReply, recId, jobNo, driver, false);
  if (!w.step(newer.has_value())) return false;
  outdated = *newer;
  return true;
}

}  // namespace

Outcome deliveryReport(DeviceServer& server, db::Work& w, std::uint32_t recId, const std::string& word) {
  dict::MDTXOUT_Record row;
  // Held, so its status and retries are as committed now (what the job's rules read next is
  // read under locks too).
  const table::RowRead read = dict::readRow(row, recId, table::ReadLock::ForUpdate);
  if (!w.step(!read.failed)) return Outcome::Failed;
  if (!read.found) return Outcome::Done;  // a report on a row that is gone changes nothing
  // Nor does a report on a row not sent yet (a report repeated after the row was put back
  // unsent, or one that names the wrong row): the row goes and is reported on again.
  if (row.MSG_SENT_FLAG != "Y" && row.MSG_STATUS.clip().empty()) return Outcome::Done;
  const std::string status = row.MSG_STATUS.clip();
  const std::string type = row.MSG_TYPE.clip();
  const long long retries = row.RETRY_COUNT;
  const long long driver = row.DRIVER;
  const long long job = row.JOB_NO;
  const long long rec = recId;
  const bool tarn = server.isTarn();
  // The row marked as arrived ('A') with the text the office sees.
  auto arrived = [&](std::string_view text) {
    return change(w, [&] {
      return table::updateWhere<Queue>(
          {table::set(&Queue::MSG_STATUS, "A"), table::set(&Queue::MSG_STATUS_DESCR, text)},
          table::eq(&Queue::REC_ID, recId));
    });
  };
  if (word == "INSERVER") {
    (void)arrived(tarn ? "In Tracker" : "In Server");
  } else if (word == "INPDA") {
    if (type == "JOB" || type == "MESSAGE" || (tarn && type == "FYIMSG")) {
      if (arrived("In PDA") && type == "JOB" && row.JOB_NO != 0)
        (void)withdrawConfirmedJobNotHeld(w, row.JOB_NO, row.DRIVER);
    } else if (type == "UNALLOCATE" && !tarn && row.JOB_NO != 0)
      // The withdrawal and what it withdrew: its driver's rows of the job queued before it.
      // Another driver's rows, and this driver's newer ones (allocated again), stay.
      (void)change(w, [&] {
        return table::deleteWhere(table::eq(&Queue::JOB_NO, row.JOB_NO) &&
                                  table::eq(&Queue::DRIVER, row.DRIVER) && table::le(&Queue::REC_ID, recId));
      });
    else
      (void)change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, recId)); });
  } else if (word == "UNREACHABLE") {
    if (!(status.empty() || status == "X")) return Outcome::Done;
    if (type == "JOB" && retries > server.retryLimit) {
      if (giveJobBackUnreachable(server, w, recId, static_cast<std::uint32_t>(job),
                                 static_cast<std::int16_t>(driver)) == GiveBack::Failed)
        return Outcome::Failed;
    } else if (type == "JOB") {
      (void)put(w, "UPDATE mdtxout SET RETRY_COUNT = LEAST(RETRY_COUNT + 1, 255) WHERE REC_ID = ?", {rec});
    } else {
      bool outdated = false;
      if (type == "UNALLOCATE" && row.JOB_NO != 0 &&
          !withdrawalOutdated(w, recId, row.JOB_NO, row.DRIVER, outdated))
        return Outcome::Failed;
      // The withdrawal did not reach his device: it may still have the job, for his next
      // withdrawal should this one be closed.
      if (type == "UNALLOCATE" && row.JOB_NO != 0 &&
          !w.step(jobrules::withdrawalCameBack(row.JOB_NO, row.DRIVER).done))
        return Outcome::Failed;
      if (outdated) {
        server.logLine("Withdrawal of job " + std::to_string(row.JOB_NO) + " from driver " +
                       std::to_string(driver) + " not sent again: " + std::string(kOutdatedWithdrawal) +
                       " Its queue row is closed.");
        (void)change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, recId)); });
      } else {
        (void)change(w, [&] {
          return table::updateWhere<Queue>(
              {table::set(&Queue::MSG_STATUS, ""), table::set(&Queue::MSG_SENT_FLAG, "N"),
               table::set(&Queue::MSG_STATUS_DESCR, "Reset Msg to NEW"), table::set(&Queue::RETRY_COUNT, 0)},
              table::eq(&Queue::REC_ID, recId));
        });
      }
    }
  } else if (server.isMsglane()) {
    (void)arrived(utf8Cut(upper(word), 20));
  }
  return outcomeOf(w);
}

namespace {

// Why the job row `recId` is not the driver's current message for the job: the job is not
// his (taken off or handed over from), or a newer row of his outdates it. Empty: it is his
// current one. The job is held (lockJob) from here to the end of the caller's work.
enum class RowStanding : std::uint8_t { Current, NotHis, Outdated, NoJob, Failed };
RowStanding standingOfJobRow(db::Work& w, std::uint32_t recId, std::uint32_t jobNo, std::int16_t driver) {
  dict::INV_Record stored;
  switch (jobrules::holdingOf(w, jobNo, driver, stored)) {
    case jobrules::Holding::Failed:
      return RowStanding::Failed;
    case jobrules::Holding::NoJob:
      return RowStanding::NoJob;
    case jobrules::Holding::NotHis:
      return RowStanding::NotHis;
    case jobrules::Holding::Holds:
      break;
  }
  const std::optional<bool> outdated =
      jobrules::deviceRowOutdated(jobrules::Road::DeviceReply, recId, jobNo, driver, true);
  if (!w.step(outdated.has_value())) return RowStanding::Failed;
  return *outdated ? RowStanding::Outdated : RowStanding::Current;
}

constexpr std::string_view kOutdatedRow =
    "His message is older than his latest withdrawal from the job or job message for it.";

}  // namespace

GiveBack giveJobBackUnreachable(DeviceServer& server, db::Work& w, std::uint32_t recId, std::uint32_t jobNo,
                                std::int16_t driver) {
  if (!change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, recId)); }))
    return GiveBack::Failed;
  const std::string job = "Job " + std::to_string(jobNo);
  const std::string who = "driver " + std::to_string(driver);
  // An outdated row gives nothing back: the job is the driver's again by a later move of
  // the desk, and his current message is still to come.
  const RowStanding standing = standingOfJobRow(w, recId, jobNo, driver);
  if (standing == RowStanding::Failed) return GiveBack::Failed;
  if (standing == RowStanding::Outdated) {
    server.logLine(job + " not given back although " + who + " is unreachable: " + std::string(kOutdatedRow) +
                   " Its queue row is closed.");
    return GiveBack::Kept;
  }
  std::string_view why;
  const GiveBack done = jobrules::giveBackUnreachable(w, jobNo, driver, why);
  if (done == GiveBack::GivenBack)
    server.logLine(job + " given back: " + who + " unreachable");
  else if (done == GiveBack::LineRemoved)
    server.logLine(job + " kept by its other drivers: " + who +
                   " unreachable, his line removed and the revenue split again");
  else if (done == GiveBack::Kept)
    server.warn(job + " not given back although " + who + " is unreachable: " + std::string(why) +
                " Its driver lines and stamps are kept.");
  // His device may have had the job after all (a confirmation still on its way): it is
  // withdrawn, so that it never keeps a job he no longer holds.
  if (done == GiveBack::GivenBack || done == GiveBack::LineRemoved) {
    const std::optional<bool> owed = jobrules::owesWithdrawal(jobrules::Road::DeviceReply, jobNo, driver);
    if (!w.step(owed.has_value())) return GiveBack::Failed;
    if (*owed && !w.step(jobs::queueServerWithdrawal(driver, jobNo) != jobs::DeviceRow::Failed))
      return GiveBack::Failed;
  }
  return done;
}

RetriedJobRow closeWithdrawalOutdated(DeviceServer& server, db::Work& w, std::uint32_t recId,
                                      std::uint32_t jobNo, std::int16_t driver) {
  bool outdated = false;
  if (jobNo == 0) return RetriedJobRow::Stands;
  if (!withdrawalOutdated(w, recId, jobNo, driver, outdated)) return RetriedJobRow::Failed;
  if (!outdated) return RetriedJobRow::Stands;
  if (!change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, recId)); }))
    return RetriedJobRow::Failed;
  server.logLine("Withdrawal of job " + std::to_string(jobNo) + " from driver " + std::to_string(driver) +
                 " not sent again: " + std::string(kOutdatedWithdrawal) + " Its queue row is closed.");
  return RetriedJobRow::Closed;
}

RetriedJobRow closeJobRowNotHeld(DeviceServer& server, db::Work& w, std::uint32_t recId, std::uint32_t jobNo,
                                 std::int16_t driver) {
  const RowStanding standing = standingOfJobRow(w, recId, jobNo, driver);
  if (standing == RowStanding::Failed) return RetriedJobRow::Failed;
  if (standing != RowStanding::NotHis && standing != RowStanding::Outdated) return RetriedJobRow::Stands;
  if (!change(w, [&] { return table::deleteWhere(table::eq(&Queue::REC_ID, recId)); }))
    return RetriedJobRow::Failed;
  const std::string_view why =
      standing == RowStanding::NotHis ? jobrules::messageOf(jobrules::Reason::NotThisDriver) : kOutdatedRow;
  server.logLine("Job " + std::to_string(jobNo) + " not sent again to driver " + std::to_string(driver) +
                 ": " + std::string(why) + " Its queue row is closed.");
  return RetriedJobRow::Closed;
}

Outcome dispatchMessage(DeviceServer& server, db::Work& w, const DeviceValues& v, std::uint32_t refId) {
  const std::string& t = v.msgType;
  const Variant variant = server.variant();
  if (t == "LOGON" || t == "LOGOFF") {
    std::int16_t code = 0;
    if (!driverCode(v.uid, code)) return refuse(server, v, "the driver id is not a driver number");
    return t == "LOGON" ? deviceLogOn(server, w, code, {}) : deviceLogOff(server, w, code, {});
  }
  if (t == "A") return accepted(server, w, v);
  if (t == "P") return pickedUp(server, w, v);
  if (t == "D") return delivered(server, w, v);
  if (t == "M") return driverMessage(server, w, v);
  if (t == "SYSINFO") return deviceVersion(server, w, v);
  if (t == "MSGREAD") return messageRead(server, w, v);
  if (t == "BINARY") return saveBinaryFile(server, w, v);
  if (t == "TIMESYNC") return timeRequest(server, w, v);
  if (t == "MSGSTATUS" && variant != Variant::Tarn) {
    if (refId == 0) return refuse(server, v, "the report names no queue row");
    return deliveryReport(server, w, refId, v.status);
  }
  if (t == "GETMSG" && variant != Variant::Quillo) return getMessages(server, w, v);
  return Outcome::Done;  // no handler: logged and removed
}

void reportWorkFailure(DeviceServer& server, const db::Work& work) {
  const db::Outcome& failure = work.failure();
  if (failure.error.failed())
    server.sqlFailed(jobs::statementText(failure.statement, failure.params), failure.error.describe());
}

}  // namespace vok::devices
