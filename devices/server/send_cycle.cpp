#include "devices/server/send_cycle.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "devices/server/device_server.h"
#include "devices/server/job_files.h"
#include "dictionary/reads/mdtxout.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/rules/device_has.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"

namespace vok::devices {

namespace {

constexpr std::size_t kSendGatewayWidth = 5999;

// The order rows go in: by row id, the order the desk wrote them, whatever the writers'
// clocks and wherever a batch ends, so no driver's older row follows his newer one. The
// device's log-on rows (time, clearing and log-on answer, stamped on the fixed day
// 2008-01-01 and numbered in their own order) go before everything waiting.
constexpr std::string_view kSendingOrder = "MSG_DATE_CREATED <> '2008-01-01', REC_ID";

// Holds the waiting row `recId` in the MDTXOUT buffer; false when it is gone, sent
// meanwhile or held by another copy.
bool claimRow(long long recId) {
  return ACCESS_MDTXOUT.sendSql(
             "SELECT * FROM mdtxout WHERE REC_ID = ? AND MSG_SENT_FLAG = 'N' FOR UPDATE SKIP LOCKED",
             {recId}) == 0 &&
         ACCESS_MDTXOUT.nextRow() == 0;
}

bool run(DeviceServer& server, std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement& st = keptStatement(sql);
  if (st.execute(params)) return true;
  server.sqlFailed(jobs::statementText(sql, params), st.error().describe());
  return false;
}

// A typed change (table::updateWhere, table::deleteWhere) of the cycle; a failure is
// logged with the statement that failed.
bool change(DeviceServer& server, const table::Changed& done) {
  if (done) return true;
  server.sqlFailed(db::Connection::forThread().lastFailedStatement(), done.error.describe());
  return false;
}

using Queue = dict::MDTXOUT_Record;

// The waiting (unsent) rows of the type `type`.
table::Where<Queue> unsent(std::string_view type) {
  return table::eq(&Queue::MSG_SENT_FLAG, "N") && table::eq(&Queue::MSG_TYPE, type);
}

// The REC_ID of every row `rows` picks, in its order (none when the read failed).
std::vector<long long> idsOf(table::Rows<Queue>& rows) {
  std::vector<long long> out;
  Queue row;
  while (rows.next(row)) out.push_back(row.REC_ID);
  return out;
}

// Each waiting withdrawal, before the rows are sent, as the job rules resolve it
// (jobrules::resolveWithdrawal): outdated, it goes unsent; when his device may have the job
// it is sent, his older rows still to go never going; otherwise it goes unsent with his job
// rows that never went. Newest first: a newer withdrawal that goes with his newer job row
// leaves the older one standing, instead of the older one being closed as outdated by a
// job row that then goes too.
void resolveWithdrawals(DeviceServer& server) {
  table::Rows<Queue> withdrawals;
  withdrawals.where(unsent(jobs::kDeviceUnallocate))
      .orderBy(&Queue::REC_ID, table::Descending);  // holding-check: allowed (each asks the rule)
  for (long long recId : idsOf(withdrawals)) {
    db::Work work;
    if (!work.ok() || !claimRow(recId)) continue;
    const table::Changed gone =
        jobrules::resolveWithdrawal(static_cast<std::uint32_t>(recId), MDTXOUT.JOB_NO, MDTXOUT.DRIVER);
    if (change(server, gone) && !work.finish())
      server.sqlFailed("COMMIT of a withdrawal", work.failure().error.describe());
  }
  // A job row put back to go again (the job form's save re-queues the job's first one)
  // that a newer row of its driver outdates never goes: it is closed.
  table::Rows<Queue> jobRows;
  jobRows.where(unsent(jobs::kDeviceJob));
  for (long long recId : idsOf(jobRows)) {
    db::Work work;
    if (!work.ok() || !claimRow(recId)) continue;
    const std::optional<bool> outdated = jobrules::deviceRowOutdated(
        jobrules::Road::DeviceReply, static_cast<std::uint32_t>(recId), MDTXOUT.JOB_NO, MDTXOUT.DRIVER, true);
    if (!outdated || !*outdated) continue;
    if (change(server, table::deleteWhere(table::eq(&Queue::REC_ID, recId))) && !work.finish())
      server.sqlFailed("COMMIT of an outdated job row", work.failure().error.describe());
  }
}

bool loggedOnToday(DeviceServer& server, std::int16_t driver, std::string& version) {
  db::Statement st;
  const std::string sql =
      server.isMsglane()
          ? "SELECT PDA_SOFTWARE_VERSION FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ? AND "
            "MDT_LOG_ON IS NOT NULL"
          : "SELECT PDA_SOFTWARE_VERSION FROM drivlog WHERE DRIVER_CODE = ? AND LOG_DATE = ? AND "
            "MDT_LOG_ON IS NOT NULL AND MDT_LOG_ON <> '00:00:00'";
  if (!st.run(sql, {static_cast<int>(driver), Date::today().toSql()}) || !st.fetch()) return false;
  version = clip(db::textOf(st, "PDA_SOFTWARE_VERSION").value_or(""));
  return true;
}

// tarnCon's throttle: a device that got a message fewer than the delay's seconds ago waits.
bool throttled(const DeviceServer& server, const std::string& mdtId) {
  const auto it = server.sendList.find(mdtId);
  if (it == server.sendList.end() || it->second.day != Date::today()) return false;
  const Time now = Time::now();
  if (it->second.time.value() > now.value()) return false;
  return (now.value() - it->second.time.value()) / 100 < server.delayBetweenJobs;
}

// The write-back: the row is marked with the sender's status and the builder's text.
bool markRowSent(DeviceServer& server, const QueueRow& row, const BuiltMessage& built);

// The row marked as sent: a job row records that his device may have the job
// (jobrules::jobRowWent); a withdrawal takes with it his older rows of the job, which it
// withdraws, and what his device had of it (jobrules::withdrawalGoes).
bool markSent(DeviceServer& server, const QueueRow& row, const BuiltMessage& built) {
  if (!markRowSent(server, row, built)) return false;
  if (row.jobNo == 0) return true;
  if (row.type == jobs::kDeviceJob)
    return change(server, jobrules::jobRowWent(static_cast<std::uint32_t>(row.jobNo), row.driver));
  if (row.type != jobs::kDeviceUnallocate) return true;
  return change(server, jobrules::withdrawalGoes(static_cast<std::uint32_t>(row.recId),
                                                 static_cast<std::uint32_t>(row.jobNo), row.driver));
}

bool markRowSent(DeviceServer& server, const QueueRow& row, const BuiltMessage& built) {
  const std::string today = Date::today().toSql();
  const std::string now = hms(Time::now());
  if (built.deleteAfter) return change(server, table::deleteWhere(table::eq(&Queue::REC_ID, row.recId)));
  const bool fresh = row.status.empty() || row.status == "X" || row.status == "!";
  if (!fresh && row.type == jobs::kDeviceJob)
    return change(server, table::updateWhere<Queue>({table::set(&Queue::MSG_SENT_FLAG, "Y")},
                                                    table::eq(&Queue::REC_ID, row.recId)));
  const std::string status = server.isMsglane() ? "A" : "X";
  int retries = 0;
  if (server.isTarn()) {
    if (row.type == jobs::kDeviceJob)
      retries = row.status == "X" ? row.retryCount + 1 : 0;
    else
      retries = row.status == "X" ? 1 : 0;
  }
  return run(
      server,
      "UPDATE mdtxout SET MSG_SENT_FLAG = 'Y', MSG_STATUS = ?, MSG_STATUS_DESCR = ?, MSG_SENT_DATE = ?, "
      "MSG_SENT_TIME = ?, RETRY_COUNT = ? WHERE REC_ID = ?",
      {status, built.statusText, today, now, retries > 255 ? 255 : retries,
       static_cast<long long>(row.recId)});
}

// Never cut: a cut job message would lose its last legs on the device. The row waits,
// marked for the office ("Message too long"), until the job is made shorter; told once.
bool refuseTooLong(DeviceServer& server, const QueueRow& row, const BuiltMessage& built, bool& failed) {
  failed = false;
  if (row.status == "!") return false;
  server.warn("Queue row " + std::to_string(row.recId) + " (job " + std::to_string(row.jobNo) +
              "): message of " + std::to_string(utf8Length(built.text)) +
              " characters is longer than the gateway takes (" + std::to_string(kSendGatewayWidth) +
              "); not sent");
  failed =
      !change(server, table::updateWhere<Queue>({table::set(&Queue::MSG_STATUS, "!"),
                                                 table::set(&Queue::MSG_STATUS_DESCR, "Message too long")},
                                                table::eq(&Queue::REC_ID, row.recId)));
  return !failed;  // the mark is kept: commit
}

}  // namespace

QueueRow queueRowFromBuffer() {
  QueueRow r;
  r.recId = MDTXOUT.REC_ID;
  r.type = MDTXOUT.MSG_TYPE.clip();
  r.driver = MDTXOUT.DRIVER;
  r.jobNo = MDTXOUT.JOB_NO;
  r.jobDate = MDTXOUT.JOB_DATE;
  r.mdtId = MDTXOUT.MDT_ID.clip();
  r.sentBy = MDTXOUT.SENT_BY.clip();
  r.data = clip(MDTXOUT.MSG_DATA.view());
  r.status = MDTXOUT.MSG_STATUS.clip();
  r.retryCount = MDTXOUT.RETRY_COUNT;
  return r;
}

DriverInfo readDriverInfo(std::int16_t driver) {
  DriverInfo d;
  db::Statement st;
  if (st.run("SELECT BRANCH, MDT_TYPE, MDT_ID FROM drivfile WHERE DRIVER_CODE = ? AND END_DATE IS NULL",
             {static_cast<int>(driver)}) &&
      st.fetch()) {
    d.found = true;
    d.branch = clip(db::textOf(st, "BRANCH").value_or(""));
    d.mdtType = clip(db::textOf(st, "MDT_TYPE").value_or(""));
    d.mdtId = clip(db::textOf(st, "MDT_ID").value_or(""));
  }
  return d;
}

namespace {

// The marks of a claimed row as they stood before it was marked sent.
struct RowMarks {
  std::string status, statusText;
  Date sentDate;
  Time sentTime;
  int retries = 0;
};

// A message the link did not take after its row was marked sent and committed: the row
// waits unsent again, as it stood, for the next pass. A withdrawal that did not go leaves
// his device with what it had (jobrules::withdrawalCameBack).
void putBack(DeviceServer& server, const QueueRow& row, const RowMarks& was) {
  const long long recId = row.recId;
  db::Work work;
  if (!work.ok()) return;
  if (row.type == jobs::kDeviceUnallocate && row.jobNo != 0 &&
      !change(server, jobrules::withdrawalCameBack(static_cast<std::uint32_t>(row.jobNo), row.driver)))
    return;
  (void)change(server, table::updateWhere<Queue>({table::set(&Queue::MSG_SENT_FLAG, "N"),
                                                  table::set(&Queue::MSG_STATUS, was.status),
                                                  table::set(&Queue::MSG_STATUS_DESCR, was.statusText),
                                                  table::set(&Queue::MSG_SENT_DATE, was.sentDate),
                                                  table::set(&Queue::MSG_SENT_TIME, was.sentTime),
                                                  table::set(&Queue::RETRY_COUNT, was.retries)},
                                                 table::eq(&Queue::REC_ID, recId)));
  if (const db::Outcome o = work.finish(); !o)
    server.sqlFailed("COMMIT of a row put back", o.error.describe());
}

}  // namespace

bool sendClaimedRow(DeviceServer& server, db::Work& work, const QueueRow& row, const DriverInfo& driver,
                    bool& failed, std::function<void(const std::string&)> afterSent) {
  failed = false;
  const RowMarks was{MDTXOUT.MSG_STATUS.clip(), MDTXOUT.MSG_STATUS_DESCR.clip(), MDTXOUT.MSG_SENT_DATE,
                     MDTXOUT.MSG_SENT_TIME, MDTXOUT.RETRY_COUNT};
  std::string version;
  if (row.type == jobs::kDeviceVersionRequest) (void)loggedOnToday(server, row.driver, version);
  const BuiltMessage built = buildMessage(server.variant(), row, driver, version);
  if (built.text.empty()) return false;
  if (!server.isTarn() && utf8Length(built.text) > kSendGatewayWidth)
    return refuseTooLong(server, row, built, failed);
  if (server.deliversOutside) {
    // The link is no part of the transaction, and a message it took cannot be taken
    // back: the row is marked inside the work and the message sent once the work
    // committed (an undone work sends nothing). A send that fails then puts the row back
    // unsent; a stop between the commit and the send leaves it marked sent but never
    // confirmed, which the retry pass sends again.
    BuiltMessage mark = built;
    mark.deleteAfter = false;  // a row that goes once delivered goes after the send
    if (!markSent(server, row, mark)) {
      failed = true;
      return false;
    }
    work.afterCommit([&server, row, built, was, afterSent = std::move(afterSent)] {
      if (!server.deliver(row.recId, row.driver, built.text)) {
        putBack(server, row, was);
        return;
      }
      if (built.deleteAfter) {
        db::Work gone;
        if (gone.ok() && change(server, table::deleteWhere(table::eq(&Queue::REC_ID, row.recId))))
          (void)gone.finish();
      }
      if (server.isTarn()) server.sendList[row.mdtId] = {row.driver, Date::today(), Time::now()};
      if (afterSent) afterSent(built.text);
    });
    return true;
  }
  if (!server.deliver(row.recId, row.driver, built.text)) {
    failed = true;
    return false;
  }
  if (!markSent(server, row, built)) {
    failed = true;
    return false;
  }
  if (server.isTarn()) server.sendList[row.mdtId] = {row.driver, Date::today(), Time::now()};
  if (afterSent) afterSent(built.text);
  return true;
}

namespace {

// A waiting row as the pass first sees it, before it is claimed.
struct Candidate {
  long long recId = 0;
  std::int16_t driver = 0;
  long long jobNo = 0;
  std::string type;
  std::string mdtId;
};

// The job rows that wait behind a withdrawal of the same driver and job queued before
// them (allocated again after it) where the creation stamps put them first (a desktop
// whose clock runs behind): the device gets the withdrawal first, the job on a later tick.
// `waiting` is in sending order.
std::set<long long> behindTheirWithdrawal(const std::vector<Candidate>& waiting) {
  std::map<std::pair<int, long long>, long long> later;  // (driver, job): oldest withdrawal sent after
  std::set<long long> behind;
  for (auto c = waiting.rbegin(); c != waiting.rend(); ++c) {
    const auto key = std::make_pair(static_cast<int>(c->driver), c->jobNo);
    if (c->type == jobs::kDeviceUnallocate) {
      const auto [at, added] = later.emplace(key, c->recId);
      if (!added) at->second = std::min(at->second, c->recId);
    } else if (c->type == jobs::kDeviceJob) {
      const auto it = later.find(key);
      if (it != later.end() && it->second < c->recId) behind.insert(c->recId);
    }
  }
  return behind;
}

// The drivers whose device logged on today, with the version their device reported.
std::map<int, std::string> loggedOnDrivers(DeviceServer& server) {
  std::map<int, std::string> out;
  db::Statement st;
  const std::string sql =
      server.isMsglane() ? "SELECT DRIVER_CODE, PDA_SOFTWARE_VERSION FROM drivlog WHERE LOG_DATE = ? AND "
                           "MDT_LOG_ON IS NOT NULL"
                         : "SELECT DRIVER_CODE, PDA_SOFTWARE_VERSION FROM drivlog WHERE LOG_DATE = ? AND "
                           "MDT_LOG_ON IS NOT NULL AND MDT_LOG_ON <> '00:00:00'";
  if (!st.run(sql, {Date::today().toSql()})) {
    server.sqlFailed("SELECT * FROM drivlog WHERE LOG_DATE = " + Date::today().toSql(),
                     st.error().describe());
    return out;
  }
  while (st.fetch())
    out[static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0))] =
        clip(db::textOf(st, "PDA_SOFTWARE_VERSION").value_or(""));
  return out;
}

