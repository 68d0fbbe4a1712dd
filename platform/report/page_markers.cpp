/*
 * Looks through a page's text records for those that begin with a registered marker and collects
 * what follows it. Markers are registered before readPage is called for each page; the finds pile
 * up from page to page until cleared, and getObject fetches them by number. With parseAll_ set,
 * every text is collected instead and the page file stays unchanged.
 */
#include "platform/report/page_markers.h"

#include "platform/report/page_file.h"

namespace vok::report {

namespace {

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void PageMarkerReader::addMarker(MarkerKind kind, std::int32_t user, std::string marker) {
  if (marker.size() > 20) marker.resize(20);
  if (marker.empty()) return;  // an empty marker would match every text
  markers_.push_back({static_cast<std::int32_t>(kind), user, std::move(marker)});
}

int PageMarkerReader::readPage(const std::string& path, std::int32_t pageNo, double& width, double& height,
                               double& leftMargin, double& topMargin) {
  if (!parseAll_ && markers_.empty()) {
    // Nothing to look for: the size is all that is read (the page is read whole when
    // it is drawn).
    double pageWidth = 0, pageHeight = 0;
    if (!readPageSize(path, pageWidth, pageHeight)) return -1;
    if (width == 0) width = pageWidth;
    if (height == 0) height = pageHeight;
    leftMargin = 0;
    topMargin = 0;
    return 0;
  }
  Page page;
  if (!readPageFile(path, page)) return -1;
  if (width == 0) width = page.width;
  if (height == 0) height = page.height;
  leftMargin = 0;
  topMargin = 0;

  bool changed = false;
  for (DrawRecord& r : page.records) {
    if (r.kind != RecordKind::Text) continue;
    FoundMarker f;
    f.pageNo = pageNo;
    f.x = r.x + leftMargin;
    // Turns the distance from the top into one from the bottom: on a page 842 points high, y 100
    // becomes 742.
    f.y = height - r.y - topMargin;
    f.topMargin = topMargin;
    f.leftMargin = leftMargin;
    f.pageWidth = width;
    f.pageHeight = height;
    if (parseAll_) {
      f.textField = trimRight(r.text).substr(0, 511);
      found_.push_back(std::move(f));
      continue;
    }
    for (const Registered& m : markers_) {
      // Zero means the text begins with the marker. A text shorter than the marker compares as
      // different, so no length check is needed.
      if (r.text.compare(0, m.marker.size(), m.marker) != 0) continue;
      std::string rest = trimRight(r.text.substr(m.marker.size()));
      // A file name marker adds no object; the last one read replaces those before it.
      if (m.kind == static_cast<std::int32_t>(MarkerKind::FileName)) {
        lastFileName_ = rest.substr(0, 270);
      } else {
        f.kind = m.kind;
        f.user = m.user;
        f.marker = m.marker;
        f.textField = rest.substr(0, 511);
        found_.push_back(f);
      }
      std::size_t length = r.text.size();
      r.text = m.kind == static_cast<std::int32_t>(MarkerKind::Watermark) ? rest : std::string();
      // Spaces bring the text back to its old length: a 4-character watermark marker before 8
      // characters of text leaves those 8 and 4 spaces.
      r.text.resize(length, ' ');
      changed = true;
      break;
    }
  }
  if (changed && !writePageFile(page, path)) return -1;
  return 0;
}

int PageMarkerReader::getObject(int n, FoundMarker& out) {
  if (n < 1 || n > objectCount()) return -1;
  lastIndex_ = n;
  out = found_[static_cast<std::size_t>(n - 1)];
  return 0;
}

std::string PageMarkerReader::lastFileName() const { return trimRight(lastFileName_); }

}  // namespace vok::report
