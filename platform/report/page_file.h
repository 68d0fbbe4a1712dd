#pragma once
// One printed page as a display list, and the page file that keeps it on disk.
//
// The report engine lays bands out into pages; each page is a list of drawing records
// (text with its font and position, lines, boxes, images) in points (1/72 inch) from the
// page's top-left corner. The same page file drives the PDF output (cairo), the preview
// (QPainter) and the page markers, so the three never disagree.
//
// Page file format (all numbers little-endian):
//   "VOKPAGE1"                      8 bytes, the file's signature
//   width, height                   float64 each, points, as the page is drawn
//   landscape                       uint8 (1: the paper was turned)
//   record count                    uint32
//   records, each:
//     kind                          uint8 (1 text, 2 line, 3 box, 4 image)
//     x, y, w, h                    float64 each (a line runs from x,y to x+w,y+h)
//     colour, fill                  uint32 each, 0xRRGGBB; fill 0xFFFFFFFF = none
//     width                         float64, pen width in points (0: hairline)
//     text kind: font size float64, flags uint8 (1 bold, 2 italic, 4 underline),
//                alignment uint8 (0 left, 1 right, 2 centre), font name and text
//     image kind: the image file's path
//   strings are a uint32 byte count and UTF-8 bytes.
// A text's y is the top of its line box; w (when not 0) is the box the alignment uses.
#include <cstdint>
#include <string>
#include <vector>

namespace vok::report {

enum class RecordKind : std::uint8_t { Text = 1, Line = 2, Box = 3, Image = 4 };
enum class Align : std::uint8_t { Left = 0, Right = 1, Centre = 2 };

inline constexpr std::uint32_t kNoFill = 0xFFFFFFFFu;

struct Font {
  std::string name = "Arial";
  double size = 10;
  bool bold = false, italic = false, underline = false;
};

struct DrawRecord {
  RecordKind kind = RecordKind::Text;
  double x = 0, y = 0, w = 0, h = 0;
  std::uint32_t colour = 0;
  std::uint32_t fill = kNoFill;
  double penWidth = 0.5;
  Font font;                  // text only
  Align align = Align::Left;  // text only
  std::string text;           // text, or the image file's path
};

struct Page {
  double width = 595.276, height = 841.890;  // A4 portrait
  bool landscape = false;
  std::vector<DrawRecord> records;

  void text(double x, double y, std::string text, const Font& font, double w = 0, Align align = Align::Left,
            std::uint32_t colour = 0);
  void line(double x1, double y1, double x2, double y2, double penWidth = 0.5);
  void box(double x, double y, double w, double h, std::uint32_t fill = kNoFill, double penWidth = 0.5);
  void image(double x, double y, double w, double h, std::string path);
};

// The page's bytes as a page file holds them, into `out` (cleared first; its capacity is
// kept, so a writer of many pages reuses one buffer).
void encodePage(const Page& page, std::string& out);

// Writes the page to `path` through a temporary file in the same folder, so a reader
// never sees half a page. False when the file cannot be written.
bool writePageFile(const Page& page, const std::string& path);

// Reads a page file; false when the file is missing, is not a page file or is cut short
// (the page is then left empty).
bool readPageFile(const std::string& path, Page& page);

// Reads only the signature and the page's size (what is needed of a page before it is
// drawn); false when the file is missing or does not begin as a page file (the sizes are
// then untouched).
bool readPageSize(const std::string& path, double& width, double& height);

}  // namespace vok::report
