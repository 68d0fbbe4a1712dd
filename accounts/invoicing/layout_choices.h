#pragma once
// What the operator chooses of a document's look, in the run window and in the
// re-creation window alike: the customer format, the page format, the fuel column,
// invoice or statement, the message lines, the detail lines per page, and the archive.
#include <array>
#include <string>

namespace vok::invoicing {

struct LayoutChoices {
  std::string detailLinesFormat;  // the setting "Invoice/Statement Detail Lines Format"
  std::string pageFormat = "P";   // P or L
  bool fuelColumn = false;
  bool statement = false;
  std::array<std::string, 5> messages;
  std::string portraitLines, landscapeLines;  // blank or 0: the layout's default
  std::string archiveRoot;
};

// The choices from the windows' texts: the fuel column is "Y", a statement "S".
inline LayoutChoices layoutChoices(const std::string& format, const std::string& page,
                                   const std::string& fuel, const std::string& invOrStmnt,
                                   const std::array<std::string, 5>& messages,
                                   const std::string& portraitLines, const std::string& landscapeLines,
                                   const std::string& archiveRoot) {
  LayoutChoices c;
  c.detailLinesFormat = format;
  c.pageFormat = page;
  c.fuelColumn = fuel == "Y";
  c.statement = invOrStmnt == "S";
  c.messages = messages;
  c.portraitLines = portraitLines;
  c.landscapeLines = landscapeLines;
  c.archiveRoot = archiveRoot;
  return c;
}

}  // namespace vok::invoicing
