#pragma once
// The timer-driven processing cycle of a background program. Every `seconds` one cycle
// runs; cycles never overlap (a long cycle delays the next one). A cycle is made of
// named steps; before each step the stop request is looked at, so SIGTERM ends the
// program after the step under way, never inside it. With 0 seconds the timer is off:
// no cycle runs until a value above 0 is set.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"

namespace vok::service {

// The heartbeat value a cycle stores: the date as dd/mm/yyyy, a blank, the time as
// hh:mm:ss.
std::string heartbeatText(Date day, Time time);

class CycleSteps {
 public:
  // What hears of each step beginning and ending (a trace for tests and the status).
  using Observer = std::function<void(std::string_view event, std::string_view step)>;

  explicit CycleSteps(const Observer* observer = nullptr) : observer_(observer) {}
  // Runs `step` unless a stop was asked; false when it was not run.
  bool run(std::string_view name, const std::function<void()>& step);
  // The cycle stops taking steps (its remaining work waits for the next cycle).
  bool stopping() const;
  const std::string& lastStep() const { return last_; }

 private:
  const Observer* observer_;
  std::string last_;
};

// The trace of a cycle's steps that tests and operators ask for with
// $VOK_SERVICE_STEP_TRACE (a file: one "begin <step>" and "end <step>" line each); none
// without it.
CycleSteps::Observer stepTraceFromEnvironment();

class ServiceTimer {
 public:
  explicit ServiceTimer(int seconds = 5) : intervalMs_(seconds * 1000) {}
  void setSeconds(int seconds) { intervalMs_ = seconds < 0 ? 0 : seconds * 1000; }
  int seconds() const { return intervalMs_ / 1000; }
  // The interval in milliseconds (tests run many cycles quickly).
  void setIntervalMs(int milliseconds) { intervalMs_ = milliseconds < 0 ? 0 : milliseconds; }
  void setObserver(CycleSteps::Observer observer) { observer_ = std::move(observer); }
  // Runs whenever the wait between two cycles is woken by a nudge (the operator's
  // requests); the wait then goes on to the cycle's due time, or, when the work set a
  // new interval, to one whole new interval from then.
  void setBetweenCycles(std::function<void()> work) { between_ = std::move(work); }

  // Runs cycles until a stop is asked; the first cycle runs at once. Returns the last
  // step run.
  std::string run(const std::function<void(CycleSteps&)>& cycle);
  std::uint64_t cycles() const { return cycles_; }

 private:
  int intervalMs_;
  std::uint64_t cycles_ = 0;
  CycleSteps::Observer observer_;
  std::function<void()> between_;

  // Waits for the next cycle, doing the work between cycles on each nudge; true when a
  // stop was asked.
  bool waitForNextCycle();
};

}  // namespace vok::service
