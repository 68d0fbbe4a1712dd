#pragma once
// Generated sequences against the holding model of the device roads (docs/architecture.md,
// "Who holds a job"). Each sequence, drawn from a seed, mixes the despatch desk's moves
// (allocation, also by a desktop whose clock runs behind, taking off, the three hand-overs,
// the pre-allocation mark and run, a driver allocated again), the devices' events (log-on
// and log-off, each delivery report of each row, the confirmation of a withdrawal among
// them, unreachable reports up to and past the limit, acceptance, pick-up and delivery,
// late replies of a driver taken off) and the server's own steps (reading replies, the
// send step, tarnCon's retry pass after its delay, the purge), all through the functions
// the desk's windows and the servers call. The checker (holding_model.h) reads the tables
// after every step. A broken invariant prints the seed and the sequence as text; the
// sequences found that way are kept in kFound as fixed cases, run on every road.
//
// VOK_HOLDING_SEQUENCES (sequences per road), VOK_HOLDING_FIRST_SEED and VOK_HOLDING_STEPS
// run more by hand; VOK_HOLDING_REPLAY runs one printed sequence instead. One test file per
// road (holding_msglane_test.cpp, holding_quillo_test.cpp, holding_tarn_test.cpp).
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "devices/fleet/fleet_server.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"
#include "tests/service/fleet_settings.h"
#include "tests/service/holding_model.h"

namespace vok::test::holding {

using namespace vok::devices;

// ---- steps and their text ----

enum class Op {
  Allocate,
  AllocateBehind,  // by a desktop whose clock runs behind the others'
  TakeOff,
  HandAfter,
  HandBefore,
  HandMessage,
  Mark,
  Run,
  RunBehind,
  LogOn,
  LogOff,
  Report,
  PastLimit,  // unreachable reports on his latest job message until past the limit
  Accept,
  PickUp,
  Deliver,
  Read,
  Send,
  Delay,  // the delay between retries passes (tarnCon's retry pass), then a cycle
  Purge,
};
enum class Args { None, Driver, JobDriver, JobDrivers, DriverJob, Report };
struct OpText {
  Op op;
  const char* name;
  Args args;
};
constexpr OpText kOps[] = {
    {Op::Allocate, "allocate", Args::JobDriver},
    {Op::AllocateBehind, "allocate-behind", Args::JobDriver},
    {Op::TakeOff, "take-off", Args::JobDriver},
    {Op::HandAfter, "hand-after", Args::JobDrivers},
    {Op::HandBefore, "hand-before", Args::JobDrivers},
    {Op::HandMessage, "hand-message", Args::JobDrivers},
    {Op::Mark, "mark", Args::JobDriver},
    {Op::Run, "run", Args::Driver},
    {Op::RunBehind, "run-behind", Args::Driver},
    {Op::LogOn, "log-on", Args::Driver},
    {Op::LogOff, "log-off", Args::Driver},
    {Op::Report, "report", Args::Report},
    {Op::PastLimit, "past-limit", Args::DriverJob},
    {Op::Accept, "accept", Args::DriverJob},
    {Op::PickUp, "pick-up", Args::DriverJob},
    {Op::Deliver, "deliver", Args::DriverJob},
    {Op::Read, "read", Args::None},
    {Op::Send, "send", Args::None},
    {Op::Delay, "delay", Args::None},
    {Op::Purge, "purge", Args::None},
};
inline const OpText& textOf(Op op) {
  for (const OpText& t : kOps)
    if (t.op == op) return t;
  return kOps[0];
}

// The rows a report is about, and the report.
enum class RowKind { Job, Withdrawal, Message, Control };
constexpr const char* kRowKinds[] = {"job", "withdrawal", "message", "control"};
enum class Word { InServer, InPda, Unreachable };
constexpr const char* kWords[] = {"in-server", "in-pda", "unreachable"};

struct Step {
  Op op = Op::Read;
  int job = 0;  // 1 or 2
  int driver = 0;
  int other = 0;  // the new driver of a hand-over
  RowKind row = RowKind::Job;
  Word word = Word::InPda;
};

inline std::string stepText(const Step& s) {
  const OpText& t = textOf(s.op);
  std::string out = t.name;
  const std::string j = " J" + std::to_string(s.job), d = " D" + std::to_string(s.driver);
  switch (t.args) {
    case Args::None:
      break;
    case Args::Driver:
      out += d;
      break;
    case Args::JobDriver:
      out += j + d;
      break;
    case Args::JobDrivers:
      out += j + d + " D" + std::to_string(s.other);
      break;
    case Args::DriverJob:
      out += d + j;
      break;
    case Args::Report:
      out += d + j + " " + kRowKinds[static_cast<int>(s.row)] + " " + kWords[static_cast<int>(s.word)];
      break;
  }
  return out;
}

inline std::string sequenceText(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& s : steps) out += (out.empty() ? "" : "; ") + stepText(s);
  return out;
}

