// The one body of the background programs, run in-process with a work that keeps a
// journal: the libraries start before the work and stop after it, the status and the
// ending are logged, "/seconds=N" is raised to the least, a work that does not open ends
// the run with 2, and no library start means no work at all.
#include "platform/service/background_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/service/stop_signal.h"

namespace fs = std::filesystem;
using namespace vok;
using namespace vok::service;

namespace {

using Journal = std::vector<std::string>;

// A work that writes what happens to it into the journal, and asks the program to stop
// in its first cycle.
class JournalWork final : public BackgroundWork {
 public:
  JournalWork(Journal& journal, bool opens) : journal_(journal), opens_(opens) {}
  ~JournalWork() override { journal_.push_back("work gone"); }
  bool open() override {
    journal_.push_back("open");
    return opens_;
  }
  void cycle(CycleSteps& steps) override {
    steps.run("work", [&] { journal_.push_back("cycle"); });
    StopSignal::request();
  }
  void logLine(const std::string& text) override { journal_.push_back("log: " + text); }
  std::string logFileName() const override { return "/var/log/vok/journal.log"; }
  void show(ServiceStatus&) override {}
  void close() override { journal_.push_back("close"); }

 private:
  Journal& journal_;
  bool opens_;
};

// A program folder and lock folder of the test's own; the current folder put back.
class BackgroundProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vok_body_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    setenv("VOK_SERVICE_HOME", folder_.c_str(), 1);
    setenv("VOK_LOCK_DIR", folder_.c_str(), 1);
    unsetenv("VOK_SERVICE_STEP_TRACE");
    previous_ = fs::current_path();
    StopSignal::reset();
  }
  void TearDown() override {
    fs::current_path(previous_);
    unsetenv("VOK_SERVICE_HOME");
    unsetenv("VOK_LOCK_DIR");
    fs::remove_all(folder_);
    StopSignal::reset();
  }
  BackgroundProgram program(bool starts) {
    BackgroundProgram p;
    p.identity = {"vok_body_test", "body test", "body test"};
    p.caption = [] { return std::string("Body test started at 06:00:00"); };
    p.defaultSeconds = 60;
    p.leastSeconds = 10;
    p.start = [this, starts](const std::function<void(const std::string&)>& tell) {
      journal.push_back("start");
      if (!starts) tell("no database");
      return starts;
    };
    p.stop = [this] { journal.push_back("stop"); };
    return p;
  }
  int run(const BackgroundProgram& p, bool opens, std::vector<const char*> args) {
    return runBackgroundProgram(p, static_cast<int>(args.size()), args.data(), [&](const ServiceSwitches&) {
      journal.push_back("make");
      return std::make_unique<JournalWork>(journal, opens);
    });
  }
  Journal journal;

 private:
  fs::path folder_;
  fs::path previous_;
};

TEST_F(BackgroundProgramTest, LibrariesAroundTheWorkAndTheRunLogged) {
  EXPECT_EQ(run(program(true), true, {"body", "/silent", "/seconds=3"}), 0);
  const Journal expected{
      "start",
      "make",
      "open",
      "log: Body test started at 06:00:00; seconds between each loop: 10; log file: /var/log/vok/journal.log",
      "cycle",
      "close",
      "log: body test stopped after the step \"work\" of cycle 1",
      "work gone",
      "stop",
  };
  EXPECT_EQ(journal, expected) << "3 seconds raised to the least 10; the work ends before the libraries stop";
}

TEST_F(BackgroundProgramTest, AWorkThatDoesNotOpenEndsTheRunWithTwo) {
  EXPECT_EQ(run(program(true), false, {"body", "/silent"}), 2);
  EXPECT_EQ(journal, (Journal{"start", "make", "open", "work gone", "stop"}));
}

TEST_F(BackgroundProgramTest, NoLibrariesNoWork) {
  EXPECT_EQ(run(program(false), true, {"body", "/silent"}), 1);
  EXPECT_EQ(journal, Journal{"start"});
}

}  // namespace
