#pragma once
// Generated sequences against the holding model of the device roads (docs/architecture.md,
// "Who holds a job"). Each sequence, drawn from a seed, mixes the despatch desk's moves
// (allocation, also by a desktop whose clock runs behind, taking off, the three hand-overs,
// the pre-allocation mark and run, a driver allocated again, "Remove Job from MDT only",
// the driver line form's add, delete, change of driver and revenue percentage, the job
// form's save that sends a changed job again, the operator's "Resend Job to Driver", the
// move to accounts, a driver's pay statement), the devices' events (log-on and log-off,
// each delivery report of each row: the latest, an older one, one never sent, the same
// twice; the confirmation of a withdrawal among them, unreachable reports up to and past
// the limit, acceptance, pick-up and delivery, also as a device sends them, naming no
// driver, the fleet system's job status packets, late replies of a driver taken off) and
// the server's own steps (reading replies, the send step with a small batch,
// tarnCon's retry pass after its delay, the purge), all through the functions the desk's
// windows and the servers call. Driver 10 works without a device; the jobs' charges and
// the lines' percentages give the split's own cases. The checker (holding_model.h) reads
// the tables after every step and follows every message each device really received; at
// the end the queue is drained (every device logged on, every row sent and confirmed)
// and each device's last message about a job must agree with whether its driver holds
// it. A broken invariant prints the seed and the sequence as text; the sequences found
// that way are kept in kFound as fixed cases, run on every road. A desk step whose window
// did not play its part fails at once; the line form's add, delete and change either
// change the tables or say why not; a long run counts the steps that took effect and
// fails when one never did, or when the take-off was not tried at every stage of a job.
//
// VOK_HOLDING_SEQUENCES (sequences per road), VOK_HOLDING_FIRST_SEED and VOK_HOLDING_STEPS
// run more by hand, VOK_HOLDING_WITHOUT leaves the steps it names out; VOK_HOLDING_REPLAY runs one printed
// sequence instead, VOK_HOLDING_TRACE prints each step and each row sent, and VOK_HOLDING_ALL runs each
// sequence to its end and counts every kind of break in it. One test file per road (holding_msglane_test.cpp,
// holding_quillo_test.cpp, holding_tarn_test.cpp).
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accounts/driverpay/driver_statement.h"
#include "devices/fleet/fleet_server.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/devicemsgs/device_msg_windows.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/service/stop_signal.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "services/pricing/sql_rows.h"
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
  RemoveFromDevice,  // "Remove Job from MDT only"
  LineAdd,           // the driver line form: a line added
  LineDelete,        // the driver line form: a line deleted
  Percent,           // the driver line form: the line's revenue percentage changed
  JobFormResend,     // the job form saved with a change the device must get again
  Resend,            // the operator's "Resend Job to Driver"
  LineChange,        // the driver line form: the line's driver changed
  ToAccounts,
  LogOn,
  LogOff,
  Report,
  PastLimit,  // unreachable reports on his latest job message until past the limit
  Accept,
  PickUp,
  Deliver,
  PickUpFromDevice,   // a pick-up naming no driver (the device's own)
  DeliverFromDevice,  // a delivery naming no driver
  FleetStatus,        // the fleet system's job status packet from a driver's unit (tarnCon)
  Pay,                // the driver's pay statement recorded: his lines are marked paid
  Read,
  Send,
  Delay,  // the delay between retries passes (tarnCon's retry pass), then a cycle
  Purge,
  Drain,  // every device logged on, every row sent and confirmed, every reply read
};
enum class Args { None, Job, Driver, JobDriver, JobDriverValue, JobDrivers, DriverJob, Report };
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
    {Op::RemoveFromDevice, "remove-from-device", Args::JobDriver},
    {Op::LineAdd, "line-add", Args::JobDriver},
    {Op::LineDelete, "line-delete", Args::JobDriver},
    {Op::Percent, "percent", Args::JobDriverValue},
    {Op::JobFormResend, "job-form-resend", Args::Job},
    {Op::Resend, "resend", Args::JobDriver},
    {Op::LineChange, "line-change", Args::JobDrivers},
    {Op::ToAccounts, "to-accounts", Args::Job},
    {Op::LogOn, "log-on", Args::Driver},
    {Op::LogOff, "log-off", Args::Driver},
    {Op::Report, "report", Args::Report},
    {Op::PastLimit, "past-limit", Args::DriverJob},
    {Op::Accept, "accept", Args::DriverJob},
    {Op::PickUp, "pick-up", Args::DriverJob},
    {Op::Deliver, "deliver", Args::DriverJob},
    {Op::PickUpFromDevice, "pick-up-device", Args::DriverJob},
    {Op::DeliverFromDevice, "deliver-device", Args::DriverJob},
    {Op::FleetStatus, "fleet-status", Args::JobDriverValue},
    {Op::Pay, "pay", Args::Driver},
    {Op::Read, "read", Args::None},
    {Op::Send, "send", Args::None},
    {Op::Delay, "delay", Args::None},
    {Op::Purge, "purge", Args::None},
    {Op::Drain, "drain", Args::None},
};
inline const OpText& textOf(Op op) {
  for (const OpText& t : kOps)
    if (t.op == op) return t;
  return kOps[0];
}

// The rows a report is about, which of them, and the report.
enum class RowKind { Job, Withdrawal, Message, Control };
constexpr const char* kRowKinds[] = {"job", "withdrawal", "message", "control"};
enum class Word { InServer, InPda, Unreachable };
constexpr const char* kWords[] = {"in-server", "in-pda", "unreachable"};
// The latest sent row of the kind; an older sent one (a late report); the latest row not
// sent (a report of a row never sent); the latest sent one reported twice.
enum class Which { Latest, Older, NeverSent, Twice };
constexpr const char* kWhich[] = {"", "older", "never-sent", "twice"};

struct Step {
  Op op = Op::Read;
  int job = 0;  // 1 or 2
  int driver = 0;
  int other = 0;  // the new driver of a hand-over
  int value = 0;  // a revenue percentage
  RowKind row = RowKind::Job;
  Word word = Word::InPda;
  Which which = Which::Latest;
};