// A sequence as stepText writes it, steps separated by ';'. Nothing when a step is not
// understood.
inline std::optional<std::vector<Step>> parseSequence(const std::string& text) {
  std::vector<Step> steps;
  std::stringstream all(text);
  for (std::string one; std::getline(all, one, ';');) {
    std::stringstream words(one);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    const OpText* t = nullptr;
    for (const OpText& c : kOps)
      if (w[0] == c.name) t = &c;
    if (!t) return std::nullopt;
    Step s;
    s.op = t->op;
    auto number = [&](std::size_t at, char prefix, int& into) {
      if (at >= w.size() || w[at].size() < 2 || w[at][0] != prefix) return false;
      into = std::atoi(w[at].c_str() + 1);
      return true;
    };
    bool ok = true;
    switch (t->args) {
      case Args::None:
        break;
      case Args::Driver:
        ok = number(1, 'D', s.driver);
        break;
      case Args::JobDriver:
        ok = number(1, 'J', s.job) && number(2, 'D', s.driver);
        break;
      case Args::JobDrivers:
        ok = number(1, 'J', s.job) && number(2, 'D', s.driver) && number(3, 'D', s.other);
        break;
      case Args::DriverJob:
        ok = number(1, 'D', s.driver) && number(2, 'J', s.job);
        break;
      case Args::Report: {
        ok = number(1, 'D', s.driver) && number(2, 'J', s.job) && w.size() == 5;
        bool kind = false, word = false;
        for (int i = 0; ok && i < 4; ++i)
          if (w[3] == kRowKinds[i]) s.row = static_cast<RowKind>(i), kind = true;
        for (int i = 0; ok && i < 3; ++i)
          if (w[4] == kWords[i]) s.word = static_cast<Word>(i), word = true;
        ok = ok && kind && word;
        break;
      }
    }
    if (!ok) return std::nullopt;
    steps.push_back(s);
  }
  return steps;
}

inline int envNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The desk's work done on a desktop whose clock runs ten minutes behind: the process's
// local time zone moved back for its span, so the rows it writes carry that desktop's
// clock. (Sequences run single-threaded; the zone is put back at once.)
class ClockBehind {
 public:
  ClockBehind() {
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long west = 600 - local.tm_gmtoff;  // seconds behind UTC
    const long a = west < 0 ? -west : west;
    char zone[64];
    std::snprintf(zone, sizeof zone, "VOK%s%02ld:%02ld:%02ld", west < 0 ? "-" : "", a / 3600, a / 60 % 60,
                  a % 60);
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ClockBehind() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ClockBehind(const ClockBehind&) = delete;
  ClockBehind& operator=(const ClockBehind&) = delete;

 private:
  std::optional<std::string> old_;
};

// ---- the roads ----

// How the devices reach one server and how its cycle's steps are run.
class Road {
 public:
  virtual ~Road() = default;
  // A device message in the bar form ("MsgType=A|JobID=...|UID=7").
  virtual void deviceMessage(int driver, const std::string& bar) = 0;
  virtual void report(int driver, long long rec, Word word) = 0;
  virtual void logOn(int driver) = 0;
  virtual void logOff(int driver) = 0;
  virtual void read() = 0;
  virtual void send() = 0;
  virtual void delay() = 0;
  virtual void purge() = 0;
  // Between sequences: what the peers still hold is dropped.
  virtual void drain() = 0;
};

// msglane and QuilloCon: the gateway's two tables; replies are read by the reader, rows
// sent by the send step.
class TableRoad : public Road {
 public:
  TableRoad(DeviceServer& server, FakeGateway& gateway) : server_(server), gateway_(gateway) {}
  void deviceMessage(int, const std::string& bar) override { gateway_.reply(form(bar)); }
  void report(int, long long rec, Word word) override {
    static constexpr const char* kStatus[] = {"INSERVER", "INPDA", "UNREACHABLE"};
    gateway_.reply(form(std::string("MsgType=MSGSTATUS|Status=") + kStatus[static_cast<int>(word)]), rec);
  }
  void logOn(int driver) override { gateway_.reply(form("MsgType=LOGON|UID=" + std::to_string(driver))); }
  void logOff(int driver) override { gateway_.reply(form("MsgType=LOGOFF|UID=" + std::to_string(driver))); }
  void read() override { readDeviceMessages(server_); }
  void send() override {
    sendPendingMessages(server_);
    (void)gateway_.take();
  }
  void delay() override { send(); }
  void purge() override { purgeSentMessages(server_); }
  void drain() override {
    runOkHere("DELETE FROM ws_message_in");
    (void)gateway_.take();
  }

