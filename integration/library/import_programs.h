#pragma once
// How the three import programs run over the service skeleton: their names, captions
// and cycles. Each shows its status window when run by hand on a display ("Seconds
// between each loop", the tray, the service buttons of its unit).
#include "integration/library/service_runner.h"

namespace vok::integration {

// vokxml: the client XML job import; 60 seconds, at least 10, the halt flag honoured.
inline ImportProgram clientImportProgram() {
  ImportProgram program;
  program.identity = {"vok_xml_server", "vok xml server", "vok xml server"};
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  program.defaultSeconds = 60;
  program.leastSeconds = 10;
  program.initialiseApp = true;
  return program;
}

// xjobgate: the older client XML job import; 60 seconds.
inline ImportProgram olderImportProgram() {
  ImportProgram program;
  program.identity = {"VOK_Job_Import", "VOK Job Import", "VOK Job Import"};
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  return program;
}

// halvikxml: the partner shipment import and the milestone files; 60 seconds.
inline ImportProgram partnerImportProgram() {
  ImportProgram program;
  program.identity = {"halvikxml_server", "halvikxml server", "halvikxml server"};
  program.captionPrefix = "XML Jobs Interface started at ";
  return program;
}

}  // namespace vok::integration
