// The service skeleton on its own: switches, the systemd unit written into and removed
// from a temporary unit folder, the one-instance lock, the daily log, the heartbeat text
// and the timer cycle that stops between steps.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/service/daily_log.h"
#include "platform/service/instance_lock.h"
#include "platform/service/service_cycle.h"
#include "platform/service/service_switches.h"
#include "platform/service/stop_signal.h"
#include "platform/service/systemd_unit.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace vok;
using namespace vok::service;

namespace {

struct ServiceFolder : vok::test::TempFolder {
  ServiceFolder() : TempFolder("vok-service") {}
};

// Binary mode keeps the "\r\n" line ends that the log test compares. A missing file reads as an
// empty string.
std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The first field names the unit file, VokTestService.service, and the last one ends up in both
// its After= and Wants= lines.
ServiceIdentity identity() {
  return {"VokTestService", "Vok Test Service", "Vok test service", "mariadb.service"};
}

}  // namespace

TEST(ServiceSwitchesTest, EachSwitchMapsToItsAction) {
  struct Case {
    std::vector<const char*> args;
    ServiceAction action;
    bool silent;
    bool exe;
  };
  // The mixed case of "/ISS" and "/Rs" is deliberate: switches are matched whatever their case.
  // The bare program name must give Run with both flags off.
  const std::vector<Case> cases = {
      {{"prog"}, ServiceAction::Run, false, false},
      {{"prog", "/exe"}, ServiceAction::Run, false, true},
      {{"prog", "/ISS"}, ServiceAction::InstallAndStart, false, false},
      {{"prog", "/is", "/silent"}, ServiceAction::Install, true, false},
      {{"prog", "/Rs"}, ServiceAction::Remove, false, false},
  };
  for (const auto& c : cases) {
    // The list includes the program name, as argv does, so the count passed is one more than the
    // number of switches.
    const auto s = parseServiceSwitches(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(s.action, c.action) << c.args.back();
    EXPECT_EQ(s.silent, c.silent) << c.args.back();
    EXPECT_EQ(s.exe, c.exe) << c.args.back();
  }
  // The result must hold neither the program name nor the switch that was recognised, just the
  // argument left over.
  const char* other[] = {"prog", "/exe", "--x"};
  EXPECT_EQ(parseServiceSwitches(3, other).others, std::vector<std::string>{"--x"});
}

TEST(ServiceUnitTest, InstallWritesTheUnitAndRemoveDeletesIt) {
  ServiceFolder units;
  // The environment belongs to the whole process and this value outlives the test. A test that
  // needs another value sets its own and puts "none" back.
  setenv("VOK_SYSTEMCTL", "none", 1);
  const auto r = installUnit(identity(), "/opt/vok/bin/msglane", "/opt/vok/bin", units.path.string(), true);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string text = readAll(units.path / "VokTestService.service");
  EXPECT_NE(text.find("After=network.target mariadb.service\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Wants=mariadb.service\n"), std::string::npos);
  EXPECT_NE(text.find("ExecStart=\"/opt/vok/bin/msglane\" /exe /silent\n"), std::string::npos);
  EXPECT_NE(text.find("KillSignal=SIGTERM\n"), std::string::npos);
  EXPECT_NE(text.find("WorkingDirectory=/opt/vok/bin\n"), std::string::npos);
  // The leading line break ties User= to the start of a line, and the single string also demands
  // that Group= follows directly.
  EXPECT_NE(text.find("\nUser=vok\nGroup=vok\n"), std::string::npos) << "never root";
  // Nothing half-written stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(units.path), fs::directory_iterator()), 1);

  const auto removed = removeUnit(identity(), units.path.string());
  EXPECT_TRUE(removed.ok) << removed.message;
  EXPECT_FALSE(fs::exists(units.path / "VokTestService.service"));
  EXPECT_FALSE(removeUnit(identity(), units.path.string()).ok) << "a second removal finds nothing";
}

TEST(ServiceUnitTest, PathsAUnitCannotCarryAreRefused) {
  ServiceFolder units;
  setenv("VOK_SYSTEMCTL", "none", 1);
  // Each path would spoil the unit in its own way: one is relative, one has a line break that
  // would add a directive, one has a quote that would end the quoted ExecStart path, and one has a
  // percent sign, which systemd expands.
  for (const char* exe :
       {"relative/msglane", "/opt/vok\nExecStartPre=/bin/rm", "/opt/\"vok\"/msglane", "/opt/%h"}) {
    EXPECT_FALSE(installUnit(identity(), exe, "/opt", units.path.string(), false).ok) << exe;
  }
  // The refusal has to come before anything is written, so not even a partial file may be found.
  EXPECT_TRUE(fs::is_empty(units.path));
  EXPECT_FALSE(
      installUnit(identity(), "/opt/vok/msglane", "/opt", (units.path / "missing").string(), false).ok);
}

// A real install (systemctl in use) makes the service user when it is missing; useradd
// here is a script that writes down how it was asked.
TEST(ServiceUnitTest, AnInstallMakesTheMissingServiceUserAndNoOther) {
  ServiceFolder units;
  const fs::path script = units.path / "useradd", asked = units.path / "asked";
  {
    std::ofstream f(script);
    // The script appends, so a second call would add a second line. Comparing the whole file
    // therefore proves both the arguments and that there was one call.
    f << "#!/bin/sh\necho \"$@\" >> '" << asked.string() << "'\n";
  }
  // This comes after the block that closes the stream, because Linux will not execute a file that
  // is still open for writing.
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directory(units.path / "units");
  // /bin/true succeeds whatever its arguments, so the install takes its full path without touching
  // the machine's systemd.
  setenv("VOK_SYSTEMCTL", "/bin/true", 1);
  setenv("VOK_USERADD", script.c_str(), 1);
  setenv("VOK_SERVICE_USER", "vok-test-missing", 1);
  const auto r = installUnit(identity(), "/opt/vok/msglane", "/opt", (units.path / "units").string(), false);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(readAll(asked),
            "--system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "
            "vok-test-missing\n");
  EXPECT_NE(readAll(units.path / "units" / "VokTestService.service").find("User=vok-test-missing\n"),
            std::string::npos);
  // A user that exists is taken as it is.
  setenv("VOK_SERVICE_USER", "root", 1);
  // The record of the first call has to go, or its presence would hide whether useradd was asked
  // again for a user that exists.
  fs::remove(asked);
  EXPECT_TRUE(installUnit(identity(), "/opt/vok/msglane", "/opt", (units.path / "units").string(), false).ok);
  EXPECT_FALSE(fs::exists(asked));
  // A name no unit or useradd should see is refused.
  setenv("VOK_SERVICE_USER", "vok\nExecStartPre=/bin/rm", 1);
  EXPECT_FALSE(
      installUnit(identity(), "/opt/vok/msglane", "/opt", (units.path / "units").string(), false).ok);
  // These are put back by hand because the environment is shared with the tests that run after
  // this one in the same process.
  unsetenv("VOK_SERVICE_USER");
  unsetenv("VOK_USERADD");
  setenv("VOK_SYSTEMCTL", "none", 1);
}

TEST(ServiceUnitTest, AFailingSystemctlIsToldNotHidden) {
  ServiceFolder units;
  setenv("VOK_USERADD", "none", 1);
  // /bin/false always exits with a failure, and useradd is switched off above, so systemctl is
  // what fails here.
  setenv("VOK_SYSTEMCTL", "/bin/false", 1);
  const auto r = installUnit(identity(), "/opt/vok/msglane", "/opt", units.path.string(), true);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("failed"), std::string::npos) << r.message;
  setenv("VOK_SYSTEMCTL", "none", 1);
  unsetenv("VOK_USERADD");
}