 private:
  // msglane's line form puts each pair on its own line.
  std::string form(std::string bar) const {
    if (server_.isMsglane())
      for (char& c : bar)
        if (c == '|') c = '\n';
    return bar;
  }
  static void runOkHere(const char* sql) {
    db::Statement st;
    EXPECT_TRUE(st.run(sql)) << st.error().describe();
  }
  DeviceServer& server_;
  FakeGateway& gateway_;
};

// tarnCon: the fleet system of our own on loopback; what it sends is applied by the next
// cycle, which also sends, retries and purges.
class FleetRoad : public Road {
 public:
  FleetRoad(DeviceServer& server, FakeFleetPeer& fleet, FleetLink& link)
      : server_(server), fleet_(fleet), link_(link) {}
  void deviceMessage(int, const std::string& bar) override { packet(",2" + bar); }
  void report(int driver, long long rec, Word word) override {
    static constexpr const char* kCode[] = {"05", "06", "-1"};
    packet("UNIT" + std::to_string(driver) + ",2T," + kCode[static_cast<int>(word)] + ",,," +
           std::to_string(rec));
  }
  void logOn(int driver) override { packet("UNIT" + std::to_string(driver) + ",2S,01"); }
  void logOff(int driver) override { packet("UNIT" + std::to_string(driver) + ",2S,02"); }
  void read() override { cycle(); }
  void send() override { cycle(); }
  void delay() override {
    db::Statement st;
    EXPECT_TRUE(
        st.run("UPDATE mdtxout SET MSG_SENT_DATE = CURDATE() - INTERVAL 1 DAY WHERE MSG_STATUS = 'X'"))
        << st.error().describe();
    cycle();
  }
  void purge() override { cycle(); }
  void drain() override {
    cycle();
    (void)fleet_.lines(0);
  }

