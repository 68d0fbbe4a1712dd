/*
 * Runs a program's cycles one after another on the calling thread and sleeps between them on the
 * stop signal. run() gives each cycle a fresh CycleSteps; waitForNextCycle() then waits for the
 * due time and lets the work between cycles run when it is woken early. That work may change the
 * interval, so both loops read it again.
 */
#include "platform/service/service_cycle.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/service/stop_signal.h"

namespace vok::service {

std::string heartbeatText(Date day, Time time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, hs = 0;
  day.toYmd(y, mo, d);
  time.toHms(h, mi, s, hs);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d, mo, y, h, mi, s);
  return buf;
}

bool CycleSteps::run(std::string_view name, const std::function<void()>& step) {
  if (stopping()) return false;
  if (observer_ && *observer_) (*observer_)("begin", name);
  step();
  // Noted after the step returns, so a step that throws is not reported as the last one run.
  last_ = name;
  if (observer_ && *observer_) (*observer_)("end", name);
  return true;
}

bool CycleSteps::stopping() const { return StopSignal::requested(); }

CycleSteps::Observer stepTraceFromEnvironment() {
  const char* path = std::getenv("VOK_SERVICE_STEP_TRACE");
  if (!path || !*path) return {};
  std::string file = path;
  return [file](std::string_view event, std::string_view step) {
    std::ofstream f(file, std::ios::app);
    f << event << ' ' << step << '\n';
  };
}

bool ServiceTimer::waitForNextCycle() {
  using Clock = std::chrono::steady_clock;
  // Counted from the end of the cycle: one that takes 3 s with an interval of 5 s starts again
  // after 8 s.
  auto due = Clock::now() + std::chrono::milliseconds(intervalMs_);
  for (;;) {
    // Rounded up, so that 0.4 ms left waits 1 ms rather than counting as due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    if (left <= 0) return StopSignal::requested();
    if (StopSignal::waitFor(static_cast<int>(left))) return true;
    if (!between_) continue;
    const int before = intervalMs_;
    between_();
    // A new period counts from the moment it was set; a timer set off waits in run().
    if (intervalMs_ != before) {
      if (intervalMs_ <= 0) return StopSignal::requested();
      due = Clock::now() + std::chrono::milliseconds(intervalMs_);
    }
  }
}

std::string ServiceTimer::run(const std::function<void(CycleSteps&)>& cycle) {
  std::string last;
  while (!StopSignal::requested()) {
    if (intervalMs_ <= 0) {
      // The timer is off: wait for a stop (or a change of the timer by the status).
      if (!StopSignal::waitFor(1000) && between_) between_();
      continue;
    }
    CycleSteps steps(&observer_);
    ++cycles_;
    cycle(steps);
    // A cycle that ran no step keeps the name from an earlier one.
    if (!steps.lastStep().empty()) last = steps.lastStep();
    if (waitForNextCycle()) break;
  }
  return last;
}

}  // namespace vok::service
