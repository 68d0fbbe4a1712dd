/*
 * Edits one open PDF as a tree of qpdf objects in memory and turns it into a file on disk as the
 * last step. Reading has to come first, because it replaces the document together with all
 * settings kept for it. Bookmarks, annotations, viewer settings and page contents change the tree
 * at once, while version, security, signature and stream packing are only recorded and take effect
 * during writing. Watermarks and overlays share one path: a page of another PDF becomes a form
 * XObject, is copied into this document and is then drawn on the target pages. Documents that gave
 * pages or forms are held until the end, since qpdf still reads their stream data while writing.
 */
#include "platform/report/pdf_edit.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

#include "platform/report/pdf_draw.h"
#include "platform/report/pdf_signature.h"
#include "platform/report/whole_file.h"

namespace vok::report {

namespace fs = std::filesystem;

namespace {

// Indexed by the numeric value of InfoItem, so the order here has to follow that enum.
constexpr const char* kInfoKeys[] = {"/Title", "/Subject", "/Author", "/Keywords", "/Creator"};

// Splits a 0xRRGGBB value into the three 0..1 components PDF expects, rounded to three decimals:
// 0xC0C0C0 gives 192 / 255 = 0.753 for each.
QPDFObjectHandle colourArray(std::uint32_t rgb) {
  auto a = QPDFObjectHandle::newArray();
  a.appendItem(QPDFObjectHandle::newReal(((rgb >> 16) & 0xFF) / 255.0, 3));
  a.appendItem(QPDFObjectHandle::newReal(((rgb >> 8) & 0xFF) / 255.0, 3));
  a.appendItem(QPDFObjectHandle::newReal((rgb & 0xFF) / 255.0, 3));
  return a;
}

// The order is left, bottom, right, top: PDF rectangles name the lower-left corner first, with y
// growing upwards.
QPDFObjectHandle rectArray(double l, double b, double r, double t) {
  return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(l, b, r, t));
}

// A PDF opened by qpdf: read whole into memory first when it is not huge. qpdf reads a
// file object by object, seeking before every read, and a system call costs more than
// the parsing: a one-page invoice took a thousand seeks. The bytes live as long as the
// document does, held by the same shared pointer (qpdf reads them in place).
std::shared_ptr<QPDF> openPdf(const std::string& path, const std::string& password) {
  // 256 x 2^20 bytes, that is 256 MiB.
  constexpr std::uintmax_t kReadWholeUpTo = 256ull << 20;
  const char* pass = password.empty() ? nullptr : password.c_str();
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // A file whose size cannot be found also takes this route, so that qpdf itself raises the error
  // for a missing path. Larger files are read piecemeal and stay open as long as the document
  // lives.
  if (ec || size > kReadWholeUpTo) {
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processFile(path.c_str(), pass);
    return pdf;
  }
  struct Loaded {
    std::string bytes;  // declared first: it outlives the document that reads it
    QPDF pdf;
  };
  auto loaded = std::make_shared<Loaded>();
  if (!readWholeFile(path, loaded->bytes)) throw std::runtime_error(path + ": cannot be read");
  loaded->pdf.setSuppressWarnings(true);
  loaded->pdf.processMemoryFile(path.c_str(), loaded->bytes.data(), loaded->bytes.size(), pass);
  // The returned pointer points at the document but shares ownership of the whole Loaded object,
  // so the bytes are freed only when the last user of the document lets go.
  return std::shared_ptr<QPDF>(loaded, &loaded->pdf);
}

// Creates an empty file with a unique name and returns that name, or an empty string on failure.
// The file exists from here on, which reserves the name, so the caller has to rename or remove it
// on every path.
std::string tempNameBeside(const std::string& path) {
  std::string pattern = path + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  close(fd);
  return pattern;
}

// Draws one watermark on a page of the given size into a one-page PDF file.
bool drawWatermarkPage(const WatermarkEntry& w, double width, double height, const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // Moves the origin to the page's centre plus the offsets. Cairo's y axis points down, so a
  // positive vertical offset is subtracted to move up: on a 595 x 842 page, offsets 10 and 20 give
  // (307.5, 401).
  cairo_translate(cr, width / 2 + w.hOffset, height / 2 - w.vOffset);
  // With y pointing down, a positive cairo angle turns clockwise, so the sign is flipped to keep
  // the entry's angle counter-clockwise.
  cairo_rotate(cr, -w.angle * M_PI / 180.0);
  bool ok = true;
  if (w.image) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(w.text.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
      // A width or height that is not above 0 falls back to the image's own size, one pixel per
      // point. Each side falls back alone, so giving just one of them changes the proportions.
      double dw = w.imageWidth > 0 ? w.imageWidth : iw, dh = w.imageHeight > 0 ? w.imageHeight : ih;
      // The scale has to come before the source is set, because the offsets below are then in
      // image pixels. A 200 pixel wide image drawn 100 points wide scales by 0.5, and its offset
      // of -100 pixels becomes -50 points, half the drawn width.
      cairo_scale(cr, dw / iw, dh / ih);
      cairo_set_source_surface(cr, image, -iw / 2, -ih / 2);
      cairo_paint_with_alpha(cr, w.opacity);
    } else {
      ok = false;
    }
    cairo_surface_destroy(image);
  } else {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, fontFamilyFor(w.fontName).c_str());
    // An absolute size is not multiplied by Pango's screen resolution, so the font size is in the
    // surface's own unit, points.
    pango_font_description_set_absolute_size(desc, w.fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, w.text.data(), static_cast<int>(w.text.size()));
    int tw = 0, th = 0;
    // The size comes back in Pango units, PANGO_SCALE to a point. Half of it, taken negative, puts
    // the middle of the text on the origin, so the rotation turns the text about its centre.
    pango_layout_get_size(layout, &tw, &th);
    cairo_set_source_rgba(cr, ((w.colour >> 16) & 0xFF) / 255.0, ((w.colour >> 8) & 0xFF) / 255.0,
                          (w.colour & 0xFF) / 255.0, w.opacity);
    cairo_move_to(cr, -tw / 2.0 / PANGO_SCALE, -th / 2.0 / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF, so the status is read only afterwards; a write error
  // may not show before this point.
  cairo_surface_finish(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

// With 5 document pages and 2 overlay pages, pattern 0 gives sources 1, 2 and leaves pages 3 to 5
// without one, pattern 1 gives 1, 2, 2, 2, 2 and pattern 2 gives 1, 2, 1, 2, 1.
std::vector<std::pair<int, int>> overlayPlacements(int documentPages, int overlayPages, int pattern) {
  std::vector<std::pair<int, int>> out;
  if (documentPages <= 0 || overlayPages <= 0) return out;
  // An overlay with at least as many pages as the document is placed page for page whatever
  // pattern is asked; its surplus pages are not used.
  if (overlayPages >= documentPages) pattern = 0;
  if (pattern < 0 || pattern > 2) return out;
  for (int k = 1; k <= documentPages; ++k) {
    if (pattern == 0) {
      if (k > overlayPages) break;
      out.push_back({k, k});
    } else if (pattern == 1) {
      out.push_back({k, std::min(k, overlayPages)});
    } else {
      // Page numbers start at 1, so the remainder is taken from k - 1 and shifted back: page 3
      // with 2 overlay pages gives 2 % 2 + 1 = 1.
      out.push_back({k, (k - 1) % overlayPages + 1});
    }
  }
  return out;
}

// Everything that belongs to one open document. Reading replaces the whole object, so no setting
// or kept document carries over to the next file.
struct PdfEdit::Impl {
  std::shared_ptr<QPDF> pdf;
  // Stream data copied from another document is not loaded at copy time; qpdf fetches it from the
  // source when writing, so dropping an entry early would break the write.
  std::vector<std::shared_ptr<QPDF>> keepAlive;  // documents whose pages were copied in
  // Left empty unless a version was asked for; writing then leaves the choice to qpdf.
  std::optional<std::string> version;
  SecuritySettings security;
  SignatureSettings signature;
  bool optimise = false;
  int xobjectCounter = 0;

  std::vector<QPDFPageObjectHelper> pages() { return QPDFPageDocumentHelper(*pdf).getAllPages(); }
  // Turns a 1-based number into a page, with -1 for the last. In a document without pages -1
  // becomes 0 and is refused by the range check, as any other number outside the document is.
  std::optional<QPDFPageObjectHelper> page(int oneBased) {
    auto all = pages();
    if (oneBased == -1) oneBased = static_cast<int>(all.size());
    if (oneBased < 1 || oneBased > static_cast<int>(all.size())) return std::nullopt;
    return all[static_cast<std::size_t>(oneBased - 1)];
  }
  // Places a form XObject over (or under) the whole page.
  void place(QPDFPageObjectHelper& page, QPDFObjectHandle form, bool under) {
    // The counter runs over the whole document, not per page, so a second watermark on a page, or
    // pages sharing one resource dictionary, do not replace each other's entry.
    std::string name = "/VokFx" + std::to_string(++xobjectCounter);
    QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources");
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
      xobjects = QPDFObjectHandle::newDictionary();
      resources.replaceKey("/XObject", xobjects);
    }
    xobjects.replaceKey(name, form);
    QPDFObjectHandle::Rectangle rect = page.getTrimBox().getArrayAsRectangle();
    // Yields the content operators that fit the form into the trim box, centred. The three flags
    // undo the page's own rotation and unit scaling, and allow the form to be shrunk or enlarged
    // to fit.
    std::string placed = page.placeFormXObject(form, name, rect, true, true, true);
    if (under) {
      // Put in front of the existing content, the form is painted first and the page then draws
      // over it.
      page.addPageContents(QPDFObjectHandle::newStream(pdf.get(), "q\n" + placed + "Q\n"), true);
    } else {
      // The page's own content is enclosed in q and Q, so that a transform or clip it leaves
      // behind does not shift or cut the form drawn after it. The newline before Q keeps it apart
      // from the last token of the page's content.
      page.addPageContents(QPDFObjectHandle::newStream(pdf.get(), "q\n"), true);
      page.addPageContents(QPDFObjectHandle::newStream(pdf.get(), "\nQ\nq\n" + placed + "Q\n"), false);
    }
  }
};

PdfEdit::PdfEdit() : impl_(std::make_unique<Impl>()) {}
PdfEdit::~PdfEdit() = default;

bool PdfEdit::isOpen() const { return impl_->pdf != nullptr; }

// The old document and its pending settings are dropped before the new file is tried, so after a
// failed read no document is open. Settings such as security or version have to be made after this
// call. A successful read does not clear an earlier error text.
int PdfEdit::read(const std::string& path, const std::string& password) {
  impl_ = std::make_unique<Impl>();
  try {
    impl_->pdf = openPdf(path, password);
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Walking a damaged page tree can make qpdf throw, which also gives -1; being const, this method
// leaves no error text.
int PdfEdit::pageCount() const {
  if (!isOpen()) return -1;
  try {
    return static_cast<int>(impl_->pages().size());
  } catch (const std::exception&) {
    return -1;
  }
}

// qpdf copies each foreign page into this document as it is added. Only pages come across: the
// other document's information, bookmarks and pending settings stay behind.
int PdfEdit::appendPages(PdfEdit& other) {
  if (!isOpen() || !other.isOpen()) return -1;
  try {
    QPDFPageDocumentHelper target(*impl_->pdf);
    for (QPDFPageObjectHelper& p : other.impl_->pages()) target.addPage(p, false);
    impl_->keepAlive.push_back(other.impl_->pdf);
    // The other document may itself hold pages or forms copied from further documents, and their
    // streams are still read from there, so those are kept as well.
    for (auto& kept : other.impl_->keepAlive) impl_->keepAlive.push_back(kept);
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

int PdfEdit::setInfo(InfoItem item, const std::string& text) {
  if (!isOpen()) return -1;
  QPDFObjectHandle trailer = impl_->pdf->getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    // The trailer has to refer to the information dictionary indirectly, hence the indirect
    // object.
    info = impl_->pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  info.replaceKey(kInfoKeys[static_cast<int>(item)], QPDFObjectHandle::newUnicodeString(text));
  return 0;
}

// Gives an empty string when no document is open, when there is no information dictionary, and
// when the entry is missing or not a string.
std::string PdfEdit::info(InfoItem item) const {
  if (!isOpen()) return {};
  QPDFObjectHandle info = impl_->pdf->getTrailer().getKey("/Info");
  if (!info.isDictionary()) return {};
  QPDFObjectHandle v = info.getKey(kInfoKeys[static_cast<int>(item)]);
  return v.isString() ? v.getUTF8Value() : std::string();
}

// Both ranges map to a minor version, and results outside 4 to 7 are refused: 17 and 23 give 1.7,
// while 18 and 24 give 8 and fail. The version is only stored here and is applied on writing.
int PdfEdit::setVersion(int code) {
  if (!isOpen()) return -1;
  int minor = code >= 20 ? code - 16 : code - 10;  // 20 -> 1.4, 14 -> 1.4
  if (minor < 4 || minor > 7) return -1;
  impl_->version = "1." + std::to_string(minor);
  return 0;
}

// The code is the index into the names, 0 to 5, and the entry goes straight into the document
// catalog.
int PdfEdit::setPageLayout(int code) {
  static const char* names[] = {"/SinglePage",     "/OneColumn",   "/TwoColumnLeft",
                                "/TwoColumnRight", "/TwoPageLeft", "/TwoPageRight"};
  if (!isOpen() || code < 0 || code > 5) return -1;
  impl_->pdf->getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName(names[code]));
  return 0;
}

int PdfEdit::setPageMode(int code) {
  static const char* names[] = {"/UseNone",    "/UseOutlines", "/UseThumbs",
                                "/FullScreen", "/UseOC",       "/UseAttachments"};
  if (!isOpen() || code < 0 || code > 5) return -1;
  impl_->pdf->getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName(names[code]));
  return 0;
}

// The preferences dictionary is built anew, so each call replaces what was there, including
// preferences read from the file. Flags 9 = 1 + 8 hide the toolbar and fit the window; flags 0
// leave an empty dictionary.
int PdfEdit::setViewerPreferences(int flags) {
  static const std::pair<int, const char*> keys[] = {{1, "/HideToolbar"},   {2, "/HideMenubar"},
                                                     {4, "/HideWindowUI"},  {8, "/FitWindow"},
                                                     {16, "/CenterWindow"}, {32, "/DisplayDocTitle"}};
  if (!isOpen()) return -1;
  auto prefs = QPDFObjectHandle::newDictionary();
  for (auto [bit, key] : keys)
    if (flags & bit) prefs.replaceKey(key, QPDFObjectHandle::newBool(true));
  impl_->pdf->getRoot().replaceKey("/ViewerPreferences", prefs);
  return 0;
}

// Builds the linked outline tree from a flat list in reading order. A stack holds the chain of
// items down to the latest one: levels 1, 2, 2, 1 give a first item with two children, followed by
// a second top item. An empty list just removes the bookmarks.
int PdfEdit::setBookmarks(const std::vector<BookmarkEntry>& bookmarks) {
  if (!isOpen()) return -1;
  try {
    QPDF& pdf = *impl_->pdf;
    QPDFObjectHandle root = pdf.getRoot();
    root.removeKey("/Outlines");  // every earlier bookmark goes
    if (bookmarks.empty()) return 0;
    auto pages = impl_->pages();
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    // parents[d] is the open item at depth d (0 = the outline root).
    std::vector<QPDFObjectHandle> parents{outlines};
    std::map<QPDFObjGen, int> counts;
    for (const BookmarkEntry& b : bookmarks) {
      // The sign of the level is ignored and 0 counts as 1.
      int depth = std::max(1, std::abs(b.level));
      // A level that skips a step is pulled up to a child of the item before it: after one item of
      // level 1 the stack holds two entries, so level 3 becomes 2.
      if (depth > static_cast<int>(parents.size())) depth = static_cast<int>(parents.size());
      // Cutting the stack to the new depth closes deeper items and siblings, which leaves the
      // parent on top.
      parents.resize(static_cast<std::size_t>(depth));
      QPDFObjectHandle parent = parents.back();
      QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(b.title));
      item.replaceKey("/Parent", parent);
      int pageNo = b.page == -1 ? static_cast<int>(pages.size()) : b.page;
      // A page number outside the document leaves the bookmark in place but without a destination.
      if (pageNo >= 1 && pageNo <= static_cast<int>(pages.size())) {
        auto dest = QPDFObjectHandle::newArray();
        dest.appendItem(pages[static_cast<std::size_t>(pageNo - 1)].getObjectHandle());
        if (b.fit == 1) {
          dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        } else {
          dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
          dest.appendItem(QPDFObjectHandle::newReal(b.left, 2));
          dest.appendItem(QPDFObjectHandle::newReal(b.top, 2));
          // A zoom of 0 tells the viewer to keep its current zoom.
          dest.appendItem(QPDFObjectHandle::newReal(b.zoom, 2));
        }
        item.replaceKey("/Dest", dest);
      }
      // Black is the default for bookmark text, so colour 0 needs no entry.
      if (b.colour) item.replaceKey("/C", colourArray(b.colour));
      if (b.style) item.replaceKey("/F", QPDFObjectHandle::newInteger(b.style & 3));
      // The parent's last child so far is the new item's previous sibling; the two are linked both
      // ways, and without one the new item becomes the first child.
      QPDFObjectHandle last = parent.getKey("/Last");
      if (last.isDictionary()) {
        last.replaceKey("/Next", item);
        item.replaceKey("/Prev", last);
      } else {
        parent.replaceKey("/First", item);
      }
      parent.replaceKey("/Last", item);
      ++counts[parent.getObjGen()];
      // The 0 is a marker for the loop below, which tells open items from closed ones by the
      // presence of this key.
      if (b.open) item.replaceKey("/Count", QPDFObjectHandle::newInteger(0));
      parents.push_back(item);
    }
    // /Count: the number of children (shown open: positive, closed: negative).
    for (auto& [gen, n] : counts) {
      QPDFObjectHandle o = pdf.getObjectByObjGen(gen);
      // The outline root counts as open without a marker. A closed item with three children gets
      // -3, an open one 3.
      bool open = o.getObjGen() == outlines.getObjGen() || o.hasKey("/Count");
      o.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? n : -n));
    }
    // The tree is attached only when complete, so an error on the way leaves the document without
    // bookmarks rather than with half a tree.
    root.replaceKey("/Outlines", outlines);
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Collects the entries in a loose dictionary and attaches it to the page as the last step, so a
// refused kind or target leaves the page unchanged. No appearance stream is made; how the
// annotation looks is up to the viewer, going by these keys.
int PdfEdit::addAnnotation(const AnnotationEntry& a) {
  if (!isOpen() || a.page == 0) return -1;
  auto page = impl_->page(a.page);
  if (!page) return -1;
  try {
    QPDF& pdf = *impl_->pdf;
    auto annot = QPDFObjectHandle::newDictionary();
    annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annot.replaceKey("/Rect", rectArray(a.left, a.bottom, a.right, a.top));
    annot.replaceKey("/F", QPDFObjectHandle::newInteger(a.look.flags));
    annot.replaceKey("/C", colourArray(a.look.colour));
    annot.replaceKey("/CA", QPDFObjectHandle::newReal(a.look.opacity, 3));
    // The first two numbers are the corner radii, here square, and the third is the line width;
    // width 0 draws no border.
    auto border = QPDFObjectHandle::newArray();
    border.appendItem(QPDFObjectHandle::newInteger(0));
    border.appendItem(QPDFObjectHandle::newInteger(0));
    border.appendItem(QPDFObjectHandle::newReal(a.look.borderWidth, 2));
    annot.replaceKey("/Border", border);
    if (!a.title.empty()) annot.replaceKey("/T", QPDFObjectHandle::newUnicodeString(a.title));
    if (!a.contents.empty()) annot.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(a.contents));
    switch (a.kind) {
      case AnnotKind::Link: {
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        auto action = QPDFObjectHandle::parse("<< /S /URI >>");
        // The address is stored as plain bytes, unlike the text entries, which go through Unicode
        // conversion.
        action.replaceKey("/URI", QPDFObjectHandle::newString(a.url));
        annot.replaceKey("/A", action);
        break;
      }
      case AnnotKind::GoTo: {
        // The target follows the same numbering as the annotation's own page, so -1 leads to the
        // last page.
        auto target = impl_->page(a.targetPage);
        if (!target) return -1;
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        auto dest = QPDFObjectHandle::newArray();
        dest.appendItem(target->getObjectHandle());
        dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        annot.replaceKey("/Dest", dest);
        break;
      }
      case AnnotKind::Launch: {
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        auto action = QPDFObjectHandle::parse("<< /S /Launch >>");
        action.replaceKey("/F", QPDFObjectHandle::newUnicodeString(a.launchFile));
        if (!a.launchParams.empty()) {
          auto unixParams = QPDFObjectHandle::newDictionary();
          unixParams.replaceKey("/P", QPDFObjectHandle::newUnicodeString(a.launchParams));
          action.replaceKey("/Unix", unixParams);
        }
        annot.replaceKey("/A", action);
        break;
      }
      case AnnotKind::Line: {
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Line"));
        // The order is start x, start y, end x, end y in page coordinates, independent of the
        // rectangle above.
        auto l = QPDFObjectHandle::newArray();
        for (double v : {a.startX, a.startY, a.endX, a.endY}) l.appendItem(QPDFObjectHandle::newReal(v, 2));
        annot.replaceKey("/L", l);
        break;
      }
      case AnnotKind::TextNote:
        annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Text"));
        annot.replaceKey("/Name",
                         QPDFObjectHandle::newName("/" + (a.noteIcon.empty() ? "Note" : a.noteIcon)));
        break;
      case AnnotKind::ThreeD:
        lastError_ = "3D annotations are not supported";
        return -1;
    }
    annot.replaceKey("/P", page->getObjectHandle());
    QPDFObjectHandle annots = page->getObjectHandle().getKey("/Annots");
    if (!annots.isArray()) {
      annots = QPDFObjectHandle::newArray();
      page->getObjectHandle().replaceKey("/Annots", annots);
    }
    annots.appendItem(pdf.makeIndirectObject(annot));
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Draws the watermark with cairo as a one-page PDF of the target page's size, then brings that
// page in as a form that is shared by target pages of equal size.
int PdfEdit::addWatermark(const WatermarkEntry& w) {
  if (!isOpen()) return -1;
  try {
    auto pages = impl_->pages();
    std::vector<QPDFPageObjectHelper> targets;
    if (w.page == 0) {
      targets = pages;
    } else if (auto p = impl_->page(w.page)) {
      targets.push_back(*p);
    } else {
      return -1;
    }
    std::map<std::pair<long, long>, QPDFObjectHandle> forms;  // one drawn watermark per page size
    for (QPDFPageObjectHelper& page : targets) {
      QPDFObjectHandle::Rectangle r = page.getTrimBox().getArrayAsRectangle();
      double width = r.urx - r.llx, height = r.ury - r.lly;
      // Sizes are compared in hundredths of a point, so tiny rounding differences share one form:
      // 595.276 and 595.28 both give 59528.
      auto key = std::make_pair(std::lround(width * 100), std::lround(height * 100));
      if (!forms.count(key)) {
        std::string file = tempNameBeside((fs::temp_directory_path() / "vokwmk").string());
        if (file.empty() || !drawWatermarkPage(w, width, height, file)) {
          // The temporary file already exists once it has a name, so it is removed even when
          // nothing was drawn into it.
          if (!file.empty()) std::remove(file.c_str());
          lastError_ = "the watermark could not be drawn";
          return -1;
        }
        auto source = openPdf(file, {});
        std::remove(file.c_str());  // qpdf has read what it needs once the form is copied
        QPDFPageObjectHelper sourcePage = QPDFPageDocumentHelper(*source).getAllPages().at(0);
        forms[key] = impl_->pdf->copyForeignObject(sourcePage.getFormXObjectForPage());
        // The copied form still draws its data from this document, whose bytes are in memory
        // although the file is gone.
        impl_->keepAlive.push_back(source);
      }
      impl_->place(page, forms[key], w.background);
    }
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Places pages of another PDF over this document's content as the placement pattern says. No
// placements, whether from an empty overlay or a refused pattern, count as failure.
int PdfEdit::overlay(const std::string& overlayPath, const std::string& password, int pattern) {
  if (!isOpen()) return -1;
  try {
    auto pages = impl_->pages();
    if (pages.empty()) return -1;
    auto source = openPdf(overlayPath, password);
    auto sourcePages = QPDFPageDocumentHelper(*source).getAllPages();
    auto placements =
        overlayPlacements(static_cast<int>(pages.size()), static_cast<int>(sourcePages.size()), pattern);
    if (placements.empty()) return -1;
    // Keyed by overlay page, so a repeated page is copied once and shared: 5 document pages with 2
    // overlay pages in turn need only two forms.
    std::map<int, QPDFObjectHandle> forms;
    for (auto [target, from] : placements) {
      if (!forms.count(from))
        forms[from] = impl_->pdf->copyForeignObject(
            sourcePages[static_cast<std::size_t>(from - 1)].getFormXObjectForPage());
      impl_->place(pages[static_cast<std::size_t>(target - 1)], forms[from], false);
    }
    impl_->keepAlive.push_back(source);
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Only checks the level and stores the settings; the encryption is set up on writing. A later call
// replaces the earlier settings as a whole.
int PdfEdit::setSecurity(const SecuritySettings& security) {
  if (!isOpen() || security.level < 0 || security.level > 3) return -1;
  impl_->security = security;
  return 0;
}

int PdfEdit::setSignature(const SignatureSettings& signature) {
  if (!isOpen() || signature.source < 0 || signature.source > 2) return -1;
  // The page is checked against the document as it stands now, and only when a signature is
  // wanted. The certificate and key files are not opened here.
  if (signature.source != 0 && !impl_->page(signature.page)) return -1;
  impl_->signature = signature;
  return 0;
}

// Destinations and unused resources are removed at once, so pages added later are not pruned;
// compressing and packing wait for the write. Call it after the last page has been added.
int PdfEdit::optimise(Resources resources) {
  if (!isOpen()) return -1;
  try {
    QPDFObjectHandle root = impl_->pdf->getRoot();
    // Named destinations can sit directly in the catalog or in its name dictionary, so both places
    // are cleared.
    root.removeKey("/Dests");
    QPDFObjectHandle names = root.getKey("/Names");
    if (names.isDictionary()) names.removeKey("/Dests");
    // Pruning tokenises every content stream: on a report of drawn pages it cost more
    // than drawing them and found nothing.
    if (resources == Resources::Prune) QPDFPageDocumentHelper(*impl_->pdf).removeUnreferencedResources();
    impl_->optimise = true;
    return 0;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return -1;
  }
}

// Works on a temporary file from start to end: add the signature field, write, sign the written
// bytes, then rename. An earlier file at the path is untouched until the rename, and failures
// after the temporary file is made remove it.
int PdfEdit::write(const std::string& path) {
  if (!isOpen()) return -1;
  // Being in the same directory keeps the file on the same file system, which the final rename
  // needs.
  std::string temp = tempNameBeside(path);
  if (temp.empty()) {
    lastError_ = "cannot make a file beside " + path;
    return -1;
  }
  try {
    const SignatureSettings& sig = impl_->signature;
    std::optional<SignaturePlaceholder> placeholder;
    // The field has to be part of the document before the writer runs, as the signing step works
    // on the finished file.
    if (sig.source != 0) placeholder = addSignatureField(*impl_->pdf, sig);
    QPDFWriter writer(*impl_->pdf, temp.c_str());
    writer.setStaticID(false);
    // This is a minimum: it can raise the version but not lower it, so a 1.7 document asked for
    // 1.4 stays 1.7.
    if (impl_->version) writer.setMinimumPDFVersion(*impl_->version);
    if (impl_->optimise) {
      writer.setCompressStreams(true);
      writer.setStreamDataMode(qpdf_s_compress);
    }
    // A signature must stay findable in the written bytes, so never in an object stream.
    writer.setObjectStreamMode(placeholder ? qpdf_o_disable
                                           : (impl_->optimise ? qpdf_o_generate : qpdf_o_preserve));
    const SecuritySettings& s = impl_->security;
    // At level 0 no encryption is set here, and qpdf by default keeps the encryption the document
    // was read with.
    if (s.level != 0) {
      int p = s.permissions;
      bool print = p & 4, modify = p & 8, copy = p & 16, annotate = p & 32, fill = p & 256, access = p & 512,
           assemble = p & 1024, hiPrint = p & 2048;
      const char* user = s.userPassword.c_str();
      const char* owner = s.ownerPassword.c_str();
      // The high-quality bit counts only together with the print bit: 4 + 2048 gives full
      // printing, 4 alone low resolution, and 2048 alone none.
      qpdf_r3_print_e printMode = !print ? qpdf_r3p_none : (hiPrint ? qpdf_r3p_full : qpdf_r3p_low);
      // The 40-bit scheme knows only four permissions, so form filling, accessibility, assembling
      // and print quality have no effect at level 1. At level 2 the two closing flags encrypt the
      // metadata and choose AES over RC4.
      if (s.level == 1)
        writer.setR2EncryptionParametersInsecure(user, owner, print, modify, copy, annotate);
      else if (s.level == 2)
        writer.setR4EncryptionParametersInsecure(user, owner, access, copy, assemble, annotate, fill, modify,
                                                 printMode, true, true);
      else
        writer.setR6EncryptionParameters(user, owner, access, copy, assemble, annotate, fill, modify,
                                         printMode, true);
    }
    writer.write();
    // The signature is made over the bytes as written, so nothing may change the file after this
    // step; the rename moves it without touching its content.
    if (placeholder && !signWrittenFile(temp, sig, *placeholder, lastError_)) {
      std::remove(temp.c_str());
      return -1;
    }
  } catch (const std::exception& e) {
    lastError_ = e.what();
    std::remove(temp.c_str());
    return -1;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    lastError_ = ec.message();
    std::remove(temp.c_str());
    return -1;
  }
  return 0;
}

// The first part is the base, so its information, bookmarks and viewer settings end up in the
// target, while the others add only pages. Parts are opened without a password, and the first one
// that fails ends the merge before the target is written.
int mergePdfFiles(const std::vector<std::string>& parts, const std::string& target,
                  PdfEdit::Resources resources) {
  if (parts.empty()) return -1;
  if (parts.size() == 1) {
    std::error_code ec;
    // A single part is copied byte for byte, without being parsed or optimised, and replaces an
    // existing target.
    fs::copy_file(parts[0], target, fs::copy_options::overwrite_existing, ec);
    return ec ? -1 : 0;
  }
  PdfEdit doc;
  if (doc.read(parts[0]) != 0) return -1;
  std::vector<std::unique_ptr<PdfEdit>> others;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto other = std::make_unique<PdfEdit>();
    if (other->read(parts[i]) != 0 || doc.appendPages(*other) != 0) return -1;
    others.push_back(std::move(other));
  }
  // Comes after all parts are appended, so that pruning, when asked for, covers every page.
  if (doc.optimise(resources) != 0) return -1;
  return doc.write(target);
}

}  // namespace vok::report
