/*
 * Takes a report from its progress window to its output. run() builds the engine, lets the process
 * window drive the body and any further steps, then finishes the pages and passes them to
 * sendOutput(), which previews, prints or writes a PDF as the variant and the output choices say.
 * With the status window, the PDF is drawn on a second thread that shares a StatusState with the
 * window: a mutex guards the file name and page numbers, while atomics carry cancel and done. A
 * written PDF can then be handed to a sender once it has been read back.
 */
#include "services/reporting/report_run.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "dictionary/library/vokglob.h"
#include "platform/base/error_object.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/process_window.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

namespace vok::report {

namespace {

// Progress shared between the drawing thread and the status window.
struct StatusState : PdfProgress {
  std::mutex mutex;
  std::string fileName;
  int page = 0, pages = 0;
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};

  void fileStarted(const std::string& name) override {
    std::lock_guard lock(mutex);
    fileName = name;
    page = 0;
  }
  void pageDrawn(int n, int of) override {
    std::lock_guard lock(mutex);
    page = n;
    pages = of;
  }
  bool cancelled() override { return cancel; }
};

class PdfStatusWindow : public ui::WindowManager {
 public:
  PdfStatusWindow(ui::Window& w, StatusState& state) : WindowManager("PdfStatusWindow", w), state_(state) {}

  static void declare(ui::Window& w) {
    w.title = "Please Wait...";
    w.string("Message", "Generating PDF");
    w.progress("Progress");
    w.string("PageText", "");
    w.button("Cancel", "Cancel");
    // The timer makes takeTimer() poll the shared state, so the drawing thread never touches a
    // control itself.
    w.timer = 10;
  }

 protected:
  int takeTimer() override {
    {
      std::lock_guard lock(state_.mutex);
      if (!state_.fileName.empty()) window()["Message"].value = "Generating PDF: " + state_.fileName;
      // Until the first page is drawn the total is 0 and would be a zero divisor. Page 3 of 8
      // shows 37, as the integer division drops the remainder.
      if (state_.pages > 0) {
        window()["Progress"].value = std::to_string(state_.page * 100 / state_.pages);
        window()["PageText"].value =
            "Page " + std::to_string(state_.page) + " of " + std::to_string(state_.pages);
      }
    }
    if (state_.done) closeWindow(ui::response::Completed);
    return Level::Benign;
  }

  int takeAccepted(ui::Control& c) override {
    if (c.name != "Cancel") return WindowManager::takeAccepted(c);
    unsigned answer = ui::message("Do you wish to Cancel the PDF Generation?", "Cancel PDF?",
                                  Icon::Exclamation, Button::Yes | Button::No, Button::No);
    if (answer == Button::Yes) {
      state_.cancel = true;
      closeWindow(ui::response::Cancelled);
    }
    return Level::Benign;
  }

 private:
  StatusState& state_;
};

// The progress window of a report whose criteria sit on it: accepted criteria go to the
// report before the window's own buttons are looked at.
class ReportProcessWindow : public ui::ProcessWindow {
 public:
  using ui::ProcessWindow::ProcessWindow;
  std::function<void(ui::Control&)> criterion;

 protected:
  int takeAccepted(ui::Control& c) override {
    // Pause and Cancel must still reach the base class, which runs the window; any other control
    // stops here once a criterion handler is set.
    if (criterion && c.name != "Pause" && c.name != "Cancel") {
      criterion(c);
      return Level::Benign;
    }
    return ui::ProcessWindow::takeAccepted(c);
  }
};

}  // namespace

bool generatePdfWithStatusWindow(PdfOutput& pdf, const std::vector<std::string>& pageFiles) {
  if (pageFiles.empty() || (pdf.fileName().empty() && pdf.outputNameCount() == 0)) return false;
  StatusState state;
  bool result = false;
  // The thread works on pdf, state and result by reference, so it has to be joined before this
  // function returns. It stores result before done, and result is read only after the join, so it
  // needs no lock.
  std::thread drawing([&] {
    result = pdf.generatePdf(pageFiles, &state);
    state.done = true;
  });
  ui::Window w;
  PdfStatusWindow::declare(w);
  PdfStatusWindow status(w, state);
  int response = status.run();
  // Any end other than Completed asks the drawing to stop, so the join need not wait for the whole
  // document.
  if (response != ui::response::Completed) state.cancel = true;
  drawing.join();
  // A cancel that arrives as the last page finishes still answers false, even if generatePdf()
  // succeeded.
  return result && !state.cancel;
}

// The layout is kept as a reference, so the caller's object must outlive this run.
ReportRun::ReportRun(std::string procedure, const ReportLayout& layout, Variant variant)
    : procedure_(std::move(procedure)), layout_(layout), variant_(variant) {}

ReportRun::~ReportRun() {
  if (pdfCapable()) pdf_.kill();
}

// Copies the file name, folder and document properties out of output, so later changes to them do
// not reach this PDF. The preview, createPdf and print choices are read later, in sendOutput().
void ReportRun::openPdf() {
  pdf_.initReport(layout_.landscape, std::string(output.fileName.view()), std::string(output.folder.view()),
                  0);
  pdf_.setPaper(256, PaperUnits::Point, layout_.paperWidth, layout_.paperHeight, layout_.landscape);
  pdf_.setCompression(1, 1, 0, 65535, 75, 65535, 65535);
  pdf_.setAuthor(std::string(output.author.view()));
  pdf_.setTitle(std::string(output.title.view()));
  pdf_.setSubject(std::string(output.subject.view()));
  pdf_.setCreator(std::string(output.creator.view()));
  pdf_.setKeywords("", true);
  pdf_.enableLinkAnalyzer(1);
  pdf_.setSpecVersion(21, 1);
  pdf_.setPageLayout(0);
  pdf_.setPageMode(0);
  pdf_.setViewerPreferences(32);
  pdf_.setRunApplication(openPdfAfter, true, "");
}