inline std::string stepText(const Step& s) {
  const OpText& t = textOf(s.op);
  std::string out = t.name;
  const std::string j = " J" + std::to_string(s.job), d = " D" + std::to_string(s.driver);
  switch (t.args) {
    case Args::None:
      break;
    case Args::Job:
      out += j;
      break;
    case Args::Driver:
      out += d;
      break;
    case Args::JobDriver:
      out += j + d;
      break;
    case Args::JobDriverValue:
      out += j + d + " " + std::to_string(s.value);
      break;
    case Args::JobDrivers:
      out += j + d + " D" + std::to_string(s.other);
      break;
    case Args::DriverJob:
      out += d + j;
      break;
    case Args::Report:
      out += d + j + " " + kRowKinds[static_cast<int>(s.row)] + " " + kWords[static_cast<int>(s.word)];
      if (s.which != Which::Latest) out += std::string(" ") + kWhich[static_cast<int>(s.which)];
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
      case Args::Job:
        ok = number(1, 'J', s.job);
        break;
      case Args::Driver:
        ok = number(1, 'D', s.driver);
        break;
      case Args::JobDriver:
        ok = number(1, 'J', s.job) && number(2, 'D', s.driver);
        break;
      case Args::JobDriverValue:
        ok = number(1, 'J', s.job) && number(2, 'D', s.driver) && w.size() == 4;
        if (ok) s.value = std::atoi(w[3].c_str());
        break;
      case Args::JobDrivers:
        ok = number(1, 'J', s.job) && number(2, 'D', s.driver) && number(3, 'D', s.other);
        break;
      case Args::DriverJob:
        ok = number(1, 'D', s.driver) && number(2, 'J', s.job);
        break;
      case Args::Report: {
        ok = number(1, 'D', s.driver) && number(2, 'J', s.job) && (w.size() == 5 || w.size() == 6);
        bool kind = false, word = false, which = w.size() == 5;
        for (int i = 0; ok && i < 4; ++i)
          if (w[3] == kRowKinds[i]) s.row = static_cast<RowKind>(i), kind = true;
        for (int i = 0; ok && i < 3; ++i)
          if (w[4] == kWords[i]) s.word = static_cast<Word>(i), word = true;
        for (int i = 1; ok && !which && i < 4; ++i)
          if (w[5] == kWhich[i]) s.which = static_cast<Which>(i), which = true;
        ok = ok && kind && word && which;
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

// A row the server handed to a device: its queue row and driver.
struct Handed {
  long long rec = 0;
  int driver = 0;
};

// How the devices reach one server and how its cycle's steps are run.
class Road {
 public:
  virtual ~Road() = default;
  // A device message in the bar form ("MsgType=A|JobID=...|UID=7").
  virtual void deviceMessage(int driver, const std::string& bar) = 0;
  // A message of the driver's device that names no driver (no UID): the fleet system sends
  // it from his unit; the gateway's tables carry it as it is.
  virtual void deviceMessageFromUnit(int driver, const std::string& bar) { deviceMessage(driver, bar); }
  // The fleet system's job status packet from the driver's unit (00 waiting, 01 accepted, 02
  // picked up, 04 delivered, -1 not accepted); false on a road that has none.
  virtual bool statusPacket(int, long long, int) { return false; }
  virtual void report(int driver, long long rec, Word word) = 0;
  virtual void logOn(int driver) = 0;
  virtual void logOff(int driver) = 0;
  virtual void read() = 0;
  virtual void send() = 0;
  virtual void delay() = 0;
  virtual void purge() = 0;
  // The rows handed to the devices since the last call, in the order they went.
  virtual std::vector<Handed> handed() = 0;
  // Whether a row counts as acknowledged once sent (msglane): later unreachable reports on
  // it are left alone.
  virtual bool acknowledgesOnSend() const { return false; }
  // Whether every cycle step (send, delay, purge) reads the devices' messages first.
  virtual bool cycleReads() const { return false; }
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
  void send() override { sendPendingMessages(server_); }
  void delay() override { send(); }
  void purge() override { purgeSentMessages(server_); }
  bool acknowledgesOnSend() const override { return server_.isMsglane(); }
  std::vector<Handed> handed() override {
    std::vector<Handed> out;
    for (const GatewayRow& g : gateway_.take()) out.push_back({g.refId, static_cast<int>(g.driver)});
    return out;
  }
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
// cycle, which also sends, retries and purges. What the server hands the fleet system is
// taken where it leaves the server (its deliver function).
class FleetRoad : public Road {
 public:
  FleetRoad(DeviceServer& server, FakeFleetPeer& fleet, FleetLink& link)
      : server_(server), fleet_(fleet), link_(link) {
    auto inner = server_.deliver;
    server_.deliver = [this, inner](std::uint32_t rec, std::int16_t driver, const std::string& text) {
      const bool ok = inner(rec, driver, text);
      if (ok) handed_.push_back({static_cast<long long>(rec), driver});
      return ok;
    };
  }
  void deviceMessage(int, const std::string& bar) override { packet(",2" + bar); }
  void deviceMessageFromUnit(int driver, const std::string& bar) override {
    packet("UNIT" + std::to_string(driver) + ",2" + bar);
  }
  bool statusPacket(int driver, long long job, int code) override {
    char text[8];
    std::snprintf(text, sizeof text, code < 0 ? "%d" : "%02d", code);
    packet("UNIT" + std::to_string(driver) + ",2J," + text + ",,," + std::to_string(job) +
           (code == 4 ? ",2,SMITH" : ",1,"));
    return true;
  }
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
  std::vector<Handed> handed() override { return std::exchange(handed_, {}); }
  bool cycleReads() const override { return true; }
  void drain() override {
    cycle();
    (void)fleet_.lines(0);
    handed_.clear();
  }

 private:
  // A packet the server's next cycle reads whole, however late loopback carries it.
  void packet(const std::string& text) {
    fleet_.send(text + "\\l\r\n");
    EXPECT_TRUE(fleet_.arrived());
  }
  void cycle() {
    service::CycleSteps steps;
    link_.cycle(steps);  // what reached the fleet system is known from `handed_`
  }
  DeviceServer& server_;
  FakeFleetPeer& fleet_;
  FleetLink& link_;
  std::vector<Handed> handed_;
};

// ---- the test ----

// Sequences per road in the CI run, and their steps.
constexpr int kSequencesInCi = 300;
constexpr int kStepsInCi = 60;

constexpr long long kFirstJob = 3000;  // jobs J1 and J2 are 3001 and 3002
const std::vector<int> kDrivers{7, 8, 9, 10};
const std::set<int> kWithDevice{7, 8, 9};  // driver 10 works without a device
// The charges of J1 and J2 and the percentages a line may be given: with them the split
// meets its own cases (200.00 over 50 and 30 percent and two without; 100.00 over 60 and
// 50 percent and one without, or three without; percentages adding up to 90).
constexpr int kCharges[] = {200, 100};
constexpr int kPercents[] = {0, 30, 50, 60, 90};
// The fleet system's job status codes: waiting, accepted, picked up, delivered, not accepted.
constexpr int kStatusCodes[] = {0, 1, 2, 4, -1};

class HoldingSequences : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    for (const int d : kDrivers) putDeviceDriver(static_cast<std::int16_t>(d));
    runOk("UPDATE drivfile SET MDT_FLAG = 'N', MDT_TYPE = '', MDT_ID = '' WHERE DRIVER_CODE = 10");
  }
  static long long jobNo(int j) { return kFirstJob + j; }

  // A sequence starts from two jobs of today on the board, and drivers 7 to 10 logged on
  // at the office for today, their devices not yet.
  void freshSequence(Road& road, DeviceServer& server) {
    road.drain();
    for (const char* t :
         {"mdtxout", "mdtjob", "ws_message_in", "ws_message_out", "inv_driv", "inv_foj", "inv_audit",
          "inv_triggers", "drivlog", "drivmsghist", "drivfyimsg", "completedjobs"})
      runOk(std::string("DELETE FROM ") + t);
    runOk("DELETE FROM inv WHERE JOB_NO IN (?, ?)", {jobNo(1), jobNo(2)});
    for (const int d : kDrivers)
      runOk("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (?, CURDATE())", {d});
    // The drivers' pay period ends after today, so a pay statement takes today's lines.
    runOk(
        "UPDATE control SET DRIV_PEND = CURDATE() + INTERVAL 6 DAY, LAST_DRIV_PEND = CURDATE() - INTERVAL 1 "
        "DAY");
    for (const int j : {1, 2}) {
      putTodaysJob(static_cast<std::uint32_t>(jobNo(j)));
      runOk("UPDATE inv SET INV_CHG = ? WHERE JOB_NO = ?", {kCharges[j - 1], jobNo(j)});
    }
    server.replyFailures.clear();
    server.sendList.clear();
    sink.said.clear();
    devices.clear();
    model.reset();
    known.clear();
    sentRows.clear();
    unread.clear();
    std::vector<std::string> ignored;
    model.read(ignored);
  }

  const HoldingModel::Job& jobOf(int job) {
    static const HoldingModel::Job none;
    const auto it = model.tables().jobs.find(jobNo(job));
    return it == model.tables().jobs.end() ? none : it->second;
  }
  std::vector<int> linesOf(int job) {
    std::vector<int> out;
    const auto it = model.tables().jobs.find(jobNo(job));
    if (it != model.tables().jobs.end())
      for (const auto& [d, line] : it->second.lines) out.push_back(d);
    return out;
  }
  const std::vector<HoldingModel::Row>& rowsOf(int job) {
    static const std::vector<HoldingModel::Row> none;
    const auto it = model.tables().rows.find(jobNo(job));
    return it == model.tables().rows.end() ? none : it->second;
  }
  static std::string stageOf(const HoldingModel::Job& j) {
    return !j.status.empty() ? "in accounts"
           : j.delivered     ? "delivered"
           : j.pickedUp      ? "picked up"
                             : "waiting";
  }
  static bool readFirstRow(table::FileAccess& table, std::string_view sql, std::vector<db::Param> params) {
    return services::readFirst(table, sql, std::move(params));
  }
  // The tables as the checker read them, in one text: equal texts, nothing changed.
  std::string tablesText() const {
    std::string out;
    for (const auto& [no, j] : model.tables().jobs) {
      out += std::to_string(no) + ":" + j.status + (j.despatched ? "D" : "") + (j.pickedUp ? "P" : "") +
             (j.delivered ? "V" : "");
      for (const auto& [d, l] : j.lines)
        out += " " + std::to_string(d) + "/" + std::to_string(l.revenue) + "/" + std::to_string(l.percent) +
               (l.paid ? "/paid" : "");
      out += ";";
    }
    for (const auto& [no, rows] : model.tables().rows)
      for (const HoldingModel::Row& r : rows)
        out += std::to_string(r.rec) + r.type + (r.sent ? "Y" : "N") + r.status + ",";
    return out;
  }
  static RowKind kindOf(const std::string& type) {
    return type == "JOB" ? RowKind::Job : type == "UNALLOCATE" ? RowKind::Withdrawal : RowKind::Message;
  }

  // The next step of a sequence, drawn from `rng` with the jobs' driver lines, queue rows
  // and the devices in view.
  Step draw(std::mt19937_64& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    auto anyDriver = [&] {
      return kDrivers[static_cast<std::size_t>(pick(static_cast<int>(kDrivers.size())))];
    };
    auto anyDevice = [&] { return 7 + pick(3); };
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
        {Op::Read, 12},
        {Op::Send, 14},
        {Op::Delay, 5},
        {Op::Purge, 2},
        {Op::Allocate, 9},
        {Op::AllocateBehind, 4},
        {Op::TakeOff, 8},
        {Op::HandAfter, 3},
        {Op::HandBefore, 4},
        {Op::HandMessage, 3},
        {Op::Mark, 3},
        {Op::Run, 3},
        {Op::RunBehind, 1},
        {Op::RemoveFromDevice, 2},
        {Op::LineAdd, 2},
        {Op::LineDelete, 2},
        {Op::Percent, 2},
        {Op::JobFormResend, 2},
        {Op::ToAccounts, 1},
        {Op::LogOn, 5},
        {Op::LogOff, 1},
        {Op::Report, 16},
        {Op::PastLimit, 4},
        {Op::Accept, 3},
        {Op::PickUp, 2},
        {Op::Deliver, 2},
        {Op::Resend, 3},
        {Op::LineChange, 2},
        {Op::PickUpFromDevice, 2},
        {Op::DeliverFromDevice, 1},
        {Op::FleetStatus, 3},
        {Op::Pay, 1},
    };
    // VOK_HOLDING_WITHOUT names steps left out (by hand: "resend,line-change").
    static const std::string without =
        "," + std::string(std::getenv("VOK_HOLDING_WITHOUT") ? std::getenv("VOK_HOLDING_WITHOUT") : "") + ",";
    auto weightOf = [&](const Weighted& w) {
      return without.find("," + std::string(textOf(w.op).name) + ",") == std::string::npos ? w.weight : 0;
    };
    int total = 0;
    for (const Weighted& w : kWeights) total += weightOf(w);
    int at = pick(total);
    for (const Weighted& w : kWeights) {
      if (at < weightOf(w)) {
        s.op = w.op;
        break;
      }
      at -= weightOf(w);
    }
    // A report or an unreachable run is mostly about a row that was sent: one of the job's
    // sent rows, its driver and kind, when there is one.
    std::vector<std::pair<int, RowKind>> sent;  // also rows gone since: a late report
    for (const auto& [rec, row] : sentRows)
      if (row.job == jobNo(s.job)) sent.emplace_back(row.driver, kindOf(row.type));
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
      case Op::Accept:
      case Op::PickUp:
      case Op::Deliver:
      case Op::PickUpFromDevice:
      case Op::DeliverFromDevice:
      case Op::FleetStatus: {
        // A device answers about a job it got (later, perhaps, than its driver was taken off
        // or handed over from). (One that never got it could name a job that becomes its
        // driver's before its reply is read: nobody could tell that from a real answer.)
        std::vector<int> had;
        for (const int d : kWithDevice)
          if (devices.everHad(d, jobNo(s.job))) had.push_back(d);
        if (had.empty()) {
          s.op = Op::Read;
          break;
        }
        s.driver = had[static_cast<std::size_t>(pick(static_cast<int>(had.size())))];
        s.value = kStatusCodes[pick(5)];
        if (s.op != Op::FleetStatus) s.value = 0;
        break;
      }
      case Op::TakeOff:
      case Op::RemoveFromDevice:
      case Op::LineDelete:
      case Op::Resend:
        s.driver = onJob();
        break;
      case Op::LineChange:
        s.driver = onJob();
        s.other = notOnJob();
        break;
      case Op::Percent:
        s.driver = onJob();
        s.value = kPercents[pick(5)];
        break;
      case Op::LineAdd:
        s.driver = notOnJob();
        break;
      case Op::HandAfter:
      case Op::HandBefore:
      case Op::HandMessage:
        s.driver = onJob();
        s.other = notOnJob();
        break;
      case Op::LogOn:
      case Op::LogOff:
        s.driver = anyDevice();
        break;
      case Op::Report: {
        const int kind = pick(20);
        s.row = kind < 9    ? RowKind::Job
                : kind < 16 ? RowKind::Withdrawal
                : kind < 18 ? RowKind::Message
                            : RowKind::Control;
        s.driver = anyDevice();
        if (const auto* r = s.row == RowKind::Control ? nullptr : sentOne(false)) {
          s.driver = r->first;
          s.row = r->second;
        }
        const int word = pick(20);
        s.word = word < 11 ? Word::InPda : word < 14 ? Word::InServer : Word::Unreachable;
        const int which = pick(12);
        s.which = which < 8    ? Which::Latest
                  : which < 10 ? Which::Older
                  : which < 11 ? Which::NeverSent
                               : Which::Twice;
        break;
      }
      default:
        break;
    }
    return s;
  }

  // The row of the driver for the job (control rows: his rows of no job) of the kind that
  // the report names: of the rows sent, also those gone since (a late report), the latest
  // or the oldest; or his latest row still unsent. 0 when there is none.
  long long reportedRow(int driver, int job, RowKind kind, Which which) {
    if (kind == RowKind::Control)
      return number(
          "SELECT IFNULL(MAX(REC_ID), 0) FROM mdtxout WHERE DRIVER = ? AND JOB_NO = 0 AND MSG_SENT_FLAG = "
          "'Y' "
          "AND MSG_TYPE IN ('SYSTEM', 'LOGON', 'CLEARMDT', 'FYIMSG')",
          {driver});
    long long latest = 0, oldest = 0, unsent = 0;
    for (const HoldingModel::Row& r : rowsOf(job))
      if (r.driver == driver && kindOf(r.type) == kind && !r.sent) unsent = r.rec;
    for (const auto& [rec, row] : sentRows)
      if (row.job == jobNo(job) && row.driver == driver && kindOf(row.type) == kind) {
        latest = rec;
        if (oldest == 0) oldest = rec;
      }
    return which == Which::NeverSent ? unsent : which == Which::Older ? oldest : latest;
  }

  // Runs a desk window on this thread with `script` answering it; every message is answered
  // with its default.
  template <class Prepare, class Call>
  void onWindow(Prepare prepare, Call call) {
    ui::ScriptedEventSource script;
    prepare(script);
    const std::size_t before = sink.said.size();
    ui::EventSource* previous = ui::setEventSource(&script);
    call();
    ui::setEventSource(previous);
    const std::size_t shown = script.messages().size() + (sink.said.size() - before);
    // A window that did not play its part (a control missing, the script left half done
    // with nothing said) is the test's fault, not a refusal: it fails here, not silently.
    // (A message the script did not expect is the desk refusing the step, in words; the
    // window it refused is then left open for the operator to close.)
    bool refused = shown != 0;
    for (const std::string& p : script.problems())
      if (p.rfind("unanswered message", 0) == 0) refused = true;
    if (refused) said += static_cast<int>(std::max<std::size_t>(shown, 1));
    for (const std::string& p : script.problems())
      if (p.rfind("unanswered message", 0) != 0 && !(refused && p.rfind("the script ended while", 0) == 0))
        ADD_FAILURE() << "the window's script: " << p;
    if (!script.finished() && !refused) ADD_FAILURE() << "the window's script was not played to its end";
  }

  // Reads the job line of `driver` into INV_DRIV (and the job into INV): false when the
  // driver has no line on the job.
  bool loadLine(std::uint32_t no, std::int16_t driver) {
    loadJob(no);
    db::Statement st;
    if (!st.run("SELECT TRUCK_REG FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE = ?",
                {static_cast<long long>(no), static_cast<int>(driver)}) ||
        !st.fetch())
      return false;
    INV_DRIV = {};
    INV_DRIV.JOB_NO = no;
    INV_DRIV.DRIVER_CODE = driver;
    INV_DRIV.TRUCK_REG = clip(db::textOf(st, "TRUCK_REG").value_or(""));
    st.closeCursor();
    return ACCESS_INV_DRIV.tryFetch(dict::INV_DRIV_Record::JOB_NO_KEY) == 0;
  }

  bool hasLine(int job, int driver) {
    return number("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ? AND DRIVER_CODE = ?",
                  {jobNo(job), driver}) != 0;
  }

  // Runs one step; what it may clear of the job's recorded progress. The desk's moves that
  // succeeded tell the model who holds the job.
  HoldingModel::Clears run(const Step& s, Road& road, DeviceServer& server) {
    using Clears = HoldingModel::Clears;
    using Role = HoldingModel::Role;
    const auto no = static_cast<std::uint32_t>(jobNo(s.job));
    const long long job = jobNo(s.job);
    const auto driver = static_cast<std::int16_t>(s.driver);
    const std::string bar = "|JobID=" + std::to_string(no) + "|UID=" + std::to_string(s.driver);
    const std::string today = Date::today().toSql();
    auto handOver = [&](const char* kind) {
      loadJob(no);
      return despatch::handJobToDriver(
          {no, driver, static_cast<std::int16_t>(s.other), kind, "Ring the office"});
    };
    switch (s.op) {
      case Op::Allocate:
      case Op::AllocateBehind: {
        loadJob(no);
        const Date day = Date::today();
        std::optional<ClockBehind> behind;
        if (s.op == Op::AllocateBehind) behind.emplace();
        // A driver on a job waiting for its pick-up whose line holds nothing (handed over
        // from, "Message Only") is given it again on his line: the desk may not call the job
        // his already.
        const HoldingModel::Job& was = jobOf(s.job);
        const bool onWithout = hasLine(s.job, s.driver) && !model.holds(job, s.driver) &&
                               was.status.empty() && !was.pickedUp && !was.delivered;
        if (despatch::allocateJobToDriver(no, driver, day, Time::fromHms(8, 0, 0))) {
          model.gave(job, s.driver, Role::Holder);
          model.splitDone(job);
        } else if (onWithout) {
          refusals.push_back("job " + std::to_string(job) + ": the desk refused to give it to driver " +
                             std::to_string(s.driver) + ", on it without holding it");
        }
        return Clears::None;
      }
      case Op::TakeOff: {
        const bool on = hasLine(s.job, s.driver);
        const std::string stage = "take-off " + stageOf(jobOf(s.job));
        const bool done = despatch::takeDriverOffJob(no, driver) == despatch::DeskWrite::Done;
        if (on) {
          ++tally[stage].first;
          if (done) ++tally[stage].second;
        }
        if (!done) return Clears::None;
        model.splitDone(job);
        return Clears::TakeOff;
      }
      case Op::HandAfter:
      case Op::HandBefore:
        if (handOver(s.op == Op::HandAfter ? "After Pickup" : "Before Pickup")) {
          model.gave(job, s.other, Role::Holder);
          model.gave(job, s.driver, Role::HandedFrom);
          model.splitDone(job);
        }
        return s.op == Op::HandAfter ? Clears::Delivery : Clears::Progress;
      case Op::HandMessage:
        if (handOver("Message Only")) {
          model.gave(job, s.other, Role::MessageOnly);
          model.splitDone(job);
        }
        return Clears::None;
      case Op::Mark:
        (void)despatch::markPreAllocation(no, driver);
        return Clears::None;
      case Op::Run:
      case Op::RunBehind: {
        std::optional<ClockBehind> behind;
        if (s.op == Op::RunBehind) behind.emplace();
        const despatch::PreAllocatedRun ran =
            despatch::allocatePreAllocatedJobs(driver, Time::fromHms(9, 0, 0));
        behind.reset();
        // The jobs the run says it despatched are his, on a new line or on his line that held
        // nothing.
        for (const std::uint32_t j : ran.despatched) {
          model.gave(j, s.driver, Role::Holder);
          model.splitDone(j);
        }
        return Clears::None;
      }
      case Op::RemoveFromDevice: {
        if (!hasLine(s.job, s.driver)) return Clears::None;
        tried = true;
        (void)loadLine(no, driver);
        (void)despatch::readDriverLog(driver, Date::today());
        onWindow([](ui::ScriptedEventSource& script) { script.press("&OK"); },
                 [&] { RemoveJobFromMDTonly(no); });
        // The job is still held for him; only his device loses it (his newest row is the
        // withdrawal).
        return Clears::None;
      }
      case Op::LineAdd: {
        // A line written on a despatched job (a job on the board is not given a driver here).
        if (!jobOf(s.job).despatched || hasLine(s.job, s.driver)) return Clears::None;
        tried = true;
        loadJob(no);
        (void)ACCESS_INV_DRIV.tryPrimeRecord();
        GLOBALREQUEST = ui::request::Insert;
        onWindow(
            [&](ui::ScriptedEventSource& script) {
              script.type("INVD:DRIVER_CODE", std::to_string(s.driver)).press("&OK");
            },
            [] { UpdateINV_DRIV(); });
        if (hasLine(s.job, s.driver)) {
          // He holds it; the form sends nothing to his device.
          model.gave(job, s.driver, Role::Holder);
          model.splitStale(job);
        }
        return Clears::None;
      }
      case Op::LineDelete: {
        if (!loadLine(no, driver)) return Clears::None;
        tried = true;
        GLOBALREQUEST = ui::request::Delete;
        // The form asks "Confirm Delete" through the error manager (the message sink).
        sink.answers = {true};
        onWindow([](ui::ScriptedEventSource&) {}, [] { UpdateINV_DRIV(); });
        if (!sink.answers.empty())
          ADD_FAILURE() << stepText(s) << ": the form never asked to confirm the delete";
        sink.answers.clear();
        if (hasLine(s.job, s.driver)) return Clears::None;
        model.splitStale(job);
        return Clears::LineDelete;
      }
      case Op::LineChange: {
        if (s.other == s.driver || !loadLine(no, driver)) return Clears::None;
        tried = true;
        const Role role = model.roleOf(job, s.driver);
        GLOBALREQUEST = ui::request::Change;
        onWindow(
            [&](ui::ScriptedEventSource& script) {
              script.type("INVD:DRIVER_CODE", std::to_string(s.other)).press("&OK");
            },
            [] { UpdateINV_DRIV(); });
        if (hasLine(s.job, s.driver) || !hasLine(s.job, s.other)) return Clears::None;
        // The line moved to the other driver, as it was: he holds the job if the line did.
        model.gave(job, s.other, role);
        model.splitStale(job);
        return Clears::LineDelete;
      }
      case Op::Percent:
        if (!loadLine(no, driver)) return Clears::None;
        tried = true;
        GLOBALREQUEST = ui::request::Change;
        onWindow(
            [&](ui::ScriptedEventSource& script) {
              script.type("INVD:JOB_REVENUE_PERCENT", std::to_string(s.value)).press("&OK");
            },
            [] { UpdateINV_DRIV(); });
        model.splitStale(job);
        return Clears::None;
      case Op::JobFormResend: {
        tried = true;
        loadJob(no);
        booking::JobFormState form;
        form.request = booking::Request::Change;
        const dict::INV_Record asRead = INV;
        booking::mirrorJobTimes(INV);
        booking::takeOpeningCopy(form, asRead);
        INV.DRIVER_INSTR = INV.DRIVER_INSTR.clip() == "Ring the bell" ? "Ring twice" : "Ring the bell";
        ui::ScriptedEventSource script;
        script.answerAlways("", Button::Yes);
        ui::EventSource* previous = ui::setEventSource(&script);
        if (booking::okJob(form, INV.INV_CHG.value()) == booking::SaveOutcome::Saved) model.splitDone(job);
        ui::setEventSource(previous);
        return Clears::None;
      }
      case Op::ToAccounts:
        if (jobOf(s.job).status.empty()) (void)despatch::moveJobBetweenOpsAndAccts(no);
        return Clears::None;
      case Op::LogOn:
        road.logOn(s.driver);
        return Clears::None;
      case Op::LogOff:
        road.logOff(s.driver);
        return Clears::None;
      case Op::Report: {
        const long long rec = reportedRow(s.driver, s.job, s.row, s.which);
        if (rec == 0) return Clears::None;
        for (int i = 0; i < (s.which == Which::Twice ? 2 : 1); ++i) road.report(s.driver, rec, s.word);
        unread.push_back([this, d = s.driver, rec, reached = s.word != Word::Unreachable] {
          devices.reported(d, rec, reached);
        });
        return Clears::None;
      }
      case Op::PastLimit: {
        const long long rec = reportedRow(s.driver, s.job, RowKind::Job, Which::Latest);
        if (rec == 0) return Clears::None;
        for (int i = 0; i <= server.retryLimit + 1; ++i) road.report(s.driver, rec, Word::Unreachable);
        unread.push_back([this, d = s.driver, rec] { devices.reported(d, rec, false); });
        road.read();
        return Clears::None;
      }
      case Op::Accept:
      case Op::PickUp:
      case Op::Deliver:
        // A device that got the job answers about it: it has what it got when the answer
        // is read.
        unread.push_back([this, d = s.driver, job, had = devices.everHad(s.driver, job)] {
          if (had) devices.answered(d, job);
        });
        road.deviceMessage(s.driver,
                           s.op == Op::Accept ? "MsgType=A" + bar
                           : s.op == Op::PickUp
                               ? "MsgType=P" + bar + "|AtPos=1|Date=" + today + "|Time=10:15:00"
                               : "MsgType=D" + bar + "|AtPos=2|Date=" + today + "|Time=11:30:00|POD=SMITH");
        return Clears::None;
      case Op::PickUpFromDevice:
      case Op::DeliverFromDevice: {
        // The same answers as a device sends them: a pick-up or a delivery names no driver.
        unread.push_back([this, d = s.driver, job, had = devices.everHad(s.driver, job)] {
          if (had) devices.answered(d, job);
        });
        const std::string noDriver = "|JobID=" + std::to_string(no);
        road.deviceMessageFromUnit(
            s.driver, s.op == Op::PickUpFromDevice
                          ? "MsgType=P" + noDriver + "|AtPos=1|Date=" + today + "|Time=10:20:00"
                          : "MsgType=D" + noDriver + "|AtPos=2|Date=" + today + "|Time=11:40:00|POD=JONES");
        return Clears::None;
      }
      case Op::FleetStatus:
        if (road.statusPacket(s.driver, job, s.value) && s.value > 0)
          unread.push_back([this, d = s.driver, job, had = devices.everHad(s.driver, job)] {
            if (had) devices.answered(d, job);
          });
        return Clears::None;
      case Op::Resend:
        // The operator's "Resend Job to Driver" for the driver and the job.
        tried = true;
        onWindow([](ui::ScriptedEventSource& script) { script.press("&Re-Send Job to Driver"); },
                 [&] { ResendJobToDriver(driver, no); });
        return Clears::None;
      case Op::Pay: {
        // His pay statement for the period recorded: each of his open lines is marked paid.
        tried = true;
        if (!readFirstRow(ACCESS_CONTROL, "SELECT * FROM control LIMIT 1", {}) ||
            !readFirstRow(ACCESS_DRIVFILE, "SELECT * FROM drivfile WHERE DRIVER_CODE = ?", {s.driver}))
          return Clears::None;
        const dict::CONTROL_Record control = CONTROL;
        const auto statement = driverpay::prepareStatement(DRIVFILE, control);
        std::string why;
        if (!statement.jobs.empty() && !driverpay::recordStatement(statement, why)) ++said;
        return Clears::None;
      }
      case Op::Read:
        road.read();
        return Clears::None;
      case Op::Send:
        road.send();
        return Clears::None;
      case Op::Delay:
        road.delay();
        return Clears::None;
      case Op::Purge:
        road.purge();
        return Clears::None;
      case Op::Drain:
        return Clears::None;  // run by `drainQueue`
    }
    return Clears::None;
  }

  // What the devices got in the step: each handed row with its job and kind, from the
  // queue as the checker last read it (or as it is now, for a row written and sent in
  // the step).
  void collect(Road& road) {
    for (const Handed& h : road.handed()) {
      ++handedCount;
      auto it = known.find(h.rec);
      if (it == known.end()) {
        db::Statement st;
        std::pair<long long, char> info{0, 0};
        if (st.run("SELECT JOB_NO, MSG_TYPE FROM mdtxout WHERE REC_ID = ?", {h.rec}) && st.fetch()) {
          const std::string type = clip(db::textOf(st, "MSG_TYPE").value_or(""));
          info = {db::integerOf(st, "JOB_NO").value_or(0), type == "JOB"          ? 'J'
                                                           : type == "UNALLOCATE" ? 'C'
                                                           : type == "MESSAGE"    ? 'M'
                                                                                  : '\0'};
        }
        it = known.emplace(h.rec, info).first;
      }
      if (it->second.second) {
        static constexpr const char* kTypes[] = {"JOB", "UNALLOCATE", "MESSAGE"};
        const char w = it->second.second;
        sentRows[h.rec] = {it->second.first, h.driver, kTypes[w == 'J' ? 0 : w == 'C' ? 1 : 2]};
      }
      if (trace)
        std::printf("  sent %lld to driver %d: job %lld %c\n", h.rec, h.driver, it->second.first,
                    it->second.second ? it->second.second : '-');
      // Outdated by the rows that stand after the step (a row the step closed unsent
      // outdates nothing).
      long long newest = 0, newestJob = 0;
      if (it->second.second == 'J' || it->second.second == 'C') {
        db::Statement st;
        if (st.run(
                "SELECT IFNULL(MAX(REC_ID), 0), IFNULL(MAX(IF(MSG_TYPE = 'JOB', REC_ID, 0)), 0) FROM mdtxout "
                "WHERE JOB_NO = ? AND DRIVER = ? AND MSG_TYPE IN ('JOB', 'UNALLOCATE')",
                {it->second.first, h.driver}) &&
            st.fetch()) {
          newest = st.integer(1).value_or(0);
          newestJob = st.integer(2).value_or(0);
        }
      }
      devices.delivered(h.driver, h.rec, it->second.first, it->second.second, newest, newestJob,
                        road.acknowledgesOnSend());
    }
  }
  // The devices' messages sent since the last read, as the server reads them now: a report
  // or an answer tells of the rows sent by then (the server cannot tell it was written
  // before a row went).
  void applyRead() {
    for (const auto& f : unread) f();
    unread.clear();
  }
  void learnRows() {
    for (const auto& [job, rows] : model.tables().rows)
      for (const HoldingModel::Row& r : rows) {
        known[r.rec] = {job, r.type == "JOB" ? 'J' : r.type == "UNALLOCATE" ? 'C' : 'M'};
        if (r.sent) sentRows[r.rec] = {job, r.driver, r.type};
      }
  }

  std::vector<std::string> step(const Step& s, Road& road, DeviceServer& server) {
    if (trace) std::printf("%s\n", stepText(s).c_str());
    const std::string before = tablesText();
    tried = false;
    said = 0;
    const HoldingModel::Clears clears = run(s, road, server);
    if (s.op == Op::Read || s.op == Op::PastLimit ||
        (road.cycleReads() && (s.op == Op::Send || s.op == Op::Delay || s.op == Op::Purge)))
      applyRead();
    collect(road);
    auto broken = model.check(devices, clears, false, s.job ? jobNo(s.job) : 0);
    broken.insert(broken.end(), refusals.begin(), refusals.end());
    refusals.clear();
    learnRows();
    if (tried) {
      const bool changed = tablesText() != before;
      auto& t = tally[textOf(s.op).name];
      ++t.first;
      if (changed) ++t.second;
      // The line form's add, delete and change either change the lines or say why not.
      if (!changed && said == 0 && (s.op == Op::LineAdd || s.op == Op::LineDelete || s.op == Op::LineChange))
        ADD_FAILURE() << stepText(s) << " changed nothing and said nothing";
    }
    if (trace)
      for (const int j : {1, 2}) std::printf("    J%d%s\n", j, model.describe(jobNo(j), devices).c_str());
    return broken;
  }

  // The end of a sequence: every device logged on, every row sent and confirmed on its
  // device, every reply read; then each device's last message about a job must agree with
  // whether its driver holds it.
  std::vector<std::string> drainQueue(Road& road, DeviceServer& server) {
    if (trace) std::printf("drain\n");
    for (const int d : kWithDevice) road.logOn(d);
    road.read();
    applyRead();
    collect(road);
    // Passes until nothing is owed (every row sent, every sent row confirmed), however
    // many that takes (the send step takes three rows a pass); a pass that sends nothing
    // and changes no row of the jobs means nothing more will go, and the checker names
    // what still waits.
    std::vector<std::tuple<long long, bool, std::string>> before;
    for (int pass = 0; pass < 10000; ++pass) {
      const long long handedBefore = handedCount;
      road.send();
      if (road.cycleReads()) applyRead();
      collect(road);
      std::vector<std::string> broken = model.check(devices, HoldingModel::Clears::None, false);
      learnRows();
      if (!broken.empty()) return broken;
      bool waiting = false;
      std::vector<std::tuple<long long, bool, std::string>> now;
      for (const auto& [job, rows] : model.tables().rows)
        for (const HoldingModel::Row& r : rows) {
          now.emplace_back(r.rec, r.sent, r.status);
          if (!r.sent && r.status != "!") waiting = true;
          if (r.sent && r.status == "X" && kWithDevice.count(r.driver)) {
            road.report(r.driver, r.rec, Word::InPda);
            unread.push_back([this, d = r.driver, rec = r.rec] { devices.reported(d, rec, true); });
            waiting = true;
          }
        }
      road.read();
      applyRead();
      collect(road);
      if (!waiting || (now == before && handedCount == handedBefore)) break;
      before = std::move(now);
      (void)server;
    }
    auto broken = model.check(devices, HoldingModel::Clears::None, true);
    learnRows();
    return broken;
  }

  // Runs the steps (drawn from `rng` while `planned` is empty, else `planned`), the
  // checker after each, and the drain. The sequence run and what it broke first, if
  // anything; with `keepGoing` the sequence runs to its end and `kinds` names every break.
  struct Result {
    std::vector<Step> steps;
    std::vector<std::string> broken;
    std::set<std::string> kinds;
  };
  Result sequence(Road& road, DeviceServer& server, std::mt19937_64* rng, const std::vector<Step>& planned,
                  int length, bool keepGoing = false) {
    freshSequence(road, server);
    Result r;
    auto seen = [&](const Step& s, const std::vector<std::string>& broken) {
      for (const std::string& b : broken) r.kinds.insert(kindOf(s, b));
      if (r.broken.empty()) r.broken = broken;
      return !broken.empty() && !keepGoing;
    };
    const int count = rng ? length : static_cast<int>(planned.size());
    for (int i = 0; i < count; ++i) {
      const Step s = rng ? draw(*rng) : planned[static_cast<std::size_t>(i)];
      if (r.broken.empty()) r.steps.push_back(s);
      if (seen(s, s.op == Op::Drain ? drainQueue(road, server) : step(s, road, server)) ||
          ::testing::Test::HasFatalFailure())
        return r;
    }
    if (!r.steps.empty() && r.steps.back().op == Op::Drain) return r;
    Step drain;
    drain.op = Op::Drain;
    if (r.broken.empty()) r.steps.push_back(drain);
    (void)seen(drain, drainQueue(road, server));
    return r;
  }

  // What a break is, by the step that made it and the invariant: the faults the checker
  // was built to find get their own names.
  static std::string kindOf(const Step& s, const std::string& broken) {
    const std::string inv = invariantOf(broken);
    const bool serverOrDevice = s.op == Op::Report || s.op == Op::PastLimit || s.op == Op::Read ||
                                s.op == Op::Delay || s.op == Op::Send || s.op == Op::Drain ||
                                s.op == Op::Purge;
    if (inv == "unheld" && serverOrDevice) return "given-back-unheld";
    if (inv == "old-withdrawal") return "old-withdrawal-resent";
    if (inv == "holder-lacks-it" &&
        (s.op == Op::PastLimit || (s.op == Op::Report && s.word == Word::Unreachable)))
      return "unreachable-ignored";
    if (inv == "non-holder-has-it" && serverOrDevice) return "device-keeps-job";
    if (s.op == Op::TakeOff && (inv == "despatch-cleared" || inv == "stamp-cleared"))
      return "take-off-clears-held";
    if (s.op == Op::TakeOff && (inv == "unheld" || inv == "lines-left")) return "non-holder-despatched";
    return std::string(textOf(s.op).name) + "/" + inv;
  }

  // Which invariant a break names, in a word, for the tally.
  static const char* invariantOf(const std::string& broken) {
    if (broken.find("no driver holds it") != std::string::npos) return "unheld";
    if (broken.find("despatch was cleared") != std::string::npos) return "despatch-cleared";
    if (broken.find("paid line") != std::string::npos) return "paid-line-deleted";
    if (broken.find("desk refused") != std::string::npos) return "refused-again";
    if (broken.find("left the lines") != std::string::npos) return "lines-left";
    if (broken.find("while nobody holds it") != std::string::npos) return "progress-unheld";
    if (broken.find("but not despatched") != std::string::npos) return "held-on-board";
    if (broken.find("outdated withdrawal") != std::string::npos) return "old-withdrawal";
    if (broken.find("outdated job row") != std::string::npos) return "old-job-row";
    if (broken.find("does not hold it") != std::string::npos) return "non-holder-has-it";
    if (broken.find("neither has it") != std::string::npos) return "holder-lacks-it";
    if (broken.find("still waiting") != std::string::npos) return "not-drained";
    if (broken.find("revenue") != std::string::npos) return "revenue";
    if (broken.find("was cleared") != std::string::npos) return "stamp-cleared";
    return "other";
  }

  static std::string brokenText(const Result& r) {
    std::string out = "after step " + std::to_string(r.steps.size()) + " (" + stepText(r.steps.back()) + "):";
    for (const std::string& b : r.broken) out += "\n  " + b;
    return out + "\n  sequence: " + sequenceText(r.steps);
  }

  // The generated sequences on one road: VOK_HOLDING_SEQUENCES of them (default `ci`) from
  // VOK_HOLDING_FIRST_SEED, VOK_HOLDING_STEPS steps each, or the one VOK_HOLDING_REPLAY
  // gives.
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
    const int length = envNumber("VOK_HOLDING_STEPS", kStepsInCi);
    const bool keepGoing = envNumber("VOK_HOLDING_ALL", 0) != 0;  // every break of a sequence
    tally.clear();
    int brokenCount = 0;
    std::map<std::string, int> byStep;  // sequences with a break of each kind
    const auto start = std::chrono::steady_clock::now();
    for (int seed = first; seed < first + count; ++seed) {
      std::mt19937_64 rng(static_cast<std::uint64_t>(seed));
      const Result r = sequence(road, server, &rng, {}, length, keepGoing);
      if (::testing::Test::HasFatalFailure()) return;
      if (r.broken.empty()) continue;
      if (keepGoing)
        for (const std::string& k : r.kinds) ++byStep[k];
      else
        ++byStep[kindOf(r.steps.back(), r.broken.front())];
      if (++brokenCount <= 5) ADD_FAILURE() << "seed " << seed << " " << brokenText(r);
      std::printf("broken: seed %d at step %zu (%s) [%s]: %s\n  sequence: %s\n", seed, r.steps.size(),
                  stepText(r.steps.back()).c_str(), kindOf(r.steps.back(), r.broken.front()).c_str(),
                  r.broken.front().c_str(), sequenceText(r.steps).c_str());
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        1000.0;
    std::string steps;
    for (const auto& [name, n] : byStep) steps += " " + name + ":" + std::to_string(n);
    std::printf("%d sequences of %d steps from seed %d: %d broke the model (%.1f s); broken by%s\n", count,
                length, first, brokenCount, seconds, steps.empty() ? " none" : steps.c_str());
    std::string took;
    for (const auto& [name, t] : tally)
      took += " " + name + ":" + std::to_string(t.second) + "/" + std::to_string(t.first);
    std::printf("steps that changed the tables, of those tried:%s\n", took.c_str());
    EXPECT_EQ(brokenCount, 0);
    // A run long enough to meet every step must see each desk step change the tables, and
    // the take-off tried at every stage of a job: a step that never takes effect tests
    // nothing.
    if (count * length >= 3000 && !std::getenv("VOK_HOLDING_ALL")) {
      for (const char* name : {"line-add", "line-delete", "line-change", "percent", "resend",
                               "job-form-resend", "remove-from-device", "pay"})
        EXPECT_GT(tally[name].second, 0) << name << " never changed the tables";
      for (const char* stage : {"waiting", "picked up", "delivered", "in accounts"})
        EXPECT_GT(tally[std::string("take-off ") + stage].first, 0) << "no take-off of a job " << stage;
    }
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

  const bool trace = envNumber("VOK_HOLDING_TRACE", 0) != 0;  // each step and each row sent, printed
  Devices devices;
  HoldingModel model{{jobNo(1), jobNo(2)}, kDrivers, kWithDevice};
  std::map<long long, std::pair<long long, char>> known;  // queue row: its job and kind
  struct SentRow {
    long long job = 0;
    int driver = 0;
    std::string type;
  };
  std::map<long long, SentRow> sentRows;      // every row sent in the sequence, also those gone since
  std::vector<std::function<void()>> unread;  // what the devices' messages not yet read will tell
  long long handedCount = 0;                  // rows handed to the devices so far
  std::vector<std::string> refusals;          // desk moves refused that the model says must go
  bool tried = false;  // the step's window or road ran (it was not skipped: no line, not despatched)
  int said = 0;        // the messages the step's windows and the desk's rules showed
  // Per step kind (and the take-off per stage): how often it was tried and how often it
  // changed the tables.
  std::map<std::string, std::pair<int, int>> tally;
};

// msglane and QuilloCon give a job up at their first unreachable report past one retry;
// the send step reads three rows at a time, so a queue meets its batch edge.
struct TableServer {
  explicit TableServer(Variant v) : server(v) {
    server.open();
    server.retryLimit = 1;
    server.sendBatch = 3;
  }
  DeviceServer server;
};

// tarnCon logged in to the fleet system of our own, retrying once, no delay between jobs,
// three rows a send pass.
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
    t.server.sendBatch = 3;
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
    {"generated, seed 127: the line form gives the paid line of a \"Message Only\" driver to another driver",
     "allocate J1 D7; hand-message J1 D7 D8; pay D8; line-change J1 D8 D9"},
    {"the driver handed over from given the job again before his withdrawal went, and handed over "
     "once more before his new job message went",
     "job-form-resend J1; send; read; to-accounts J2; report D9 J2 withdrawal unreachable twice; "
     "percent J2 D10 50; report D7 J2 control in-pda older; read; read; hand-message J1 D10 D8; "
     "allocate J2 D9; log-on D9; read; purge; log-on D9; read; accept D9 J2; read; "
     "past-limit D8 J1; hand-after J1 D8 D9; allocate-behind J1 D10; allocate J1 D9; "
     "report D9 J1 control in-pda; read; past-limit D9 J1; read; purge; hand-message J1 D10 D7; "
     "send; allocate J1 D8; report D9 J2 job in-pda older; send; hand-before J2 D9 D7; "
     "allocate J1 D10; percent J1 D10 50; mark J1 D8; past-limit D9 J1; allocate-behind J2 D9; "
     "purge; hand-after J2 D9 D10; take-off J1 D8; remove-from-device J1 D10; job-form-resend J2; "
     "purge"},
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
    {"his job message given up by the retry pass after an older withdrawal of his went: the "
     "withdrawal still goes",
     "allocate J1 D9; percent J1 D9 60; take-off J1 D9; percent J2 D10 30; line-delete J2 D7; read; "
     "allocate J1 D10; line-add J2 D9; read; take-off J2 D8; send; delay; allocate J1 D7; "
     "report D8 J2 withdrawal unreachable never-sent; allocate-behind J2 D8; send; "
     "allocate-behind J2 D8; log-on D9; mark J2 D8; send; allocate-behind J2 D10; past-limit D8 J2; "
     "take-off J2 D10; report D9 J1 message in-server; purge; send; hand-before J1 D7 D8; read; "
     "send; mark J2 D8; log-on D7; hand-after J2 D8 D7; hand-after J2 D8 D9; hand-before J1 D8 D9; "
     "delay; allocate J2 D9; report D8 J2 job in-server; past-limit D9 J2; read; "
     "hand-before J1 D9 D9; past-limit D7 J2; allocate-behind J1 D10; run D8; send; read; "
     "accept D9 J1; report D9 J1 job in-pda twice; past-limit D7 J2; delay; allocate-behind J1 D10; "
     "allocate J2 D7; report D9 J1 job in-server; delay; report D9 J1 job in-pda; delay; "
     "run-behind D8; send; allocate-behind J1 D7; hand-before J1 D7 D8; delay"},
    {"a sent withdrawal not yet confirmed, then the driver allocated again and taken off again "
     "before the send step",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; take-off J1 D7; send; "
     "allocate J1 D7; take-off J1 D7; send"},
    {"taken off, allocated again and taken off again, all before the send step",
     "log-on D7; read; allocate J1 D7; send; report D7 J1 job in-pda; read; take-off J1 D7; "
     "allocate J1 D7; take-off J1 D7; send"},
    {"a picked-up job handed over after its pick-up, then the new driver's message past its limit",
     "log-on D7; log-on D8; read; allocate J1 D7; send; send; send; report D7 J1 job in-pda; read; pick-up "
     "D7 J1; "
     "read; hand-after J1 D7 D8; send; send; past-limit D8 J1; read; send"},
    {"a withdrawal reported unreachable after the driver was allocated again, then sent and retried",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; take-off J1 D7; send; "
     "allocate J1 D7; report D7 J1 withdrawal unreachable; read; send; send; report D7 J1 job in-pda; read; "
     "delay; "
     "send"},
    {"the driver handed over from accepts late, then the new driver's message is unreachable",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; hand-before J1 D7 D8; "
     "accept D7 J1; read; log-on D8; read; send; send; send; past-limit D8 J1; read"},
    {"one driver's delivery while the withdrawal of the driver taken off beside him waits",
     "log-on D7; log-on D8; read; allocate J1 D7; allocate J1 D8; send; send; send; report D7 J1 job in-pda; "
     "report D8 J1 job in-pda; read; log-off D7; read; take-off J1 D7; deliver D8 J1; read; send"},
    {"the device confirms its job after the job was given back",
     "log-on D7; read; allocate J1 D7; send; send; past-limit D7 J1; report D7 J1 job in-pda; read; send"},
    {"a report on a withdrawal never sent",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; log-off D7; read; "
     "take-off J1 D7; report D7 J1 withdrawal in-pda never-sent; read; log-on D7; read; send; send; send"},
    {"the other driver's job withdrawn from his device only, then the first driver taken off",
     "allocate J1 D7; allocate J1 D8; remove-from-device J1 D8; send; take-off J1 D7"},
    {"a line added on the driver line form, then the first driver taken off a picked-up job",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; pick-up D7 J1; read; "
     "line-add J1 D8; take-off J1 D7"},
    {"the driver handed over from picks up the job given back to the board",
     "log-on D7; log-on D8; read; allocate J1 D7; send; send; send; report D7 J1 job in-pda; read; "
     "hand-before J1 D7 D8; send; send; past-limit D8 J1; accept D7 J1; pick-up D7 J1; read"},
    {"a message only to another driver of a delivered job, then its only holder taken off",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; deliver D7 J1; read; "
     "hand-message J1 D7 D8; take-off J1 D7"},
    {"a line deleted on the driver line form while his device has the job",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; line-delete J1 D7; send"},
    {"the job form sends a changed job again after its first driver was taken off",
     "log-on D7; log-on D8; read; allocate J1 D7; send; send; send; report D7 J1 job in-pda; read; take-off "
     "J1 D7; "
     "send; report D7 J1 withdrawal in-pda; read; allocate J1 D8; send; job-form-resend J1; send"},
    {"fixed percentages adding up to less than the charge, then a driver taken off",
     "allocate J1 D7; allocate J1 D8; allocate J1 D9; percent J1 D7 50; percent J1 D8 30; allocate J1 D10; "
     "take-off J1 D9; percent J1 D10 60; allocate J1 D9; take-off J1 D9"},
    {"a withdrawal left for a later batch, then the driver allocated again behind and taken off again",
     "log-on D8; read; send; allocate J1 D8; send; take-off J1 D8; log-on D7; log-on D9; read; send; "
     "allocate-behind J1 D8; take-off J1 D8; send; send; send"},
    {"a late pick-up read after the driver was given the job again, then his new job message unreachable",
     "log-on D7; read; allocate J1 D7; send; send; report D7 J1 job in-pda; read; take-off J1 D7; send; "
     "pick-up D7 J1; allocate J1 D7; read; send; past-limit D7 J1; read; send"},
    {"generated, seed 1331 (msglane, QuilloCon): the job form's save sends again a job row its driver's "
     "newer "
     "one outdates",
     "past-limit D7 J2; hand-before J1 D7 D9; take-off J1 D9; log-on D9; send; read; "
     "report D7 J1 job in-pda; report D9 J1 message in-pda; mark J1 D8; read; delay; run-behind D9; "
     "report D8 J2 withdrawal in-pda; hand-after J1 D8 D10; read; send; "
     "report D8 J2 withdrawal unreachable; allocate-behind J1 D8; percent J2 D7 0; send; "
     "report D9 J1 control in-server; take-off J1 D8; allocate J1 D7; report D8 J2 withdrawal in-pda; "
     "allocate J2 D9; send; allocate J2 D9; report D9 J2 job unreachable; line-add J2 D10; delay; "
     "allocate J2 D9; line-add J2 D8; take-off J2 D9; allocate J2 D10; allocate J1 D8; "
     "report D8 J1 withdrawal in-pda; mark J2 D9; take-off J1 D7; pick-up D9 J2; "
     "report D9 J1 job unreachable; purge; allocate J1 D9; log-on D9; report D9 J2 job in-pda older; "
     "run D9; send; allocate-behind J1 D9; read; report D9 J2 job in-pda; allocate J2 D7; "
     "remove-from-device J2 D7; read; log-off D8; send; line-add J2 D8; accept D9 J1; pick-up D9 J1; send; "
     "job-form-resend J2; send"},
};

}  // namespace vok::test::holding
