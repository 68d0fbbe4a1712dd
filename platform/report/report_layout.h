#pragma once
// A report layout: bands of controls. The page header prints at the top of every page
// and the page footer at the bottom; detail bands print by name, one after another, in
// the order the report's logic asks for them.
//
// A control is literal text, a variable shown through its picture (the window runtime's
// `Binding`), the page number, a line, a box or an image; positions are points within
// the band. The auxiliary bands every report knows are made by the helpers below.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/report/page_file.h"
#include "platform/ui/binding.h"

namespace vok::report {

struct BandControl {
  enum class Kind { Text, Value, PageNumber, Line, Box, Image };
  Kind kind = Kind::Text;
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;                      // literal text, or an image file
  ui::Binding binding;                   // a value
  std::string picture;                   // a value's picture ("@n-12.2", "@d6")
  std::function<std::string()> compute;  // a value computed at print time (wins over binding)
  Font font;
  Align align = Align::Left;
  std::uint32_t fill = kNoFill;
  double penWidth = 0.5;
  std::uint32_t colour = 0;  // of a text, 0xRRGGBB
};

struct Band {
  std::string name;
  double height = 12;
  std::vector<BandControl> controls;
  bool newPageAfter = false;  // STARTNEWPAGE, CONTINUE

  Band& text(double x, double y, std::string text, Font font = {}, double w = 0, Align align = Align::Left,
             std::uint32_t colour = 0);
  Band& value(double x, double y, double w, ui::Binding binding, std::string picture, Font font = {},
              Align align = Align::Left);
  Band& computed(double x, double y, double w, std::function<std::string()> compute, Font font = {},
                 Align align = Align::Left, std::uint32_t colour = 0);
  Band& pageNumber(double x, double y, double w, Font font = {}, Align align = Align::Left);
  Band& line(double x1, double y1, double x2, double y2, double penWidth = 0.5);
  Band& box(double x, double y, double w, double h, std::uint32_t fill = kNoFill, double penWidth = 0.5);
  Band& image(double x, double y, double w, double h, std::string path);

  // The auxiliary bands: one empty line; a rule under a group; a forced new page; a
  // rule with a continuation note, then a new page.
  static Band blankLine(double height = 12);
  static Band underline(double x1, double x2, double height = 6);
  static Band startNewPage();
  static Band continueNote(double x1, double x2, std::string note = "Continued on next page", Font font = {});
};

struct ReportLayout {
  // Paper in points, portrait sense; `landscape` turns it.
  double paperWidth = 595.276, paperHeight = 841.890;
  bool landscape = false;
  double marginLeft = 36, marginTop = 36, marginRight = 36, marginBottom = 36;
  Band header = noBand();  // printed at the top of every page (none until given a height)
  Band footer = noBand();  // printed at the bottom of every page
  std::map<std::string, Band> bands;

  static Band noBand() {
    Band b;
    b.height = 0;
    return b;
  }
  Band& add(Band band);
  double pageWidth() const { return landscape ? paperHeight : paperWidth; }
  double pageHeight() const { return landscape ? paperWidth : paperHeight; }
};

}  // namespace vok::report