// A statement with `n` groups of `group` markers: "(?,?,?),(?,?,?)" or "?,?".
std::string markers(std::size_t n, std::string_view group) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    out += group;
  }
  return out;
}

// The table variants' chunk: every row built, their gateway rows written by one INSERT
// and their marks by one statement per kind of mark, inside the caller's transaction.
// False when the database refused (the caller undoes the chunk).
bool writeChunk(DeviceServer& server, const std::vector<QueueRow>& rows, std::map<int, DriverInfo>& drivers) {
  std::vector<db::Param> gateway;
  std::vector<long long> deleted, flagOnly;
  std::map<std::string, std::vector<long long>> marked;  // by status text
  std::vector<const QueueRow*> withdrawals;              // written withdrawals (markSent)
  std::vector<const QueueRow*> jobRows;                  // written job rows (markSent)
  for (const QueueRow& row : rows) {
    auto known = drivers.find(row.driver);
    if (known == drivers.end()) known = drivers.emplace(row.driver, readDriverInfo(row.driver)).first;
    std::string version;
    if (row.type == jobs::kDeviceVersionRequest) (void)loggedOnToday(server, row.driver, version);
    const BuiltMessage built = buildMessage(server.variant(), row, known->second, version);
    if (built.text.empty()) continue;
    if (utf8Length(built.text) > kSendGatewayWidth) {
      bool failed = false;
      (void)refuseTooLong(server, row, built, failed);
      if (failed) return false;
      continue;
    }
    server.logTraffic(server.isMsglane() ? "---Msg To PDA---" : "", built.text);
    gateway.emplace_back(static_cast<long long>(row.recId));
    gateway.emplace_back(static_cast<long long>(row.driver < 0 ? 0 : row.driver));
    gateway.emplace_back(built.text);
    const bool fresh = row.status.empty() || row.status == "X" || row.status == "!";
    if (built.deleteAfter)
      deleted.push_back(row.recId);
    else if (!fresh && row.type == jobs::kDeviceJob)
      flagOnly.push_back(row.recId);
    else
      marked[built.statusText].push_back(row.recId);
    if (row.type == jobs::kDeviceUnallocate && row.jobNo != 0) withdrawals.push_back(&row);
    if (row.type == jobs::kDeviceJob && row.jobNo != 0) jobRows.push_back(&row);
  }
  if (gateway.empty()) return true;
  const std::size_t n = gateway.size() / 3;
  if (!run(server, "INSERT INTO ws_message_out (REF_ID, DRIVER, MSG) VALUES " + markers(n, "(?,?,?)"),
           gateway))
    return false;
  auto ids = [](const std::vector<long long>& v) {
    std::vector<db::Param> p;
    for (long long id : v) p.emplace_back(id);
    return p;
  };
  if (!deleted.empty() &&
      !run(server, "DELETE FROM mdtxout WHERE REC_ID IN (" + markers(deleted.size(), "?") + ")",
           ids(deleted)))
    return false;
  if (!flagOnly.empty() &&
      !run(server,
           "UPDATE mdtxout SET MSG_SENT_FLAG = 'Y' WHERE REC_ID IN (" + markers(flagOnly.size(), "?") + ")",
           ids(flagOnly)))
    return false;
  const std::string today = Date::today().toSql(), now = hms(Time::now());
  const std::string status = server.isMsglane() ? "A" : "X";
  for (const auto& [text, list] : marked) {
    std::vector<db::Param> params{status, text, today, now};
    for (long long id : list) params.emplace_back(id);
    if (!run(server,
             "UPDATE mdtxout SET MSG_SENT_FLAG = 'Y', MSG_STATUS = ?, MSG_STATUS_DESCR = ?, MSG_SENT_DATE = "
             "?, "
             "MSG_SENT_TIME = ?, RETRY_COUNT = 0 WHERE REC_ID IN (" +
                 markers(list.size(), "?") + ")",
             params))
      return false;
  }
  for (const QueueRow* j : jobRows)
    if (!change(server, jobrules::jobRowWent(static_cast<std::uint32_t>(j->jobNo), j->driver))) return false;
  for (const QueueRow* w : withdrawals)
    if (!change(server, jobrules::withdrawalGoes(static_cast<std::uint32_t>(w->recId),
                                                 static_cast<std::uint32_t>(w->jobNo), w->driver)))
      return false;
  return true;
}