TEST(ServiceLockTest, OneInstancePerName) {
  ServiceFolder locks;
  // All three locks live in one process, so the lock must also refuse a second holder there. A
  // POSIX record lock taken with fcntl belongs to the whole process and would let `second` in.
  InstanceLock first, second, other;
  ASSERT_TRUE(first.acquire(locks.path.string(), "VokTestService"));
  EXPECT_FALSE(second.acquire(locks.path.string(), "VokTestService"));
  EXPECT_TRUE(other.acquire(locks.path.string(), "OtherService"));
  first.release();
  EXPECT_TRUE(second.acquire(locks.path.string(), "VokTestService"));
  // `first` was released above, so the refusal is about the name, which would lead out of the lock
  // folder.
  EXPECT_FALSE(first.acquire(locks.path.string(), "../escape"));
}

TEST(ServiceLogTest, OneFilePerDayNamedByItsDate) {
  ServiceFolder logs;
  DailyLog compact(logs.path.string(), "msglane_", LogDate::Compact, ".log");
  DailyLog dashed(logs.path.string(), "QuilloLog_", LogDate::Dashed, ".txt");
  // The last day of a month is chosen so that the following day has to change the month in the
  // name too, from 20240131 to 20240201.
  const Date day = Date::fromYmd(2024, 1, 31);
  EXPECT_EQ(compact.pathFor(day), (logs.path / "msglane_20240131.log").string());
  EXPECT_EQ(dashed.pathFor(day), (logs.path / "QuilloLog_2024-01-31.txt").string());
  EXPECT_EQ(compact.pathFor(day + 1), (logs.path / "msglane_20240201.log").string()) << "the next day's file";
  // The second argument takes the place of the log's own ending, which gives a sister file for the
  // same day.
  EXPECT_EQ(compact.pathFor(day, ".sqlerr"), (logs.path / "msglane_20240131.sqlerr").string());

  ASSERT_TRUE(compact.appendRaw("one\r\n"));
  ASSERT_TRUE(compact.appendRaw("two\r\n"));
  EXPECT_EQ(readAll(compact.pathFor()), "one\r\ntwo\r\n");
  // appendLine drops trailing blanks, cuts to the given length and adds the line end, where
  // appendRaw writes its text as it stands. The 1500 characters become 1000 plus "\r\n", so the
  // limit does not count the line end.
  ASSERT_TRUE(dashed.appendLine("a line   ", 1000));
  ASSERT_TRUE(dashed.appendLine(std::string(1500, 'x'), 1000));
  EXPECT_EQ(readAll(dashed.pathFor()), "a line\r\n" + std::string(1000, 'x') + "\r\n");

  DailyLog missing((logs.path / "nowhere").string(), "x_", LogDate::Compact, ".log");
  EXPECT_FALSE(missing.appendRaw("lost")) << "a missing folder leaves the log unwritten";
}

