/*
 * Draws page records with cairo and sets their text with pango, in points from the top-left corner
 * as the records hold them. drawPagesToPdf opens a PdfDrawer, hands it each page file it can read,
 * and closes it to finish the PDF. For each page addPage sets the paper size, replays the records
 * through drawPage and then ends the page. Measuring in textWidth and drawing share setLayoutText,
 * so both use the same font settings.
 */
#include "platform/report/pdf_draw.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vok::report {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void setColour(cairo_t* cr, std::uint32_t rgb) {
  // Cairo takes channels from 0 to 1: 0xFF8000 gives 1.0, 128 / 255 (about 0.5) and 0.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Sets the font and the attributes afresh each time: one layout serves all texts of a page, and an
// underline would otherwise carry over to the next text.
void setLayoutText(PangoLayout* layout, const DrawRecord& r) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, fontFamilyFor(r.font.name).c_str());
  // An absolute size is not converted by the screen's resolution, so size 10 means 10 units of the
  // page, which are points.
  pango_font_description_set_absolute_size(desc, r.font.size * PANGO_SCALE);
  pango_font_description_set_weight(desc, r.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, r.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, and below its own reference to the
  // attributes, so ours are released at once.
  pango_font_description_free(desc);
  PangoAttrList* attrs = pango_attr_list_new();
  if (r.font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_text(layout, r.text.data(), static_cast<int>(r.text.size()));
}

void drawText(cairo_t* cr, PangoLayout* layout, const DrawRecord& r) {
  setLayoutText(layout, r);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  double textWidth = static_cast<double>(width) / PANGO_SCALE;
  double x = r.x;
  // With x 100, w 200 and a text 50 wide, right alignment starts at 250 and centred at 175. A w of
  // 0 leaves x as it is.
  if (r.w > 0 && r.align == Align::Right) x = r.x + r.w - textWidth;
  if (r.w > 0 && r.align == Align::Centre) x = r.x + (r.w - textWidth) / 2;
  setColour(cr, r.colour);
  // The current point becomes the layout's top-left corner, not its baseline, which fits y as the
  // top of the line box.
  cairo_move_to(cr, x, r.y);
  pango_cairo_show_layout(cr, layout);
}

void drawImage(cairo_t* cr, const DrawRecord& r) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(r.text.c_str());
  // Cairo answers an error surface, not null, for a file it cannot read, so the status tells and
  // the surface is destroyed either way.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    if (iw > 0 && ih > 0 && r.w > 0 && r.h > 0) {
      cairo_save(cr);
      // Moved before scaling, so that x and y are not scaled too. An image 200 pixels wide in a
      // box of 50 points is scaled by 0.25; the restore keeps this from later records.
      cairo_translate(cr, r.x, r.y);
      cairo_scale(cr, r.w / iw, r.h / ih);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  cairo_surface_destroy(image);  // an unreadable image is left out of the page
}

}  // namespace

double textWidth(const DrawRecord& r) {
  // Pango measures through a cairo context; this one-pixel surface only provides it and nothing is
  // drawn.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  setLayoutText(layout, r);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return static_cast<double>(width) / PANGO_SCALE;
}

std::string fontFamilyFor(const std::string& name) {
  std::string n = lower(name);
  if (n.find("courier") != std::string::npos || n.find("mono") != std::string::npos) return "Liberation Mono";
  // "serif" counts only at the start of the name, or "MS Sans Serif" would be taken for a serif
  // font.
  if (n.find("times") != std::string::npos || n.find("serif") == 0) return "Liberation Serif";
  if (n.rfind("liberation", 0) == 0) return name;
  return "Liberation Sans";  // Arial, MS Sans Serif, Helvetica and anything unknown
}

void drawPage(cairo_t* cr, const Page& page) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  for (const DrawRecord& r : page.records) {
    switch (r.kind) {
      case RecordKind::Text:
        if (!r.text.empty()) drawText(cr, layout, r);
        break;
      case RecordKind::Line:
        setColour(cr, r.colour);
        // Cairo draws nothing at width 0, so a hairline is given 0.25 points.
        cairo_set_line_width(cr, r.penWidth > 0 ? r.penWidth : 0.25);
        cairo_move_to(cr, r.x, r.y);
        cairo_line_to(cr, r.x + r.w, r.y + r.h);
        cairo_stroke(cr);
        break;
      case RecordKind::Box:
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        if (r.fill != kNoFill) {
          setColour(cr, r.fill);
          // A plain fill drops the path, so it is preserved when the outline still has to be
          // stroked.
          if (r.penWidth > 0)
            cairo_fill_preserve(cr);
          else
            cairo_fill(cr);
        }
        if (r.penWidth > 0) {
          setColour(cr, r.colour);
          cairo_set_line_width(cr, r.penWidth);
          cairo_stroke(cr);
        }
        break;
      case RecordKind::Image:
        drawImage(cr, r);
        break;
    }
  }
  g_object_unref(layout);
}

PdfDrawer::~PdfDrawer() { close(); }

bool PdfDrawer::open(const std::string& pdfPath) {
  close();
  // The size here is provisional: addPage sets the real one before it draws.
  surface_ = cairo_pdf_surface_create(pdfPath.c_str(), 100, 100);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  cr_ = cairo_create(surface_);
  pages_ = 0;
  return true;
}

void PdfDrawer::addPage(const Page& page, PdfPageSize size) {
  if (!cr_) return;
  double w = page.width, h = page.height;
  if (size.width > 0 && size.height > 0) {
    // Landscape swaps the sides, 595 by 842 becoming 842 by 595. Only the paper changes; the
    // records are not scaled or turned.
    w = size.landscape ? size.height : size.width;
    h = size.landscape ? size.width : size.height;
  }
  cairo_pdf_surface_set_size(surface_, w, h);
  drawPage(cr_, page);
  cairo_show_page(cr_);
  ++pages_;
}

bool PdfDrawer::close() {
  if (!surface_) return false;
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing writes out the rest of the PDF, so the status is asked after it, and before the
  // surface is destroyed. A PDF without pages counts as failed.
  cairo_surface_finish(surface_);
  bool ok = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && pages_ > 0;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  return ok;
}

bool drawPagesToPdf(const std::vector<std::string>& pageFiles, const std::string& pdfPath, PdfPageSize size) {
  PdfDrawer drawer;
  if (pageFiles.empty() || !drawer.open(pdfPath)) return false;
  for (const std::string& file : pageFiles) {
    Page page;
    if (readPageFile(file, page)) drawer.addPage(page, size);  // an unreadable page is left out
  }
  // One unreadable file out of three still gives true with two pages; when none can be read the
  // answer is false.
  return drawer.close();
}

}  // namespace vok::report