// Claims, builds, delivers and marks `chunk` in one transaction. When one row fails the
// chunk is undone and its rows are sent one transaction each, so one bad row never
// holds the others back and a row is marked only with its gateway row.
void sendChunk(DeviceServer& server, const std::vector<long long>& chunk,
               std::map<int, DriverInfo>& drivers) {
  if (chunk.empty()) return;
  db::Work work;
  if (!work.ok()) {
    server.sqlFailed("START TRANSACTION", work.failure().error.describe());
    return;
  }
  std::string sql = "SELECT * FROM mdtxout WHERE MSG_SENT_FLAG = 'N' AND REC_ID IN (";
  std::vector<db::Param> params;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    sql += i ? ",?" : "?";
    params.emplace_back(chunk[i]);
  }
  sql += ") ORDER BY " + std::string(kSendingOrder) + " FOR UPDATE SKIP LOCKED";
  std::vector<QueueRow> rows;
  if (ACCESS_MDTXOUT.sendSql(sql, params) != 0) {
    server.sqlFailed(sql, ACCESS_MDTXOUT.errorText());
    return;
  }
  while (ACCESS_MDTXOUT.nextRow() == 0) rows.push_back(queueRowFromBuffer());
  bool failed = false;
  server.holdLog();
  if (server.isTarn()) {
    for (const QueueRow& row : rows) {
      if (row.type != "FYIMSG" && throttled(server, row.mdtId)) continue;
      auto known = drivers.find(row.driver);
      if (known == drivers.end()) known = drivers.emplace(row.driver, readDriverInfo(row.driver)).first;
      (void)sendClaimedRow(server, work, row, known->second, failed);
      if (failed) break;
    }
  } else {
    failed = !writeChunk(server, rows, drivers);
  }
  server.flushLog();
  if (!failed) {
    if (const db::Outcome o = work.finish(); !o) server.sqlFailed("COMMIT of queue rows", o.error.describe());
    return;
  }
  (void)work.refuse("Error", "A row of the chunk failed.");
  (void)work.finish();  // undone: the rows go again one at a time
  if (chunk.size() > 1)
    for (long long one : chunk) sendChunk(server, {one}, drivers);
}

}  // namespace