TEST(ServiceCycleTest, HeartbeatTextIsDateBlankTime) {
  // The day comes first, so 5 March is "05/03/2024". The 50 hundredths are dropped and do not
  // round the 9 seconds up.
  EXPECT_EQ(heartbeatText(Date::fromYmd(2024, 3, 5), Time::fromHms(7, 8, 9, 50)), "05/03/2024 07:08:09");
}

TEST(ServiceCycleTest, StopIsTakenBetweenSteps) {
  // The handler must be in place before the raise below, since the default action of SIGTERM would
  // end the test program. The reset clears a stop that an earlier test may have left in the shared
  // state.
  StopSignal::install();
  StopSignal::reset();
  ServiceTimer timer;
  timer.setIntervalMs(1);
  std::vector<std::string> trace;
  timer.setObserver([&](std::string_view event, std::string_view step) {
    trace.push_back(std::string(event) + " " + std::string(step));
  });
  const std::string last = timer.run([&](CycleSteps& steps) {
    steps.run("first", [] {});
    // SIGTERM arrives while the second step works: the step still ends.
    steps.run("second", [] { ASSERT_EQ(raise(SIGTERM), 0); });
    // The cycle's function is not broken off by the stop, so this call is still made. It has to
    // return without running its body or telling the observer, which is why the trace ends at "end
    // second".
    steps.run("third", [] { ADD_FAILURE() << "a step after the stop ran"; });
  });
  EXPECT_EQ(last, "second");
  // A cycle cut short by a stop still counts as one.
  EXPECT_EQ(timer.cycles(), 1u);
  EXPECT_EQ(trace, (std::vector<std::string>{"begin first", "end first", "begin second", "end second"}));
  StopSignal::reset();
}

TEST(ServiceCycleTest, ANewIntervalCountsFromItsChange) {
  StopSignal::reset();
  ServiceTimer timer;
  timer.setIntervalMs(600000);  // ten minutes: the test would never see a second cycle
  int asked = 0;
  timer.setBetweenCycles([&] {
    ++asked;
    timer.setIntervalMs(20);  // the operator types a shorter cycle
  });
  int ran = 0;
  const auto start = std::chrono::steady_clock::now();
  // The first cycle nudges, the wait after it wakes at once and runs the callback, which sets 20
  // ms. The second cycle then comes after that short wait and asks for the stop.
  timer.run([&](CycleSteps& steps) {
    steps.run("count", [&] {
      if (++ran == 1) StopSignal::nudge();  // the operator's request arrives during the first cycle
      if (ran == 2) StopSignal::request();
    });
  });
  EXPECT_EQ(ran, 2);
  EXPECT_GE(asked, 1);
  // A little slack is allowed for extra wakes, but a wait that looped without sleeping would push
  // this number far higher.
  EXPECT_LE(asked, 3) << "the wait does not spin through its last millisecond";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
      << "the second cycle came one new interval after the change, not at the old due time";
  StopSignal::reset();
}

TEST(ServiceCycleTest, CyclesRepeatOnTheTimerUntilStopped) {
  StopSignal::reset();
  ServiceTimer timer;
  timer.setIntervalMs(1);
  int ran = 0;
  timer.run([&](CycleSteps& steps) {
    steps.run("count", [&] {
      // The stop is asked for inside the fifth cycle, so a sixth must not start although its
      // interval is just 1 ms.
      if (++ran == 5) StopSignal::request();
    });
  });
  EXPECT_EQ(ran, 5);
  EXPECT_EQ(timer.cycles(), 5u);
  StopSignal::reset();
}