 private:
  void packet(const std::string& text) {
    fleet_.send(text + "\\l\r\n");
    EXPECT_TRUE(link_.waitForData(5000));
  }
  void cycle() {
    service::CycleSteps steps;
    link_.cycle(steps);
  }
  DeviceServer& server_;
  FakeFleetPeer& fleet_;
  FleetLink& link_;
};

// ---- the test ----

constexpr long long kFirstJob = 3000;  // jobs J1 and J2 are 3001 and 3002
const std::vector<int> kDrivers{7, 8, 9};

class HoldingSequences : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    for (const int d : kDrivers) putDeviceDriver(static_cast<std::int16_t>(d));
  }
  static long long jobNo(int j) { return kFirstJob + j; }

  // A sequence starts from two jobs of today on the board, charge 90.00, and drivers 7, 8
  // and 9 logged on at the office for today, their devices not yet.
  void freshSequence(Road& road, DeviceServer& server) {
    road.drain();
    for (const char* t : {"mdtxout", "ws_message_in", "ws_message_out", "inv_driv", "inv_foj", "inv_audit",
                          "inv_triggers", "drivlog", "drivmsghist", "drivfyimsg", "completedjobs"})
      runOk(std::string("DELETE FROM ") + t);
    runOk("DELETE FROM inv WHERE JOB_NO IN (?, ?)", {jobNo(1), jobNo(2)});
    for (const int d : kDrivers)
      runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (?, CURDATE())", {d});
    for (const int j : {1, 2}) {
      putTodaysJob(static_cast<std::uint32_t>(jobNo(j)));
      runOk("UPDATE inv SET INV_CHG = 90 WHERE JOB_NO = ?", {jobNo(j)});
    }
    server.replyFailures.clear();
    server.sendList.clear();
    sink.said.clear();
    shows.clear();
    model.reset();
  }

  std::vector<int> linesOf(int job) {
    std::vector<int> out;
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT DRIVER_CODE FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE", {jobNo(job)}));
    while (st.fetch()) out.push_back(static_cast<int>(st.integer(1).value_or(0)));
    return out;
  }

  // The next step of a sequence, drawn from `rng` with the jobs' driver lines in view.
  Step draw(std::mt19937_64& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    auto anyDriver = [&] { return kDrivers[static_cast<std::size_t>(pick(3))]; };
    Step s;
    s.job = 1 + pick(2);
    s.driver = anyDriver();
    const std::vector<int> on = linesOf(s.job);
    auto onJob = [&] {
      return on.empty() || pick(7) == 0 ? anyDriver()
                                        : on[static_cast<std::size_t>(pick(static_cast<int>(on.size())))];
    };
    auto notOnJob = [&] {
      std::vector<int> off;
      for (const int d : kDrivers)
        if (std::find(on.begin(), on.end(), d) == on.end()) off.push_back(d);
      return off.empty() ? anyDriver() : off[static_cast<std::size_t>(pick(static_cast<int>(off.size())))];
    };
    struct Weighted {
      Op op;
      int weight;
    };
    static constexpr Weighted kWeights[] = {
        {Op::Read, 12},      {Op::Send, 14},          {Op::Delay, 5},   {Op::Purge, 2},
        {Op::Allocate, 9},   {Op::AllocateBehind, 4}, {Op::TakeOff, 8}, {Op::HandAfter, 3},
        {Op::HandBefore, 4}, {Op::HandMessage, 3},    {Op::Mark, 3},    {Op::Run, 3},
        {Op::RunBehind, 1},  {Op::LogOn, 5},          {Op::LogOff, 1},  {Op::Report, 14},
        {Op::PastLimit, 4},  {Op::Accept, 3},         {Op::PickUp, 1},  {Op::Deliver, 1},
    };
    int total = 0;
    for (const Weighted& w : kWeights) total += w.weight;
    int at = pick(total);
    for (const Weighted& w : kWeights) {
      if (at < w.weight) {
        s.op = w.op;
        break;
      }
      at -= w.weight;
    }
    // A report or an unreachable run is mostly about a row that was sent: one of the job's
    // sent rows, its driver and kind, when there is one.
    const std::vector<std::pair<int, RowKind>> sent = sentRowsOf(s.job);
    auto sentOne = [&](bool jobRowsOnly) -> const std::pair<int, RowKind>* {
      std::vector<const std::pair<int, RowKind>*> fit;
      for (const auto& r : sent)
        if (!jobRowsOnly || r.second == RowKind::Job) fit.push_back(&r);
      if (fit.empty() || pick(5) == 0) return nullptr;
      return fit[static_cast<std::size_t>(pick(static_cast<int>(fit.size())))];
    };
    switch (s.op) {
      case Op::PastLimit:
        if (const auto* r = sentOne(true))
          s.driver = r->first;
        else
          s.driver = onJob();
        break;
      case Op::TakeOff:
      case Op::Accept:
      case Op::PickUp:
      case Op::Deliver:
        s.driver = onJob();
        break;
      case Op::HandAfter:
      case Op::HandBefore:
      case Op::HandMessage:
        s.driver = onJob();
        s.other = notOnJob();
        break;
      case Op::Report: {
        const int kind = pick(20);
        s.row = kind < 9    ? RowKind::Job
                : kind < 16 ? RowKind::Withdrawal
                : kind < 18 ? RowKind::Message
                            : RowKind::Control;
        if (const auto* r = s.row == RowKind::Control ? nullptr : sentOne(false)) {
          s.driver = r->first;
          s.row = r->second;
        }
        const int word = pick(20);
        s.word = word < 11 ? Word::InPda : word < 14 ? Word::InServer : Word::Unreachable;
        break;
      }
      default:
        break;
    }
    return s;
  }

  // The drivers and kinds of the job's rows that were sent (job messages, withdrawals and
  // messages), in REC_ID order.
  std::vector<std::pair<int, RowKind>> sentRowsOf(int job) {
    std::vector<std::pair<int, RowKind>> out;
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT DRIVER, MSG_TYPE FROM mdtxout WHERE JOB_NO = ? AND MSG_SENT_FLAG = 'Y' AND "
               "MSG_TYPE IN ('JOB', 'UNALLOCATE', 'MESSAGE') ORDER BY REC_ID",
               {jobNo(job)}));
    while (st.fetch()) {
      const std::string type = clip(st.text(2).value_or(""));
      out.emplace_back(static_cast<int>(st.integer(1).value_or(0)), type == "JOB" ? RowKind::Job
                                                                    : type == "UNALLOCATE"
                                                                        ? RowKind::Withdrawal
                                                                        : RowKind::Message);
    }
    return out;
  }

  // The latest row of the driver sent for the job (control rows: his rows of no job) of
  // the kind; 0 when there is none.
  long long sentRow(int driver, int job, RowKind kind) {
    static constexpr const char* kTypes[] = {"MSG_TYPE = 'JOB'", "MSG_TYPE = 'UNALLOCATE'",
                                             "MSG_TYPE = 'MESSAGE'",
                                             "MSG_TYPE IN ('SYSTEM', 'LOGON', 'CLEARMDT', 'FYIMSG')"};
    return number(
        std::string("SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE DRIVER = ? AND JOB_NO = ? AND "
                    "MSG_SENT_FLAG = 'Y' AND ") +
            kTypes[static_cast<int>(kind)],
        {driver, kind == RowKind::Control ? 0LL : jobNo(job)});
  }

  void run(const Step& s, Road& road, DeviceServer& server) {
    const auto no = static_cast<std::uint32_t>(jobNo(s.job));
    const auto driver = static_cast<std::int16_t>(s.driver);
    const std::string bar = "|JobID=" + std::to_string(no) + "|UID=" + std::to_string(s.driver);
    const std::string today = Date::today().toSql();
    auto handOver = [&](const char* kind) {
      loadJob(no);
      (void)despatch::handJobToDriver(
          {no, driver, static_cast<std::int16_t>(s.other), kind, "Ring the office"});
    };
    switch (s.op) {
      case Op::Allocate:
        loadJob(no);
        (void)despatch::allocateJobToDriver(no, driver, Date::today(), Time::fromHms(8, 0, 0));
        break;
      case Op::AllocateBehind: {
        loadJob(no);
        const Date day = Date::today();
        ClockBehind behind;
        (void)despatch::allocateJobToDriver(no, driver, day, Time::fromHms(8, 0, 0));
        break;
      }
      case Op::TakeOff:
        (void)despatch::takeDriverOffJob(no, driver);
        break;
      case Op::HandAfter:
        handOver("After Pickup");
        break;
      case Op::HandBefore:
        handOver("Before Pickup");
        break;
      case Op::HandMessage:
        handOver("Message Only");
        break;
      case Op::Mark:
        (void)despatch::markPreAllocation(no, driver);
        break;
      case Op::Run:
        (void)despatch::allocatePreAllocatedJobs(driver, Time::fromHms(9, 0, 0));
        break;
      case Op::RunBehind: {
        ClockBehind behind;
        (void)despatch::allocatePreAllocatedJobs(driver, Time::fromHms(9, 0, 0));
        break;
      }
      case Op::LogOn:
        road.logOn(s.driver);
        break;
      case Op::LogOff:
        road.logOff(s.driver);
        break;
      case Op::Report: {
        const long long rec = sentRow(s.driver, s.job, s.row);
        if (rec == 0) break;
        road.report(s.driver, rec, s.word);
        // The device has what it confirmed.
        if (s.word == Word::InPda && s.row == RowKind::Job) shows.confirmed(s.driver, jobNo(s.job), rec, 'J');
        if (s.word == Word::InPda && s.row == RowKind::Withdrawal)
          shows.confirmed(s.driver, jobNo(s.job), rec, 'C');
        break;
      }
      case Op::PastLimit: {
        const long long rec = sentRow(s.driver, s.job, RowKind::Job);
        if (rec == 0) break;
        for (int i = 0; i <= server.retryLimit + 1; ++i) road.report(s.driver, rec, Word::Unreachable);
        road.read();
        break;
      }
      case Op::Accept:
        // What the device shows is what it confirmed: an acceptance may come from a device
        // the gateway reported unreachable, or late, after its withdrawal.
        road.deviceMessage(s.driver, "MsgType=A" + bar);
        break;
      case Op::PickUp:
        road.deviceMessage(s.driver, "MsgType=P" + bar + "|AtPos=1|Date=" + today + "|Time=10:15:00");
        break;
      case Op::Deliver:
        road.deviceMessage(s.driver,
                           "MsgType=D" + bar + "|AtPos=2|Date=" + today + "|Time=11:30:00|POD=SMITH");
        break;
      case Op::Read:
        road.read();
        break;
      case Op::Send:
        road.send();
        break;
      case Op::Delay:
        road.delay();
        break;
      case Op::Purge:
        road.purge();
        break;
    }
  }

  // Runs the steps (drawn from `rng` while `planned` is empty, else `planned`), the
  // checker after each, and the server's closing steps. The sequence run and what it
  // broke, if anything.
  struct Result {
    std::vector<Step> steps;
    std::vector<std::string> broken;
  };
  Result sequence(Road& road, DeviceServer& server, std::mt19937_64* rng, const std::vector<Step>& planned,
                  int length) {
    freshSequence(road, server);
    Result r;
    std::vector<Step> steps = planned;
    if (rng)
      for (int i = 0; i < length; ++i) {
        steps.push_back(draw(*rng));
        run(steps.back(), road, server);
        r.steps.push_back(steps.back());
        r.broken = model.check(shows);
        if (!r.broken.empty() || ::testing::Test::HasFatalFailure()) return r;
      }
    else
      for (const Step& s : steps) {
        run(s, road, server);
        r.steps.push_back(s);
        r.broken = model.check(shows);
        if (!r.broken.empty()) return r;
      }
    // The servers' closing steps: every reply read and every row sent.
    for (const Op op : {Op::Read, Op::Send, Op::Read, Op::Send}) {
      Step s;
      s.op = op;
      run(s, road, server);
      r.steps.push_back(s);
      r.broken = model.check(shows);
      if (!r.broken.empty()) return r;
    }
    return r;
  }

  // Which invariant a break names, in a word, for the tally.
  static const char* invariantOf(const std::string& broken) {
    if (broken.find("no driver holds it") != std::string::npos) return "unheld";
    if (broken.find("was deleted") != std::string::npos) return "row-deleted";
    if (broken.find("does not hold it") != std::string::npos) return "no-withdrawal";
    if (broken.find("revenue") != std::string::npos) return "revenue";
    return "other";
  }

  static std::string brokenText(const Result& r) {
    std::string out = "after step " + std::to_string(r.steps.size()) + " (" + stepText(r.steps.back()) + "):";
    for (const std::string& b : r.broken) out += "\n  " + b;
    return out + "\n  sequence: " + sequenceText(r.steps);
  }

  // The generated sequences on one road: VOK_HOLDING_SEQUENCES of them (default `ci`) from
  // VOK_HOLDING_FIRST_SEED, or the one VOK_HOLDING_REPLAY gives.
  void generated(Road& road, DeviceServer& server, int ci) {
    if (const char* replay = std::getenv("VOK_HOLDING_REPLAY"); replay && *replay) {
      const auto steps = parseSequence(replay);
      ASSERT_TRUE(steps.has_value()) << "not a sequence: " << replay;
      const Result r = sequence(road, server, nullptr, *steps, 0);
      EXPECT_TRUE(r.broken.empty()) << brokenText(r);
      return;
    }
    const int count = envNumber("VOK_HOLDING_SEQUENCES", ci);
    const int first = envNumber("VOK_HOLDING_FIRST_SEED", 1);
    const int length = envNumber("VOK_HOLDING_STEPS", 40);
    int brokenCount = 0;
    std::map<std::string, int> byStep;  // the step that broke the model, by its kind
    const auto start = std::chrono::steady_clock::now();
    for (int seed = first; seed < first + count; ++seed) {
      std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
      const Result r = sequence(road, server, &rng, {}, length);
      if (::testing::Test::HasFatalFailure()) return;
      if (r.broken.empty()) continue;
      ++byStep[std::string(textOf(r.steps.back().op).name) + "/" + invariantOf(r.broken.front())];
      if (++brokenCount <= 5) ADD_FAILURE() << "seed " << seed << " " << brokenText(r);
      std::printf("broken: seed %d at step %zu (%s): %s\n  sequence: %s\n", seed, r.steps.size(),
                  stepText(r.steps.back()).c_str(), r.broken.front().c_str(), sequenceText(r.steps).c_str());
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        1000.0;
    std::string steps;
    for (const auto& [name, n] : byStep) steps += " " + name + ":" + std::to_string(n);
    std::printf("%d sequences of %d steps from seed %d: %d broke the model (%.1f s); broken by%s\n", count,
                length, first, brokenCount, seconds, steps.empty() ? " none" : steps.c_str());
    EXPECT_EQ(brokenCount, 0);
  }

  // The fixed cases: sequences the generator found, kept as written.
  void fixed(Road& road, DeviceServer& server,
             const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& [name, text] : cases) {
      SCOPED_TRACE(name);
      const auto steps = parseSequence(text);
      ASSERT_TRUE(steps.has_value()) << text;
      const Result r = sequence(road, server, nullptr, *steps, 0);
      EXPECT_TRUE(r.broken.empty()) << brokenText(r);
    }
  }

  DeviceShows shows;
  HoldingModel model{{jobNo(1), jobNo(2)}, kDrivers};
};

