#pragma once
// The report-to-PDF output component (`PdfOutputClass`): a report hands it its output
// name and document settings when it opens and its page files when the pages are
// ready; `generatePdf` draws every page onto a PDF page (cairo and Pango, so the text is
// real and the fonts embedded), finishes the document with the settings (document
// information, viewer settings, bookmarks, watermarks, annotations, overlay, security,
// signature) through qpdf, optimises it and writes it under the output name.
//
// A file is written beside its final name and renamed into place only when it is
// complete and reads back with the pages drawn, so a cancelled or failed run never
// leaves a finished-looking file, and never replaces an older one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/report/page_markers.h"
#include "platform/report/pdf_edit.h"

namespace vok::report {

struct PaperSize {
  std::int16_t code;
  double width, height;  // points, portrait sense
};
// The paper table (codes 1 to 41).
const std::vector<PaperSize>& paperTable();

enum class PaperUnits : std::int32_t { None = 0, ThousandthInch = 1, Millimetre = 2, Point = 3 };

// Shows the run's progress and asks whether to stop between pages. The window runtime's
// status window implements it; without one the run is silent.
class PdfProgress {
 public:
  virtual ~PdfProgress() = default;
  virtual void fileStarted(const std::string& /*fileName*/) {}
  virtual void pageDrawn(int /*page*/, int /*pagesInFile*/) {}
  // True when the operator has confirmed that the run should stop.
  virtual bool cancelled() { return false; }
};

// A text watermark or annotation asked for by a marker gets copies; these are the lists
// the finishing steps work through.
struct AnnotationPlacement {
  int index = 0;  // 1-based number in the annotation list
  int page = 0;
  double left = 0, top = 0;
};

class PdfOutput {
 public:
  PdfOutput();  // Construct: the page reader exists, its markers empty
  ~PdfOutput();

  // The report's open step (once until kill()).
  void initReport(bool landscape, const std::string& fileName, const std::string& folder,
                  std::int32_t pdfaLevel = 0);
  void init(const std::string& fileName, const std::string& folder, bool useTempFolder,
            std::int32_t pdfaLevel);
  void kill();
  bool doneInit() const { return doneInit_; }

  bool setFileName(const std::string& fileName);
  void setPaper(std::int16_t code, PaperUnits units, double width, double height, bool landscape = false);
  void setCompression(std::int32_t compress, std::int32_t text, std::int32_t ascii, std::int32_t colour,
                      std::int32_t jpegQuality, std::int32_t indexed, std::int32_t mono);
  void enableLinkAnalyzer(std::int32_t on) { enableLink_ = on; }
  void setSpecVersion(std::int32_t version, std::int32_t compat) {
    version_ = version;
    compat_ = compat;
  }
  void setPageLayout(std::int32_t code) { layout_ = code; }
  void setPageMode(std::int32_t code) { pageMode_ = code; }
  void setViewerPreferences(std::int32_t flags) { viewerPrefs_ = flags; }
  void setTitle(const std::string& text, bool clear = false);
  void setSubject(const std::string& text, bool clear = false);
  void setAuthor(const std::string& text, bool clear = false);
  void setCreator(const std::string& text, bool clear = false);
  void setKeywords(const std::string& text, bool clear = false);
  void setRunApplication(bool run, bool useAssociated, const std::string& program);
  void setAnnotationDefaults(std::int32_t opacity, std::int32_t colour, std::int32_t flags,
                             std::int32_t borderWidth);

  // Finishing options (none is set by a report today).
  std::vector<BookmarkEntry> bookmarks;  // page 0: not placed yet
  std::vector<WatermarkEntry> watermarks;
  std::vector<WatermarkEntry> placedWatermarks;
  std::vector<AnnotationEntry> annotations;
  std::vector<AnnotationPlacement> annotationPlacements;
  AnnotLook annotationDefaults;
  bool doOverlay = false;
  std::string overlayFile, overlayPassword;
  int overlayPattern = 0;
  int securityLevel = 0;  // 0 none, 1 RC4 40-bit, 2 AES 128, 3 AES 256
  std::string ownerPassword, userPassword;
  std::int32_t permissions = 0, keyLength = 0;
  SignatureSettings signature;
  std::vector<std::string> outFileNames;  // names of the files of a split output
  bool embedFileNames = false;            // the pages carry their output file name

  // Makes the PDF file(s). `pagesPerPart` > 0 writes part documents of that many pages
  // and merges them; `pagesPerFile` > 0 splits the output into numbered files. True
  // when every file was written and checked and the run was not cancelled.
  bool generatePdf(const std::vector<std::string>& pageFiles, PdfProgress* progress = nullptr,
                   std::int32_t pagesPerPart = 0, std::int32_t pagesPerFile = 0);

  const std::string& fileName() const { return fileName_; }
  const std::string& folderName() const { return folderName_; }
  const std::vector<std::string>& generatedFiles() const { return generated_; }
  std::string outputName(int n) const;
  int outputNameCount() const { return doneInit_ ? static_cast<int>(outFileNames.size()) : 0; }
  PageMarkerReader& pageReader() { return reader_; }
  std::int16_t paperCode() const { return paperCode_; }
  double paperWidth() const { return paperWidth_; }
  double paperHeight() const { return paperHeight_; }
  bool landscape() const { return orientation_ != 0; }
  bool runAfter() const { return doRun_; }
  const std::string& title() const { return title_; }
  const std::string& subject() const { return subject_; }
  const std::string& author() const { return author_; }
  const std::string& creator() const { return creator_; }
  const std::string& keywords() const { return keywords_; }
  int securityKeyLength() const;
  const std::string& lastError() const { return lastError_; }

  // Opens the written file for the operator: with the program given to
  // setRunApplication, or (empty) the desktop's program for PDF files. The desktop
  // installs it; headless runs leave it empty and nothing opens.
  static std::function<void(const std::string& path, const std::string& program)> openFile;
  // Installs the opener a program with a display uses: the given program, else the
  // desktop's one for the file's type (ui::openDocument).
  static void openWithDesktopPrograms();

 private:
  void reset();
  bool finishFile(const std::vector<std::string>& parts, const std::string& output, int pages);
  void takeMarkers();

  bool doneInit_ = false;
  std::int32_t pdfaLevel_ = 0;
  std::uint32_t orientation_ = 0;
  std::int32_t compress_ = 0, ascii_ = 0, compressText_ = 0, colour_ = 65535, jpegQuality_ = 50,
               indexed_ = 65535, mono_ = 65535;
  std::int32_t enableLink_ = 0;
  std::int32_t version_ = 20, compat_ = 1, layout_ = 0, pageMode_ = 0, viewerPrefs_ = 0;
  std::string fileName_, author_, creator_, subject_, title_, keywords_;
  std::int16_t paperCode_ = 0;
  PaperUnits paperUnits_ = PaperUnits::None;
  double paperWidth_ = 0, paperHeight_ = 0;
  bool doRun_ = false;
  std::string runApp_;
  std::string folderName_;
  std::vector<std::string> generated_;
  PageMarkerReader reader_;
  std::string lastError_;
};

}  // namespace vok::report