void sendPendingMessages(DeviceServer& server) {
  resolveWithdrawals(server);
  std::vector<Candidate> waiting;
  {
    db::Statement st;
    const std::string sql =
        "SELECT REC_ID, DRIVER, JOB_NO, MSG_TYPE, MDT_ID FROM mdtxout WHERE MSG_SENT_FLAG = 'N' AND MSG_TYPE "
        "<> "
        "'JOBCHECK' "
        "AND NOT (MSG_TYPE = 'JOB' AND JOB_DATE IS NOT NULL AND JOB_DATE > ?) "
        "ORDER BY " +
        std::string(kSendingOrder) + " LIMIT " + std::to_string(server.sendBatch);
    if (!st.run(sql, {Date::today().toSql()})) {
      server.sqlFailed(sql, st.error().describe());
      return;
    }
    while (st.fetch())
      waiting.push_back({db::integerOf(st, "REC_ID").value_or(0),
                         static_cast<std::int16_t>(db::integerOf(st, "DRIVER").value_or(0)),
                         db::integerOf(st, "JOB_NO").value_or(0),
                         clip(db::textOf(st, "MSG_TYPE").value_or("")),
                         clip(db::textOf(st, "MDT_ID").value_or(""))});
  }
  if (waiting.empty()) return;
  const auto loggedOn = loggedOnDrivers(server);
  std::map<int, DriverInfo> drivers;
  // The socket variant sends as it goes: one row, one transaction, so a row the fleet
  // system received is never undone. The table variants write a chunk of rows at once.
  const std::size_t chunkSize = server.isTarn() ? 1 : std::max<std::size_t>(1, server.sendChunk);
  const std::set<long long> behind = behindTheirWithdrawal(waiting);
  std::vector<long long> chunk;
  for (const Candidate& c : waiting) {
    const bool fyiOnSocket = server.isTarn() && c.type == "FYIMSG";
    if (!fyiOnSocket && !loggedOn.count(c.driver)) continue;  // waits for the device's log-on
    if (behind.count(c.recId)) continue;
    chunk.push_back(c.recId);
    if (chunk.size() == chunkSize) {
      sendChunk(server, chunk, drivers);
      chunk.clear();
    }
  }
  sendChunk(server, chunk, drivers);
}

