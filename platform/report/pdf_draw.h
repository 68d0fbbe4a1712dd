#pragma once
// Draws pages onto cairo: text through Pango (so a PDF holds real, searchable text with
// its fonts embedded), lines, boxes and PNG images. The Windows font names of the
// layouts map to the metric-compatible Liberation fonts.
#include <string>
#include <vector>

#include "platform/report/page_file.h"

typedef struct _cairo cairo_t;
struct _cairo_surface;

namespace vok::report {

// The font family a layout's font name is drawn with ("Arial" -> "Liberation Sans").
std::string fontFamilyFor(const std::string& name);

// The width in points that a text record takes when drawn.
double textWidth(const DrawRecord& text);

// Draws the page's records with the page's top-left corner at the context's origin.
void drawPage(cairo_t* cr, const Page& page);

// Writes the page files as one PDF, one PDF page per page file. A page is `width` x
// `height` points when both are above 0 (turned when `landscape`), else its own size.
// False when a page file cannot be read or the PDF cannot be written.
struct PdfPageSize {
  double width = 0, height = 0;
  bool landscape = false;
};
// Draws pages one at a time into a new PDF file (so a caller can show progress and stop
// between pages).
class PdfDrawer {
 public:
  PdfDrawer() = default;
  ~PdfDrawer();
  PdfDrawer(const PdfDrawer&) = delete;
  PdfDrawer& operator=(const PdfDrawer&) = delete;
  bool open(const std::string& pdfPath);
  void addPage(const Page& page, PdfPageSize size = {});
  int pages() const { return pages_; }
  // Finishes the file; false when cairo could not write it.
  bool close();

 private:
  struct _cairo_surface* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int pages_ = 0;
};

bool drawPagesToPdf(const std::vector<std::string>& pageFiles, const std::string& pdfPath,
                    PdfPageSize size = {});

}  // namespace vok::report
