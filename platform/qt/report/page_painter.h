#pragma once
// Paints a report page (the display list of a page file) with QPainter, in the same
// fonts the PDF output uses, so the preview and the printer show what the PDF holds.
#include <QPainter>

#include "platform/report/page_file.h"

namespace vok::qt {

// Paints `page` with one point of the page = `scale` device pixels, its top-left corner
// at the painter's origin (white paper first).
void paintPage(QPainter& painter, const report::Page& page, double scale);

}  // namespace vok::qt
