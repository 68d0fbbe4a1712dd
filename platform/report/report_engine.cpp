/*
 * Flows bands down a page: `print` opens a page when none is open, breaks it when the band does
 * not fit, and `place` turns the band's controls into records at page coordinates. `cursor_`,
 * measured from the top of the paper, carries the position between these steps. A closed page is
 * moved into the folder's queue, so `finish()` has to run before the file list is used.
 * `GroupBreak` drives the same engine by band name.
 */
#include "platform/report/report_engine.h"

#include <cstdio>

namespace vok::report {

ReportEngine::ReportEngine(const ReportLayout& layout, std::string folder)
    : layout_(layout), folder_(std::move(folder)) {
  if (!folder_.ready()) failed_ = true;
}

ReportEngine::~ReportEngine() {
  if (!released_) discard();
}

double ReportEngine::spaceLeft() const {
  if (!pageOpen_) return 0;
  return layout_.pageHeight() - layout_.marginBottom - layout_.footer.height - cursor_;
}

bool ReportEngine::print(const std::string& bandName) {
  auto it = layout_.bands.find(bandName);
  if (it == layout_.bands.end()) return false;
  return print(it->second);
}

bool ReportEngine::print(const Band& band) {
  if (failed_) return false;
  if (!pageOpen_) beginPage();
  // A band taller than a whole page is printed on a fresh page and clipped by it.
  if (band.height > spaceLeft() && cursor_ > layout_.marginTop + layout_.header.height) {
    // The cursor test holds only once something has been printed below the header. Without it an
    // oversized band would close page after page and never be printed.
    if (!endPage()) return false;
    beginPage();
  }
  place(band);
  cursor_ += band.height;
  // The next page is not opened here but by the next band, so a forced break at the very end
  // leaves no blank page behind.
  if (band.newPageAfter && !endPage()) return false;
  return true;
}

bool ReportEngine::finish() {
  if (pageOpen_) (void)endPage();  // a failure is kept in failed_
  // The pages posted to the folder's writer are all on disk when this returns.
  if (!folder_.flush(files_)) failed_ = true;
  return !failed_;
}

void ReportEngine::beginPage() {
  page_ = Page{};
  // A report's pages are alike: room for as many records as the last page had.
  page_.records.reserve(lastRecords_);
  page_.width = layout_.pageWidth();
  page_.height = layout_.pageHeight();
  page_.landscape = layout_.landscape;
  pageOpen_ = true;
  // Counted before the header is placed, so a page number in the header is already this page's;
  // the first page is 1.
  ++pageNo_;
  cursor_ = layout_.marginTop;
  place(layout_.header);
  cursor_ += layout_.header.height;
}

bool ReportEngine::endPage() {
  // The footer sits at a fixed height wherever the bands stopped: 841.89 high, margin 36 and
  // footer 20 put it at 785.89.
  cursor_ = layout_.pageHeight() - layout_.marginBottom - layout_.footer.height;
  place(layout_.footer);
  pageOpen_ = false;
  // Read before the page is moved away below.
  lastRecords_ = page_.records.size();
  char name[32];
  std::snprintf(name, sizeof name, "page%05d.vpg", pageNo_);
  if (!folder_.post(std::move(page_), name)) {
    failed_ = true;
    return false;
  }
  return true;
}

void ReportEngine::place(const Band& band) {
  const double left = layout_.marginLeft;
  for (const BandControl& c : band.controls) {
    double x = left + c.x, y = cursor_ + c.y;
    switch (c.kind) {
      case BandControl::Kind::Text:
        page_.text(x, y, c.text, c.font, c.w, c.align, c.colour);
        break;
      case BandControl::Kind::Value: {
        // Values are read at this moment. A full page's footer is placed only when the next band
        // does not fit, so it shows what the variables hold by then, possibly the next row's.
        std::string shown = c.compute ? c.compute() : c.binding.display(c.picture);
        page_.text(x, y, std::move(shown), c.font, c.w, c.align, c.colour);
        break;
      }
      case BandControl::Kind::PageNumber:
        page_.text(x, y, std::to_string(pageNo_), c.font, c.w, c.align);
        break;
      case BandControl::Kind::Line:
        page_.line(x, y, x + c.w, y + c.h, c.penWidth);
        break;
      case BandControl::Kind::Box:
        page_.box(x, y, c.w, c.h, c.fill, c.penWidth);
        break;
      case BandControl::Kind::Image:
        page_.image(x, y, c.w, c.h, c.text);
        break;
    }
  }
}

void ReportEngine::discard() {
  files_.clear();
  folder_.removeAll();
}

std::vector<std::string> ReportEngine::release() {
  released_ = true;
  return files_;
}

GroupBreak::GroupBreak(ReportEngine& engine, std::string headerBand, std::string footerBand,
                       std::function<void()> closed)
    : engine_(engine),
      header_(std::move(headerBand)),
      footer_(std::move(footerBand)),
      closed_(std::move(closed)) {}

void GroupBreak::take(const std::string& key) {
  // `open_` lets an empty key start a group, though `key_` is empty at first. Keys A, A, B print
  // header A, nothing, then footer A and header B.
  if (open_ && key == key_) return;
  finish();
  if (!header_.empty()) engine_.print(header_);
  key_ = key;
  open_ = true;
}

void GroupBreak::finish() {
  if (!open_) return;
  if (!footer_.empty()) engine_.print(footer_);
  if (closed_) closed_();
  open_ = false;
}

}  // namespace vok::report
