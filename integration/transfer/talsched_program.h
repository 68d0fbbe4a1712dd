#pragma once
// How talsched runs over the service skeleton: its names, its cycle of `minutes` (60
// unless "/minutes=N") and its window's "Cycle every ... minutes".
#include "integration/library/service_runner.h"

namespace vok::integration {

inline ImportProgram talschedProgram(int minutes) {
  ImportProgram program;
  program.identity = {"TALMER_Scheduler", "TALMER Scheduler from Varno", "TALMER Scheduler from Varno"};
  program.captionPrefix = "TALMER COURIER Job Transfers started at ";
  program.defaultSeconds = minutes * 60;
  program.cycleField = service::CycleField::Minutes;
  return program;
}

}  // namespace vok::integration