void purgeSentMessages(DeviceServer& server) {
  if (server.isMsglane()) {
    (void)run(
        server,
        "DELETE FROM mdtxout WHERE MSG_SENT_FLAG = 'Y' AND MSG_STATUS_DESCR = 'TERMINAL' AND MSG_TYPE = "
        "'UNALLOCATE'",
        {});
    (void)run(server,
              "DELETE FROM mdtxout WHERE MSG_SENT_FLAG = 'Y' AND MSG_STATUS_DESCR = 'TERMINAL' AND "
              "MSG_DATE_CREATED <= "
              "'2010-01-01'",
              {});
  }
  for (const bool check : {false, true}) {
    db::Statement st;
    std::vector<std::pair<long long, long long>> rows;
    if (!st.run(std::string("SELECT REC_ID, JOB_NO FROM mdtxout WHERE MSG_SENT_FLAG = 'Y' AND MSG_TYPE = ") +
                (check ? "'JOBCHECK'" : "'JOB'")))
      continue;
    while (st.fetch())
      rows.emplace_back(db::integerOf(st, "REC_ID").value_or(0), db::integerOf(st, "JOB_NO").value_or(0));
    for (const auto& [recId, job] : rows) {
      db::Work work;
      if (!work.ok()) return;
      const JobCompletion done = checkJobCompletion(server, static_cast<std::uint32_t>(job));
      if (!done.ok) continue;
      if (done.delivered && (!check || done.signaturesPresent)) {
        if (!change(server, table::deleteWhere(table::eq(&Queue::REC_ID, recId)))) continue;
        if (!check && server.isMsglane() &&
            !change(server, table::deleteWhere(table::eq(&Queue::JOB_NO, job) &&
                                               table::eq(&Queue::MSG_TYPE, "JOBCHECK"))))
          continue;
      }
      if (const db::Outcome o = work.finish(); !o)
        server.sqlFailed("COMMIT of the purge of job " + std::to_string(job), o.error.describe());
    }
  }
}

}  // namespace vok::devices