// msglane and QuilloCon give a job up at their first unreachable report past one retry.
struct TableServer {
  explicit TableServer(Variant v) : server(v) {
    server.open();
    server.retryLimit = 1;
  }
  DeviceServer server;
};

// tarnCon logged in to the fleet system of our own, retrying once, no delay between jobs.
struct TarnServer {
  FakeFleetPeer fleet;
  DeviceServer server{Variant::Tarn};
  std::optional<FleetLink> link;
  std::optional<FleetRoad> road;
};

class HoldingOnTarn : public HoldingSequences {
 protected:
  void openTarn(TarnServer& t) {
    t.server.open();
    t.server.delayBetweenJobs = 0;
    t.server.retryLimit = 1;
    t.link.emplace(t.server, writeFleetSettings(dir.path, t.fleet.port()));
    service::CycleSteps steps;
    t.link->cycle(steps);
    ASSERT_TRUE(t.fleet.accept());
    t.road.emplace(t.server, t.fleet, *t.link);
  }
};

// Sequences the generator found that broke the model, cut to their core and kept as fixed
// cases on every road (a road that cannot meet one runs it as a plain sequence).
const std::vector<std::pair<const char*, const char*>> kFound = {
    {"handed over before pick-up: the old driver's message closed as outdated, then the new "
     "driver's past its limit",
     "log-on D7; log-on D8; read; allocate J1 D7; send; hand-before J1 D7 D8; past-limit D7 J1; send; "
     "past-limit D8 J1"},
    {"a message only to another driver, then the first driver's message past its limit",
     "log-on D7; log-on D8; read; allocate J1 D7; send; hand-message J1 D7 D8; past-limit D7 J1"},
    {"taken off and allocated again by a desktop whose clock runs behind, before the send step",
     "log-on D7; read; allocate J1 D7; take-off J1 D7; allocate-behind J1 D7; send"},
    {"taken off and allocated again before his device confirms the withdrawal",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; take-off J1 D7; send; "
     "allocate J1 D7; report D7 J1 withdrawal in-pda; read"},
    {"handed over to a driver whose device is not logged on, then the withdrawal confirmed",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; hand-before J1 D7 D8; send; "
     "report D7 J1 withdrawal in-pda; read; log-on D8; read; send"},
    {"the desk takes off the new driver of a hand-over",
     "allocate J1 D7; hand-before J1 D7 D8; take-off J1 D8"},
    {"the desk takes off the driver who had a message only beside him",
     "allocate J1 D7; hand-message J1 D7 D8; take-off J1 D7"},
    {"a sent withdrawal not yet confirmed, then the driver allocated again and taken off again "
     "before the send step",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; take-off J1 D7; send; "
     "allocate J1 D7; take-off J1 D7; send"},
    {"taken off, allocated again and taken off again, all before the send step",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; take-off J1 D7; "
     "allocate J1 D7; take-off J1 D7; send"},
};

// Sequences per road in the CI run (30 to 60 seconds a road on the development machine).
constexpr int kSequencesInCi = 100;

}  // namespace vok::test::holding
