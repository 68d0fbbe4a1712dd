#pragma once
// How the three import programs run over the service skeleton: their names, captions,
// tray icons and cycles. Each shows its status window when run by hand on a display
// (its status line, its cycle, the tray, the service buttons of its unit).
#include "integration/library/service_runner.h"

namespace vok::integration {

// vokxml: the client XML job import; 60 seconds, "Cycle every (seconds)" at least 10,
// the halt flag honoured.
inline ImportProgram clientImportProgram() {
  ImportProgram program;
  program.identity = {"vok_xml_server", "vok xml server", "vok xml server"};
  program.identity.trayText = "VOK XML Job Import";
  program.identity.trayIcon = "xjobgate.ico";
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  program.captionTime = ImportProgram::CaptionTime::HMmSs;
  program.defaultSeconds = 60;
  program.leastSeconds = 10;
  program.cyclePrompt = "Cycle every (seconds)";
  program.progressChars = 60;
  program.initialiseApp = true;
  return program;
}

// xjobgate: the older client XML job import; a fixed 60 seconds.
inline ImportProgram olderImportProgram() {
  ImportProgram program;
  program.identity = {"VOK_Job_Import", "VOK Job Import", "VOK Job Import"};
  program.identity.trayText = "VOK XML Job Import";
  program.identity.trayIcon = "xjobgate.ico";
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  program.captionTime = ImportProgram::CaptionTime::HMmSs;
  program.cycleField = service::CycleField::Fixed;
  program.progressChars = 60;
  return program;
}

// halvikxml: the partner shipment import and the milestone files; a fixed 60 seconds;
// its caption adds the date and its status line is 80 characters.
inline ImportProgram partnerImportProgram() {
  ImportProgram program;
  program.identity = {"halvikxml_server", "halvikxml server", "halvikxml server"};
  program.identity.trayText = "HALVIK QDEX XML Job Import";
  program.identity.trayIcon = "xjobgate.ico";
  program.captionPrefix = "XML Jobs Interface started at ";
  program.captionTime = ImportProgram::CaptionTime::HhMmSsAndDate;
  program.progressChars = 80;
  program.cycleField = service::CycleField::Fixed;
  return program;
}

}  // namespace vok::integration
