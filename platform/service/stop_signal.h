#pragma once
// The stop request of a background program: SIGTERM (systemd's stop) or SIGINT (Ctrl+C
// in a terminal) only sets a flag and wakes the waiting timer; the cycle looks at the
// flag between its steps, so a step is never cut off half way.
namespace vok::service {

class StopSignal {
 public:
  // Installs the handlers (once per process).
  static void install();
  static bool requested();
  // Asks for the stop from inside the program (the status window's close, tests).
  static void request();
  // Forgets an earlier request (tests that run several loops in one process).
  static void reset();
  // Waits up to `milliseconds` (negative: without end); true when a stop was asked.
  // A nudge ends the wait early as well (false then).
  static bool waitFor(int milliseconds);
  // Wakes the waiting timer without stopping: the operator asked for something that
  // the program does between two cycles.
  static void nudge();
};

}  // namespace vok::service
