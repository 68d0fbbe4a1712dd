/*
 * Builds the bands that a report engine later places. The chained methods each append one control
 * at positions relative to the band and hand the band back; nothing is drawn or evaluated here.
 * The static helpers assemble ready-made bands from the same calls, and `ReportLayout::add` files
 * a band under its own name, by which it is printed.
 */
#include "platform/report/report_layout.h"

namespace vok::report {

namespace {

BandControl placed(BandControl::Kind kind, double x, double y, double w, double h) {
  BandControl c;
  c.kind = kind;
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  return c;
}

}  // namespace

Band& Band::text(double x, double y, std::string t, Font font, double w, Align align, std::uint32_t colour) {
  // The height is 1.2 times the font size, so 10 points give 12. It is taken before `font` is
  // moved into the control.
  BandControl c = placed(BandControl::Kind::Text, x, y, w, font.size * 1.2);
  c.colour = colour;
  c.text = std::move(t);
  c.font = std::move(font);
  c.align = align;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::value(double x, double y, double w, ui::Binding binding, std::string picture, Font font,
                  Align align) {
  BandControl c = placed(BandControl::Kind::Value, x, y, w, font.size * 1.2);
  c.binding = std::move(binding);
  c.picture = std::move(picture);
  c.font = std::move(font);
  c.align = align;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::computed(double x, double y, double w, std::function<std::string()> compute, Font font,
                     Align align, std::uint32_t colour) {
  // Shares the Value kind with `value()`; a control whose `compute` is set never reaches its
  // binding.
  BandControl c = placed(BandControl::Kind::Value, x, y, w, font.size * 1.2);
  c.colour = colour;
  c.compute = std::move(compute);
  c.font = std::move(font);
  c.align = align;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::pageNumber(double x, double y, double w, Font font, Align align) {
  BandControl c = placed(BandControl::Kind::PageNumber, x, y, w, font.size * 1.2);
  c.font = std::move(font);
  c.align = align;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::line(double x1, double y1, double x2, double y2, double penWidth) {
  // Kept as an extent, not an end point: (10, 4) to (200, 4) becomes w 190, h 0. Either may be
  // negative, and placing adds them back to the start.
  BandControl c = placed(BandControl::Kind::Line, x1, y1, x2 - x1, y2 - y1);
  c.penWidth = penWidth;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::box(double x, double y, double w, double h, std::uint32_t fill, double penWidth) {
  BandControl c = placed(BandControl::Kind::Box, x, y, w, h);
  c.fill = fill;
  c.penWidth = penWidth;
  controls.push_back(std::move(c));
  return *this;
}

Band& Band::image(double x, double y, double w, double h, std::string path) {
  BandControl c = placed(BandControl::Kind::Image, x, y, w, h);
  c.text = std::move(path);
  controls.push_back(std::move(c));
  return *this;
}

Band Band::blankLine(double height) {
  Band b;
  b.name = "BLANKLINE";
  b.height = height;
  return b;
}

Band Band::underline(double x1, double x2, double height) {
  Band b;
  b.name = "UNDERLINE";
  b.height = height;
  // Halfway down the band, so a height of 6 puts the rule at 3.
  b.line(x1, height / 2, x2, height / 2);
  return b;
}

Band Band::startNewPage() {
  Band b;
  b.name = "STARTNEWPAGE";
  b.height = 0;
  b.newPageAfter = true;
  return b;
}

Band Band::continueNote(double x1, double x2, std::string note, Font font) {
  Band b;
  b.name = "CONTINUE";
  // With a 10-point font the height is 18: the rule at 2, the note from 4 to 16, and 2 points
  // below it.
  b.height = font.size * 1.2 + 6;
  b.line(x1, 2, x2, 2);
  b.text(x1, 4, std::move(note), font, x2 - x1, Align::Right);
  b.newPageAfter = true;
  return b;
}

Band& ReportLayout::add(Band band) {
  std::string name = band.name;
  // A band of the same name is replaced. Map entries stay where they are, so the returned
  // reference remains good for adding controls while later bands are added.
  return bands[name] = std::move(band);
}

}  // namespace vok::report
