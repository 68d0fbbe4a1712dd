/*
 * Holds a report's PDF settings and turns its page files into one or more finished PDF files.
 * After init has cleared old settings and fixed the folder and name, the setters fill in the rest;
 * what reset clears is lost if given earlier. generatePdf then loops once per output file: it
 * queues pages while reader_ collects their markers, draws them into part documents in a temporary
 * folder, lets takeMarkers turn markers into placed entries, and has finishFile merge, complete,
 * write and read back the result. A failing step returns false and leaves its text in lastError_.
 */
#include "platform/report/pdf_output.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/report/file_name_parts.h"
#include "platform/report/page_file.h"
#include "platform/report/pdf_draw.h"
#include "platform/ui/document_opener.h"

namespace vok::report {

namespace fs = std::filesystem;

// One opener is shared by all PdfOutput objects. generatePdf tests it before the call, so it may
// stay empty.
std::function<void(const std::string&, const std::string&)> PdfOutput::openFile;

// The lambda captures nothing, so it stays valid for as long as openFile holds it.
void PdfOutput::openWithDesktopPrograms() {
  openFile = [](const std::string& path, const std::string& program) {
    if (program.empty())
      ui::openDocument(path);
    else
      ui::SpawnOpener(program).open(path);
  };
}

namespace {

// Points per millimetre: 72 points to the inch over 25.4 mm to the inch, so 210 mm gives about
// 595.28 points.
constexpr double kMm = 72.0 / 25.4;

// Strips spaces only; tabs and line breaks stay. Text made of spaces alone gives an empty string,
// which callers use as their test for a value that was not given. In "  ab " the first kept index
// is 2 and the last is 3, so 3 - 2 + 1 = 2 characters are taken.
std::string trimBlanks(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The limit counts bytes, and shorter text passes through unchanged.
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The error_code form makes a working directory that cannot be determined give "/" instead of an
// exception.
std::string currentDirectory() {
  std::error_code ec;
  std::string d = fs::current_path(ec).string();
  return ec ? std::string("/") : d;
}

// Keeps what generatePdf settled while reading a page until the drawing loop hands it to
// PdfDrawer. Without a paper code, landscape stays false and the size goes into readPage as zero.
struct QueuedPage {
  std::string file;
  double width = 0, height = 0;
  bool landscape = false;
};

// Finds web addresses in a page's texts (the link analyser): each becomes a link over
// the text that shows it.
void findLinks(const Page& page, int pageNo, std::vector<AnnotationEntry>& links) {
  // A record yields at most one link, because the loop over the prefixes stops at the first one
  // found.
  for (const DrawRecord& r : page.records) {
    if (r.kind != RecordKind::Text) continue;
    for (const char* prefix : {"https://", "http://", "www."}) {
      std::size_t at = r.text.find(prefix);
      if (at == std::string::npos) continue;
      std::size_t end = r.text.find_first_of(" \t", at);
      std::string url = r.text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      // The copies keep the record's other fields, so textWidth measures the text ahead of the
      // address, and the address itself, with the same settings as the whole line.
      DrawRecord before = r, shown = r;
      before.text = r.text.substr(0, at);
      shown.text = url;
      double x = r.x + textWidth(before);
      // Up to here x assumes that the text begins at the left edge of its box. With a box 200 wide
      // and text 120 wide, right alignment adds 80 and any other alignment except left adds 40.
      if (r.w > 0 && r.align != Align::Left) {
        double whole = textWidth(r);
        x += r.align == Align::Right ? r.w - whole : (r.w - whole) / 2;
      }
      AnnotationEntry link;
      link.kind = AnnotKind::Link;
      link.page = pageNo;
      link.url = url.rfind("www.", 0) == 0 ? "http://" + url : url;
      link.left = x;
      link.right = x + textWidth(shown);
      // Record positions count down from the top of the page, link rectangles up from the bottom.
      // On a page 792 high, y 100 and height 12 give top 692 and bottom 680.
      link.top = page.height - r.y;
      link.bottom = page.height - r.y - r.h;
      link.look.flags = 0;
      links.push_back(std::move(link));
      break;
    }
  }
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the reference stays
// valid. Plain numbers are already points; metric sizes are converted with kMm. setPaper searches
// by code, so the rows need no particular order.
const std::vector<PaperSize>& paperTable() {
  static const std::vector<PaperSize> table = {{1, 612, 792},
                                               {2, 612, 792},
                                               {3, 792, 1224},
                                               {4, 1224, 792},
                                               {5, 612, 1008},
                                               {6, 396, 612},
                                               {7, 522, 756},
                                               {8, 297 * kMm, 420 * kMm},
                                               {9, 210 * kMm, 297 * kMm},
                                               {10, 210 * kMm, 297 * kMm},
                                               {11, 148 * kMm, 210 * kMm},
                                               {12, 250 * kMm, 354 * kMm},
                                               {13, 182 * kMm, 257 * kMm},
                                               {14, 612, 936},
                                               {15, 215 * kMm, 275 * kMm},
                                               {16, 720, 1008},
                                               {17, 792, 1224},
                                               {18, 612, 792},
                                               {19, 279, 639},
                                               {20, 297, 684},
                                               {21, 324, 747},
                                               {22, 342, 792},
                                               {23, 360, 828},
                                               {24, 720, 720},
                                               {25, 720, 720},
                                               {26, 720, 720},
                                               {27, 110 * kMm, 220 * kMm},
                                               {28, 162 * kMm, 229 * kMm},
                                               {29, 324 * kMm, 458 * kMm},
                                               {30, 229 * kMm, 324 * kMm},
                                               {31, 114 * kMm, 162 * kMm},
                                               {32, 114 * kMm, 229 * kMm},
                                               {33, 250 * kMm, 353 * kMm},
                                               {34, 176 * kMm, 250 * kMm},
                                               {35, 176 * kMm, 125 * kMm},
                                               {36, 110 * kMm, 230 * kMm},
                                               {37, 279, 540},
                                               {38, 261, 468},
                                               {39, 1071, 792},
                                               {40, 612, 864},
                                               {41, 612, 936}};
  return table;
}

PdfOutput::PdfOutput() { reader_.clearMarkers(); }

PdfOutput::~PdfOutput() { kill(); }

// Puts back the defaults before a report and after it. orientation_ is not among them, because
// initReport sets it just before init calls this; kill clears it separately.
void PdfOutput::reset() {
  pdfaLevel_ = 0;
  compress_ = 0;
  ascii_ = 0;
  compressText_ = 0;
  colour_ = 65535;
  jpegQuality_ = 50;
  indexed_ = 65535;
  mono_ = 65535;
  enableLink_ = 0;
  securityLevel = 0;
  ownerPassword.clear();
  userPassword.clear();
  version_ = 20;
  compat_ = 1;
  layout_ = 0;
  pageMode_ = 0;
  viewerPrefs_ = 0;
  fileName_.clear();
  author_.clear();
  creator_.clear();
  subject_.clear();
  title_.clear();
  keywords_.clear();
  permissions = 0;
  keyLength = 0;
  doRun_ = false;
  runApp_.clear();
  bookmarks.clear();
  watermarks.clear();
  placedWatermarks.clear();
  annotations.clear();
  annotationPlacements.clear();
  annotationDefaults = AnnotLook{};
  outFileNames.clear();
  generated_.clear();
}

// The guard stands before the orientation, so a second call without a kill in between changes
// nothing at all.
void PdfOutput::initReport(bool landscape, const std::string& fileName, const std::string& folder,
                           std::int32_t pdfaLevel) {
  if (doneInit_) return;
  orientation_ = landscape ? 1 : 0;
  init(fileName, folder, false, pdfaLevel);
  embedFileNames = false;
}

// The order of steps matters. reset goes first because it would wipe the name and pdfaLevel_, and
// folderName_ must be set before setFileName, which resolves bare names against it. A blank folder
// counts as a request for the temporary one.
void PdfOutput::init(const std::string& fileName, const std::string& folder, bool useTempFolder,
                     std::int32_t pdfaLevel) {
  if (doneInit_) return;
  reset();
  if (useTempFolder || trimBlanks(folder).empty()) {
    std::error_code ec;
    std::string temp = fs::temp_directory_path(ec).string();
    // When the temporary folder cannot be determined or its path is longer than 261 bytes, the
    // folder stays empty and setFileName falls back to the current directory.
    folderName_ = ec || temp.size() > 261 ? std::string() : temp;
  } else {
    folderName_ = trimBlanks(folder);
  }
  pdfaLevel_ = pdfaLevel;
  setFileName(fileName);
  doneInit_ = true;
}

// Clearing doneInit_ is what lets init and initReport work again; until then both return at once.
void PdfOutput::kill() {
  reset();
  orientation_ = 0;  // the next report's orientation is its own, never this one's
  doneInit_ = false;
}

// Stores the name as an absolute, normalised path. A blank name clears it and still returns true.
// A bare name goes into folderName_, or into the current directory when that is empty; a name
// beginning with "/" keeps its directory, and one beginning with "." is resolved against the
// current directory by fs::absolute. With folder /out, the name "a" becomes /out/a.pdf.
bool PdfOutput::setFileName(const std::string& fileName) {
  if (trimBlanks(fileName).empty()) {
    fileName_.clear();
    return true;
  }
  FileNameParts name;
  name.setFullPath(fileName);
  bool relative = name.directory().rfind(".", 0) == 0;
  if (!relative && !name.hasDirectory()) {
    FileNameParts folder;
    if (!folderName_.empty())
      folder.setFullPath(fs::absolute(fs::path(folderName_)).lexically_normal().string(), true);
    FileNameParts current;
    current.setFullPath(currentDirectory(), true);
    name.setDirectory(folder.hasDirectory() ? folder.directory() : current.directory());
  } else if (!relative && name.directory()[0] != '/') {
    // "reports/x": a directory below the folder.
    FileNameParts folder;
    folder.setFullPath(
        fs::absolute(fs::path(folderName_.empty() ? currentDirectory() : folderName_)).string(), true);
    name.setDirectory(folder.directory() + name.directory());
  }
  // Only a name without an extension gets one, so a caller's own extension survives.
  if (!name.hasExt()) name.setExt(".pdf");
  fs::path full = fs::absolute(fs::path(trimBlanks(name.fullPath()))).lexically_normal();
  fileName_ = cut(full.string(), 260);
  return true;
}

// Whatever the unit, the stored width and height are in points. The chosen paper applies to the
// pages that generatePdf queues afterwards.
void PdfOutput::setPaper(std::int16_t code, PaperUnits units, double width, double height, bool landscape) {
  paperCode_ = code;
  paperUnits_ = units;
  orientation_ = landscape ? 1 : 0;
  // With code 256 the caller gives the size itself: a width of 8500 thousandths of an inch becomes
  // 8500 * 72 / 1000 = 612 points.
  if (code == 256) {
    double scale = units == PaperUnits::ThousandthInch ? 72.0 / 1000
                   : units == PaperUnits::Millimetre   ? kMm
                   : units == PaperUnits::Point        ? 1.0
                                                       : 0;
    // A size without a known unit cannot be converted. Falling back to code 0 makes generatePdf
    // ignore the stored size.
    if (scale == 0) {
      paperCode_ = 0;
      return;
    }
    paperWidth_ = width * scale;
    paperHeight_ = height * scale;
  } else if (code == 0) {
    paperUnits_ = PaperUnits::None;
    paperWidth_ = paperHeight_ = 0;
    orientation_ = 0;
  } else {
    for (const PaperSize& p : paperTable()) {
      if (p.code != code) continue;
      if (p.width > 0) {
        paperWidth_ = p.width;
        paperHeight_ = p.height;
      }
      break;
    }
  }
}

void PdfOutput::setCompression(std::int32_t compress, std::int32_t text, std::int32_t ascii,
                               std::int32_t colour, std::int32_t jpegQuality, std::int32_t indexed,
                               std::int32_t mono) {
  compress_ = compress;
  compressText_ = text;
  ascii_ = ascii;
  colour_ = colour;
  jpegQuality_ = jpegQuality;
  indexed_ = indexed;
  mono_ = mono;
}

// clear wins over the text. Blanks are trimmed before the cut, so leading spaces do not use up the
// 260 bytes; the setters below work the same way.
void PdfOutput::setTitle(const std::string& text, bool clear) {
  title_ = clear ? "" : cut(trimBlanks(text), 260);
}
void PdfOutput::setSubject(const std::string& text, bool clear) {
  subject_ = clear ? "" : cut(trimBlanks(text), 260);
}
void PdfOutput::setAuthor(const std::string& text, bool clear) {
  author_ = clear ? "" : cut(trimBlanks(text), 260);
}
void PdfOutput::setCreator(const std::string& text, bool clear) {
  creator_ = clear ? "" : cut(trimBlanks(text), 260);
}
void PdfOutput::setKeywords(const std::string& text, bool clear) {
  keywords_ = clear ? "" : cut(trimBlanks(text), 1023);
}

// The program is kept only when a run is wanted and the associated program is not. An empty
// runApp_ makes the installed opener use the desktop's program.
void PdfOutput::setRunApplication(bool run, bool useAssociated, const std::string& program) {
  doRun_ = run;
  runApp_ = run && !useAssociated ? trimBlanks(program) : std::string();
}

// Opacity comes in on a scale of 0 to 255 and is kept as a fraction: 255 becomes 1.0 and 51
// becomes 0.2.
void PdfOutput::setAnnotationDefaults(std::int32_t opacity, std::int32_t colour, std::int32_t flags,
                                      std::int32_t borderWidth) {
  annotationDefaults.opacity = opacity / 255.0;
  annotationDefaults.colour = static_cast<std::uint32_t>(colour);
  annotationDefaults.flags = flags;
  annotationDefaults.borderWidth = borderWidth;
}

// n counts from 1. Before init, or for a number outside the list, the result is empty, and
// generatePdf then stops with "no output name" if a page asked for that file.
std::string PdfOutput::outputName(int n) const {
  if (!doneInit_ || n < 1 || n > static_cast<int>(outFileNames.size())) return {};
  return outFileNames[static_cast<std::size_t>(n - 1)];
}

// Levels 2 and 3 fix the length themselves, so keyLength counts only for the other levels.
int PdfOutput::securityKeyLength() const {
  if (securityLevel == 2) return 128;
  if (securityLevel == 3) return 256;
  return keyLength;
}

// Runs once per output file, after reader_ has read its pages and before finishFile uses the
// lists. m.user is a number from 1 into the list for the marker's kind; numbers outside that list
// are skipped.
void PdfOutput::takeMarkers() {
  for (const FoundMarker& m : reader_.found()) {
    int n = m.user;
    if (m.kind == static_cast<int>(MarkerKind::Bookmark)) {
      if (n < 1 || n > static_cast<int>(bookmarks.size())) continue;
      BookmarkEntry& b = bookmarks[static_cast<std::size_t>(n - 1)];
      // A page other than 0 means that the entry is already placed, so a further marker for it
      // adds a second bookmark. The copy is made before push_back, which may move the vector's
      // storage and leave b dangling.
      if (b.page != 0) {
        BookmarkEntry copy = b;
        copy.title = m.textField;
        copy.page = m.pageNo;
        bookmarks.push_back(std::move(copy));
      } else {
        b.title = m.textField;
        b.page = m.pageNo;
      }
    } else if (m.kind == static_cast<int>(MarkerKind::Annotation)) {
      // Negative positions become 0, which finishFile reads as "keep the annotation's own
      // position".
      if (n >= 1 && n <= static_cast<int>(annotations.size()) && m.pageNo > 0)
        annotationPlacements.push_back({n, m.pageNo, m.x > 0 ? m.x : 0, m.y > 0 ? m.y : 0});
    } else if (m.kind == static_cast<int>(MarkerKind::Watermark)) {
      // Only onePage watermarks get placed copies. The listed entry is left unchanged, so several
      // markers can each put the same watermark on their own page.
      if (n >= 1 && n <= static_cast<int>(watermarks.size()) &&
          watermarks[static_cast<std::size_t>(n - 1)].onePage) {
        WatermarkEntry copy = watermarks[static_cast<std::size_t>(n - 1)];
        copy.page = m.pageNo;
        placedWatermarks.push_back(std::move(copy));
      }
    }
  }
}

// Needs at least one part, because the merged file takes its name, and so its folder, from the
// first. `pages` must be the number of pages really drawn, since the read-back at the end compares
// against it.
bool PdfOutput::finishFile(const std::vector<std::string>& parts, const std::string& output, int pages) {
  // Every part was drawn here (PdfDrawer): its pages name only the resources they use.
  std::string merged = parts.front() + ".merged.pdf";
  if (mergePdfFiles(parts, merged, PdfEdit::Resources::AsDrawn) != 0) {
    lastError_ = "the part documents could not be merged";
    return false;
  }
  PdfEdit edit;
  bool ok = edit.read(merged) == 0;
  // The document holds its bytes (or keeps the file open): the name can go now.
  std::remove(merged.c_str());
  if (!ok) {
    lastError_ = edit.lastError();
    return false;
  }
  edit.setInfo(InfoItem::Author, author_);
  edit.setInfo(InfoItem::Creator, creator_);
  edit.setInfo(InfoItem::Subject, subject_);
  edit.setInfo(InfoItem::Title, title_);
  edit.setInfo(InfoItem::Keywords, keywords_);
  edit.setVersion(version_);
  edit.setPageLayout(layout_);
  edit.setPageMode(pageMode_);
  edit.setViewerPreferences(viewerPrefs_);
  // The finishing steps: a failed step is not fatal, the file is still written.
  if (!bookmarks.empty()) edit.setBookmarks(bookmarks);
  for (const auto* list : {&watermarks, &placedWatermarks}) {
    for (WatermarkEntry w : *list) {
      // A onePage entry with page 0 has not been placed and serves only as the pattern for
      // takeMarkers. The others are passed with page 0, whatever they held before.
      if (w.onePage && w.page == 0) continue;
      if (!w.onePage) w.page = 0;
      edit.addWatermark(w);
    }
  }
  // Entries with page 0 are patterns too; they appear only through the placements below.
  for (const AnnotationEntry& a : annotations)
    if (a.page != 0) edit.addAnnotation(a);
  for (const AnnotationPlacement& p : annotationPlacements) {
    AnnotationEntry a = annotations[static_cast<std::size_t>(p.index - 1)];
    // In a pattern, right and bottom hold the width and height. Right 100 and bottom 20, placed at
    // left 50 and top 700, give right 150 and bottom 680.
    double width = a.right, height = a.bottom;  // a placed copy takes them as its size
    a.page = p.page;
    if (p.left > 0) a.left = p.left;
    if (p.top > 0) a.top = p.top;
    a.right = a.left + width;
    a.bottom = a.top - height;
    edit.addAnnotation(a);
  }
  if (doOverlay) edit.overlay(overlayFile, overlayPassword, overlayPattern);
  if (securityLevel != 0) {
    SecuritySettings s;
    s.level = securityLevel;
    s.userPassword = trimBlanks(userPassword);
    s.ownerPassword = trimBlanks(ownerPassword);
    s.permissions = permissions;
    edit.setSecurity(s);
  }
  if (signature.source == 1 || signature.source == 2) edit.setSignature(signature);
  // Only an overlay brings pages drawn elsewhere, whose resources may hold what they do
  // not use; the watermarks and annotations added here use what they name.
  edit.optimise(doOverlay ? PdfEdit::Resources::Prune : PdfEdit::Resources::AsDrawn);
  if (edit.write(output) != 0) {
    lastError_ = edit.lastError();
    return false;
  }
  // Checked: the written file reads back with every page drawn.
  PdfEdit check;
  std::string password;
  // A protected file needs its password to be read back. Both are trimmed as they were for
  // setSecurity, otherwise a password with outer blanks would fail here.
  if (securityLevel != 0)
    password = trimBlanks(ownerPassword).empty() ? trimBlanks(userPassword) : trimBlanks(ownerPassword);
  if (check.read(output, password) != 0 || check.pageCount() != pages) {
    lastError_ = "the written file does not read back";
    std::remove(output.c_str());
    return false;
  }
  return true;
}

// Returns false at once for an empty page list, or when neither a file name nor a name list is
// there to build names from. Later failures end the loop, but files finished before that stay
// listed in generated_.
bool PdfOutput::generatePdf(const std::vector<std::string>& pageFiles, PdfProgress* progress,
                            std::int32_t pagesPerPart, std::int32_t pagesPerFile) {
  generated_.clear();
  lastError_.clear();
  if (pageFiles.empty()) return false;
  if (pagesPerPart < 0) pagesPerPart = 0;
  std::string baseName;
  int digits = 1;
  bool numbered = false;
  // Here the pages themselves name their files, so splitting by count and opening the result are
  // switched off. The queue below ends where the name changes.
  if (embedFileNames) {
    pagesPerFile = 0;
    doRun_ = false;
  } else {
    if (outFileNames.empty()) {
      if (fileName_.empty()) return false;
      FileNameParts parts;
      parts.setFullPath(fileName_);
      baseName = parts.name();
    }
    if (pagesPerFile > 0) {
      // Rounds up to count the files: 25 pages at 2 per file give (25 + 2 - 1) / 2 = 13 files, so
      // the numbers are two digits wide.
      std::size_t files = (pageFiles.size() + static_cast<std::size_t>(pagesPerFile) - 1) /
                          static_cast<std::size_t>(pagesPerFile);
      digits = static_cast<int>(std::to_string(files).size());
      numbered = true;
      doRun_ = false;
    }
  }
  std::size_t perFile = pagesPerFile > 0 ? static_cast<std::size_t>(pagesPerFile) : pageFiles.size();

  std::string work = (fs::temp_directory_path() / "vokpdf-XXXXXX").string();
  // mkdtemp writes the real folder name over the X characters, so `work` holds the usable path
  // only after this call.
  if (!mkdtemp(work.data())) {
    lastError_ = "cannot make a working folder";
    return false;
  }
  bool result = true;
  std::size_t next = 0;
  int counter = 0;
  while (result && next < pageFiles.size()) {
    // Gather the pages of the next file.
    reader_.clearFound();
    std::vector<QueuedPage> queue;
    std::string carried;
    while (queue.size() < perFile && next < pageFiles.size()) {
      QueuedPage q;
      q.file = trimBlanks(pageFiles[next]);
      if (paperCode_ != 0) {
        q.width = paperWidth_;
        q.height = paperHeight_;
        q.landscape = orientation_ != 0;
      }
      double left = 0, top = 0;
      // Page numbers start at 1 in each output file. This call also collects the page's markers,
      // so it has to come before takeMarkers.
      reader_.readPage(q.file, static_cast<std::int32_t>(queue.size() + 1), q.width, q.height, left, top);
      if (embedFileNames) {
        std::string name = reader_.lastFileName();
        // "I2" stands for the second entry of outFileNames, "Fa.pdf" for the name a.pdf itself; a
        // name with neither letter in front is used as it is.
        if (name.size() > 1 && name[0] == 'I') {
          name = outputName(std::atoi(name.c_str() + 1));
        } else if (!name.empty() && name[0] == 'F') {
          name = name.substr(1);
        }
        // The first page sets the name for the file. A page with another name ends the queue
        // without advancing `next`, so the following round reads it again as its own first page.
        if (queue.empty())
          carried = name;
        else if (name != carried)
          break;  // this page begins the next file
      }
      queue.push_back(std::move(q));
      ++next;
    }
    if (queue.empty()) break;
    std::string output = fileName_;
    if (embedFileNames) {
      output = carried;
    } else if (numbered) {
      ++counter;
      // Given names are used in order. When there are more files than names, the empty result ends
      // the run just below.
      if (!outFileNames.empty()) {
        output = counter <= static_cast<int>(outFileNames.size())
                     ? outFileNames[static_cast<std::size_t>(counter - 1)]
                     : std::string();
      } else {
        std::string number = std::to_string(counter);
        // Leading zeros keep the files in order when sorted by name: number 3 at two digits
        // becomes "03".
        if (static_cast<int>(number.size()) < digits)
          number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
        FileNameParts parts;
        parts.setFullPath(fileName_);
        parts.setName(baseName + "_" + number);
        output = parts.fullPath();
      }
    }
    if (output.empty()) {
      lastError_ = "no output name";
      result = false;
      break;
    }
    if (progress) progress->fileStarted(fs::path(output).filename().string());

    // Draw the pages, one part document per `pagesPerPart` pages.
    std::size_t perPart = pagesPerPart > 0 ? static_cast<std::size_t>(pagesPerPart) : queue.size();
    std::vector<std::string> parts;
    std::vector<AnnotationEntry> links;
    PdfDrawer drawer;
    int drawn = 0;
    for (std::size_t n = 1; n <= queue.size() && result; ++n) {
      if (progress && progress->cancelled()) {
        result = false;
        lastError_ = "cancelled";
        break;
      }
      // Opens a part at its first page. With 3 pages per part and 7 pages, parts open at pages 1,
      // 4 and 7 and close at 3, 6 and 7. One page per part needs its own test because n % 1 is 0.
      if (n == 1 || perPart == 1 || n % perPart == 1) {
        parts.push_back(work + "/part" + std::to_string(parts.size() + 1) + ".pdf");
        if (!drawer.open(parts.back())) {
          result = false;
          lastError_ = "cannot write a part document";
          break;
        }
      }
      Page page;
      if (readPageFile(queue[n - 1].file, page)) {  // a page that cannot be read is left out
        drawer.addPage(page, {queue[n - 1].width, queue[n - 1].height, queue[n - 1].landscape});
        // Counts drawn pages, not queued ones, so the link page numbers and the page count checked
        // in finishFile stay right when a page is left out.
        ++drawn;
        if (enableLink_) findLinks(page, drawn, links);
      }
      if (n % perPart == 0 || n == queue.size()) {
        if (!drawer.close()) {
          result = false;
          lastError_ = "a part document could not be written";
        }
      }
      // Reports the position in the queue, so progress moves on even past a page that was left
      // out.
      if (progress) progress->pageDrawn(static_cast<int>(n), static_cast<int>(queue.size()));
    }
    // A cancelled run can leave the loop in the middle of a part; the drawer must let go of it
    // before the part files are deleted below.
    drawer.close();
    if (result) {
      takeMarkers();
      // The links are added behind the existing annotations, so the placements' numbers still
      // point at the right entries. Restoring the list afterwards keeps one file's links out of
      // the next.
      std::vector<AnnotationEntry> saved = annotations;
      std::vector<AnnotationPlacement> savedPlacements = annotationPlacements;
      for (AnnotationEntry& link : links) annotations.push_back(std::move(link));
      result = finishFile(parts, output, drawn);
      annotations = std::move(saved);
      annotationPlacements = std::move(savedPlacements);
      if (result) generated_.push_back(output);
    }
    // The next file starts again at part1.pdf, so these go now, whether or not the file succeeded.
    for (const std::string& p : parts) std::remove(p.c_str());
  }
  std::error_code ec;
  // With the error_code form, a failed clean-up neither throws nor changes the result.
  fs::remove_all(work, ec);
  // Only a file that was written is opened: never an older one under the same name.
  if (result && doRun_ && openFile && !fileName_.empty()) openFile(fileName_, runApp_);
  return result;
}

}  // namespace vok::report
