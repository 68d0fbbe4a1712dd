#pragma once
// The report procedure written once: a layout, the progress window ("Progress..."), a
// one-step process that runs the document's body (which selects its rows and prints its
// bands), and the output step.
//
// Three variants: the plain report (preview, then print; straight to the printer when
// its preview flag is off), the paused report (its progress window opens paused with
// "Go"; the criteria are entered on it), and the PDF-capable report (steered by its
// `output`: preview, PDF, print, which its criteria window hands it).
//
// The preview and the printer are hooks (platform/report/output_hooks.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/output_hooks.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_output.h"
#include "platform/ui/patterns/process_window.h"
#include "platform/ui/window.h"

namespace vok::report {

class ReportRun {
 public:
  // PausedPdfCapable: the criteria and the output block's choices sit on the paused
  // progress window; the output step is the PDF-capable one.
  enum class Variant { Plain, Paused, PdfCapable, PausedPdfCapable };

  ReportRun(std::string procedure, const ReportLayout& layout, Variant variant);
  ~ReportRun();

  // The document: selects rows and prints bands through engine(). Runs once.
  std::function<void(ReportRun&)> body;
  // A long document's further work, one step a tick after the body, while it answers
  // true; the progress window's Cancel ends the run between two steps (no output).
  std::function<bool(ReportRun&)> step;
  // The paused variant's preparations, run on every press of its Go/Pause button.
  std::function<void(ReportRun&)> prepare;
  // The paused variant's criteria: a control of the progress window other than Go and
  // Cancel was accepted (its value is already in its variable).
  std::function<void(ReportRun&, ui::Control&)> accepted;
  // The progress window; the paused variant's criteria controls are added to it before
  // run().
  ui::Window& window() { return window_; }
  // Plain and paused reports: false prints at once without the preview.
  bool previewFlag = true;
  // PDF-capable reports: where the pages go (the paused variants' output choices bind
  // to it on the progress window). This run's own: a new run starts with none chosen.
  ReportOutput output;
  // PDF-capable reports: open the PDF after it is written.
  bool openPdfAfter = false;
  // A PDF-capable report whose progress window is also its selection window: it opens
  // paused with "Go", as the paused variant does.
  bool holdUntilGo = false;
  // PDF-capable reports: show the "Please Wait..." status window while writing.
  bool showPdfProgress = true;
  std::string title;
  // The right names of a report that asks for its procedure's rights before its window
  // opens ("Access|..."); empty: the report asks for none.
  std::string rightNames;

  // Runs the report; answers the run's completion (response::Completed or Cancelled),
  // which is also left in GLOBALRESPONSE.
  int run();

  ReportEngine& engine() { return *engine_; }
  // The running count in the progress window (the thermometer cycles 0..99), while the
  // body runs; `text` replaces the count in the user text line.
  void showCount(long count, std::string text = {});
  // The progress window's manager while the report runs (null before and after).
  ui::ProcessWindow* process() { return process_; }
  PdfOutput& pdf() { return pdf_; }
  const std::vector<std::string>& pageFiles() const { return pages_; }
  bool previewed() const { return previewed_; }
  bool printed() const { return printed_; }
  bool pdfWritten() const { return pdfWritten_; }
  // The PDF file this run wrote (empty when none was written).
  const std::string& pdfFile() const { return pdfFile_; }

 private:
  bool pdfCapable() const { return variant_ == Variant::PdfCapable || variant_ == Variant::PausedPdfCapable; }
  void openPdf();
  void sendOutput();
  bool writePdf();

  std::string procedure_;
  ui::ProcessWindow* process_ = nullptr;
  const ReportLayout& layout_;
  Variant variant_;
  ui::Window window_;
  std::unique_ptr<ReportEngine> engine_;
  PdfOutput pdf_;
  std::vector<std::string> pages_;
  bool previewed_ = false, printed_ = false, pdfWritten_ = false;
  std::string pdfFile_;
};

// Writes `pdf`'s pages with the "Please Wait..." status window: "Generating PDF: " and
// the file's name, a progress bar, "Page n of m" and Cancel, which asks "Do you wish to
// Cancel the PDF Generation?" ("Cancel PDF?"). Drawing runs beside the window; Cancel
// takes effect between pages.
bool generatePdfWithStatusWindow(PdfOutput& pdf, const std::vector<std::string>& pageFiles);

// E-mails a report's PDF only when this run wrote it and it reads back as a PDF with
// pages; never a failed write, never an older file under the same name. `send` gets the
// path (it fills the e-mail block and sends). False when the PDF was not sent.
bool emailReportPdf(const ReportRun& report, const std::function<bool(const std::string& path)>& send);
bool emailReportPdf(bool written, const std::string& pdfFile,
                    const std::function<bool(const std::string& path)>& send);

}  // namespace vok::report