int ReportRun::run() {
  // The error object carries this report's procedure name while it runs; the previous name is put
  // back before returning.
  std::string previousName = dict::currentErrors().setProcedureName(procedure_);
  engine_ = std::make_unique<ReportEngine>(layout_);
  bool paused = variant_ == Variant::Paused || variant_ == Variant::PausedPdfCapable || holdUntilGo;
  // The output choices are read when the report opens; a paused report opens when "Go"
  // starts it, after the operator chose them on its window.
  if (variant_ == Variant::PdfCapable) openPdf();
  // A window that already has a Cancel control counts as declared, so the standard controls are
  // not added a second time.
  if (!window_.find("Cancel")) ui::ProcessWindow::declare(window_, paused);
  bool ran = false;
  ReportProcessWindow process(
      procedure_, window_,
      [this, &ran](ui::ProcessWindow&) {
        // This function is called again for each step, so the flag keeps the body, and the opening
        // of a paused report's PDF, to the first call.
        if (!ran) {
          ran = true;
          if (variant_ == Variant::PausedPdfCapable) openPdf();
          if (body) body(*this);
        }
        // The body does the whole document in one step, unless the report goes on in
        // steps: one a tick, so Cancel (taken between ticks) ends a long run.
        return step ? step(*this) : false;
      },
      paused);
  process.prepare = [this](ui::ProcessWindow&) {
    if (prepare) prepare(*this);
  };
  // Set only when the report wants criteria, because ReportProcessWindow stops passing other
  // controls to its base class once a handler is there.
  if (accepted) process.criterion = [this](ui::Control& c) { accepted(*this, c); };
  if (!rightNames.empty()) process.protect(rightNames);
  process_ = &process;
  int response = process.run();
  // The window manager is local to run(), so the pointer is cleared as soon as it stops;
  // showCount() then does nothing.
  process_ = nullptr;
  // Output needs a body that has run as well as a completed window; anything else is reported as
  // Cancelled.
  if (response == ui::response::Completed && ran) {
    engine_->finish();
    if (engine_->failed()) {
      ui::message("The report's pages could not be written.", "Report", Icon::Exclamation);
    } else {
      pages_ = engine_->pageFiles();
      if (!pages_.empty()) sendOutput();  // a report that printed no band has no output
    }
  } else {
    response = ui::response::Cancelled;
  }
  if (!previewed_ || currentPreview()) engine_->discard();
  // A headless preview keeps the page files in the report's page folder.
  else
    engine_->release();
  if (pdfCapable()) pdf_.kill();
  dict::currentErrors().setProcedureName(previousName);
  GLOBALRESPONSE = static_cast<std::uint8_t>(response);
  return response;
}

void ReportRun::showCount(long count, std::string text) {
  if (process_) process_->showCount(count, std::move(text));
}

// In plain and paused reports a preview that answers false stops the printing. In PDF-capable ones
// it stops both the PDF and the printing, which otherwise depend on their own flags, with the PDF
// written first.
void ReportRun::sendOutput() {
  std::string shownTitle = title.empty() ? procedure_ : title;
  auto preview = [&] {
    previewed_ = true;
    PreviewHook hook = currentPreview();
    return hook ? hook(pages_, shownTitle) : true;  // headless: the page files stay
  };
  auto print = [&] {
    PrintHook hook = currentPrint();
    // With no print hook installed the report counts as not printed, and the operator is told.
    printed_ = hook && hook(pages_, shownTitle);
    if (!printed_) ui::message("The report could not be sent to a printer.", "Print", Icon::Exclamation);
  };
  if (!pdfCapable()) {
    if (!previewFlag || preview()) print();
    return;
  }
  if (output.preview && !preview()) return;  // closed unconfirmed: nothing printed, no PDF
  if (output.createPdf) writePdf();
  if (output.print) print();
}

bool ReportRun::writePdf() {
  bool ok = showPdfProgress ? generatePdfWithStatusWindow(pdf_, pages_) : pdf_.generatePdf(pages_);
  // Success alone is not enough: at least one generated file must exist. When there are several,
  // pdfFile_ names the first.
  pdfWritten_ = ok && !pdf_.generatedFiles().empty();
  pdfFile_ = pdfWritten_ ? pdf_.generatedFiles().front() : std::string();
  // An operator who cancelled gets no failure message.
  if (!ok && pdf_.lastError() != "cancelled")
    ui::message("The PDF file " + pdf_.fileName() + " could not be written.", "PDF Not Written",
                Icon::Exclamation);
  return pdfWritten_;
}

bool emailReportPdf(const ReportRun& report, const std::function<bool(const std::string& path)>& send) {
  return emailReportPdf(report.pdfWritten(), report.pdfFile(), send);
}

bool emailReportPdf(bool written, const std::string& pdfFile,
                    const std::function<bool(const std::string& path)>& send) {
  if (!written || pdfFile.empty()) return false;
  PdfEdit check;
  if (check.read(pdfFile) != 0 || check.pageCount() < 1) return false;
  // An empty send function counts as not sent.
  return send && send(pdfFile);
}

}  // namespace vok::report
