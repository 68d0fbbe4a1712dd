#pragma once
// Reads, edits and writes existing PDF files through qpdf (`PdfEditClass`): merging,
// document information, viewer settings, bookmarks, annotations and links, overlay of
// another PDF's pages, watermarks, security with passwords and permissions, optimising,
// and a digital signature. Every operation answers 0 for success and -1 for failure;
// without an open document it answers -1 and does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vok::report {

// Document information items.
enum class InfoItem { Title = 0, Subject = 1, Author = 2, Keywords = 3, Creator = 4 };

struct BookmarkEntry {
  std::string title;
  int level = 1;  // depth (absolute value), 1 = top
  bool open = false;
  int style = 0;  // 1 italic, 2 bold
  std::uint32_t colour = 0;
  int page = 1;  // 1-based; -1 the last page
  int fit = 0;   // 0 position and zoom (left, top, zoom), 1 whole page
  double left = 0, top = 0, zoom = 0;
};

// An annotation's look.
struct AnnotLook {
  double opacity = 1;
  std::uint32_t colour = 0;
  int flags = 4;  // print
  double borderWidth = 0;
};

enum class AnnotKind { ThreeD = 1, GoTo = 2, Launch = 3, Line = 4, Link = 5, TextNote = 6 };

struct AnnotationEntry {
  AnnotKind kind = AnnotKind::Link;
  int page = 1;                                     // 1-based; -1 the last page; 0 skipped
  double left = 0, top = 0, right = 0, bottom = 0;  // points from the page's bottom-left corner
  AnnotLook look;
  std::string title, contents;
  std::string url;                                    // link
  int targetPage = 1;                                 // go-to (1-based)
  std::string launchFile, launchParams;               // launch
  double startX = 0, startY = 0, endX = 0, endY = 0;  // line
  std::string noteIcon = "Note";                      // text note
};

struct WatermarkEntry {
  bool image = false;  // false: text
  std::string text;    // the text, or the PNG image file
  std::string fontName = "Arial";
  double fontSize = 48;
  std::uint32_t colour = 0xC0C0C0;
  double opacity = 0.3;  // 0..1
  double angle = 45;     // degrees, counter-clockwise
  double hOffset = 0, vOffset = 0;
  double imageWidth = 0, imageHeight = 0;
  bool background = false;  // under the page's content instead of over it
  int page = 0;             // 0 every page; 1-based page; -1 the last page
  bool onePage = false;     // placed on `page` only; with page 0 it is not placed
};

struct SecuritySettings {
  int level = 0;  // 0 none, 1 RC4 40-bit, 2 AES 128-bit, 3 AES 256-bit
  std::string userPassword, ownerPassword;
  // PDF permission bits: 4 print, 8 modify, 16 copy, 32 annotate, 256 fill forms,
  // 512 accessibility, 1024 assemble, 2048 print in high quality.
  int permissions = 0;
};

struct SignatureSettings {
  int source = 0;                 // 0 none, 1 PEM certificate and key files, 2 a PFX (PKCS#12) file
  std::string certFile, keyFile;  // source 1
  std::string pfxFile, password;  // source 2 (password also unlocks an encrypted key file)
  int page = -1;                  // 1-based; -1 the last page
  double left = 0, top = 0, right = 0, bottom = 0;  // shown rectangle (0 x 0: invisible)
  std::string reason, location, contactInfo;
};

// Pages of an overlay document placed on a document's pages, as (target, source) 1-based
// pairs: pattern 0 page for page, 1 the last overlay page repeated, 2 the overlay pages in
// turn. Empty for an unknown pattern or no pages.
std::vector<std::pair<int, int>> overlayPlacements(int documentPages, int overlayPages, int pattern);

class PdfEdit {
 public:
  PdfEdit();
  ~PdfEdit();
  PdfEdit(const PdfEdit&) = delete;
  PdfEdit& operator=(const PdfEdit&) = delete;

  int read(const std::string& path, const std::string& password = {});
  bool isOpen() const;
  int pageCount() const;
  // Appends every page of `other` after the last page.
  int appendPages(PdfEdit& other);
  int setInfo(InfoItem item, const std::string& text);
  std::string info(InfoItem item) const;
  int setVersion(int code);  // 14..17 PDF 1.4..1.7; 20..23 the same (1.4..1.7)
  int setPageLayout(int code);
  int setPageMode(int code);
  int setViewerPreferences(int flags);
  int setBookmarks(const std::vector<BookmarkEntry>& bookmarks);
  int addAnnotation(const AnnotationEntry& annotation);
  int addWatermark(const WatermarkEntry& watermark);
  int overlay(const std::string& overlayPath, const std::string& password, int pattern);
  int setSecurity(const SecuritySettings& security);
  int setSignature(const SignatureSettings& signature);
  // What optimising does with the pages' resources. Resources no page uses are pruned
  // (which parses every page's content); pages drawn by PdfDrawer name only what they
  // use, so a document made of them alone (`AsDrawn`) has nothing to prune.
  enum class Resources { Prune, AsDrawn };
  // Named destinations removed, streams compressed, objects packed into object streams
  // when written, and the resources as asked.
  int optimise(Resources resources = Resources::Prune);
  // Writes the document (applying security and the signature) to `path`, through a
  // temporary file beside it; nothing is left at `path` when the write fails.
  int write(const std::string& path);
  const std::string& lastError() const { return lastError_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string lastError_;
};

// Merges `parts` into `target` (one part: copied), optimised as `resources` says. 0 or -1.
int mergePdfFiles(const std::vector<std::string>& parts, const std::string& target,
                  PdfEdit::Resources resources = PdfEdit::Resources::Prune);

}  // namespace vok::report
