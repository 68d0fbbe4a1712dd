#pragma once
// How voksched runs over the service skeleton: its names, its ten-minute cycle (at
// least one minute) and its window's "Cycle every ... minutes".
#include "integration/library/service_runner.h"

namespace vok::integration {

inline ImportProgram schedulerProgram() {
  ImportProgram program;
  program.identity = {"VOK_Scheduler", "VOK Scheduler from Varno", "VOK Scheduler from Varno"};
  program.captionPrefix = "VOK Scheduler started at ";
  program.defaultSeconds = 600;
  program.leastSeconds = 60;
  program.initialiseApp = false;
  program.cycleField = service::CycleField::Minutes;
  return program;
}

}  // namespace vok::integration
