#pragma once
// Reads page files for the PDF output: the page's size, and the marker texts a report
// may print to ask for a bookmark, an annotation or a watermark at that place, or to
// name the output file of the page (`WmfMarkerReaderClass`).
//
// A marker found on a page is collected with its page and position and taken out of the
// page file (blanked; a watermark marker leaves the text after it), so it never shows.
#include <cstdint>
#include <string>
#include <vector>

namespace vok::report {

enum class MarkerKind : std::int32_t { Bookmark = 1, Annotation = 2, Watermark = 3, FileName = 4 };

struct FoundMarker {
  std::int32_t kind = 0;
  std::int32_t pageNo = 0;
  double x = 0, y = 0;  // points from the page's left and bottom edges
  double topMargin = 0, leftMargin = 0, pageWidth = 0, pageHeight = 0;
  std::int32_t user = 0;
  std::string marker;     // up to 20 characters
  std::string textField;  // the text after the marker, up to 511 characters
};

class PageMarkerReader {
 public:
  // Registers a marker text (up to 20 characters); earlier ones win over later ones.
  void addMarker(MarkerKind kind, std::int32_t user, std::string marker);
  void clearMarkers() { markers_.clear(); }
  void setParseAll(bool on) { parseAll_ = on; }
  void clearFound() { found_.clear(); }

  // Reads one page file. A zero width or height becomes the page file's own; both
  // margins become 0. Answers 0, or -1 when the file is not a page file (sizes untouched).
  int readPage(const std::string& path, std::int32_t pageNo, double& width, double& height,
               double& leftMargin, double& topMargin);

  int objectCount() const { return static_cast<int>(found_.size()); }
  // The n-th found object (1-based); -1 when n is out of range.
  int getObject(int n, FoundMarker& out);
  const std::vector<FoundMarker>& found() const { return found_; }
  std::string lastFileName() const;
  int lastIndex() const { return lastIndex_; }

 private:
  struct Registered {
    std::int32_t kind;
    std::int32_t user;
    std::string marker;
  };
  std::vector<Registered> markers_;
  std::vector<FoundMarker> found_;
  bool parseAll_ = false;
  int lastIndex_ = 0;
  std::string lastFileName_;
};

}  // namespace vok::report
