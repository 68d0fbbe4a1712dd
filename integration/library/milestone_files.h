#pragma once
// Milestone files: a queued job event of a client whose milestone format is JX or QB
// becomes an `NrvShipmentMessage` XML file, of a TARVEN client a tab-separated text
// file, in the client's export folder. The XML declares the encoding it is written in
// (UTF-8) and escapes every value. Each line loses its trailing blanks and ends with
// CR LF. A file is written beside its name and renamed when complete.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/date_time.h"

namespace vok::integration {

struct MilestoneResult {
  bool consumed = false;  // the event is done with (the client has a milestone format)
  bool noFormat = false;  // the client has no milestone format: no file is ever made of it
  std::filesystem::path written;
  std::string problem;  // a file that could not be written (the event then stays queued)
};

// The event `action` of the job in the INV buffer.
MilestoneResult WriteMilestone(const std::string& action, const std::filesystem::path& defaultExportDir);

// The code of an action for a format ("" when none) and the event's date and time.
struct MilestoneEvent {
  std::string code;
  Date date;
  Time time;
};
MilestoneEvent milestoneEventOf(const std::string& action, const std::string& format);

// The value of `key` in a partner-data row's items ("key=value"); blank when none.
std::string GetMiscValue(const std::vector<std::string>& items, const std::string& key);

// The file texts for the job in the INV buffer (the database is read for its partner
// data, localities, drivers and packs).
std::string milestoneXmlText(const std::string& format, const MilestoneEvent& event);
std::string milestoneTextFile(const MilestoneEvent& event);

// Escapes &, <, >, " and ' for XML text.
std::string xmlEscaped(const std::string& value);

}  // namespace vok::integration
