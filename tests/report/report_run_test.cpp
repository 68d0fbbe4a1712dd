// The report procedure: its progress window, the output step steered by the output
// choices handed to the run, the paused variant's Go button, the PDF status window with
// its cancel question, e-mailing only a PDF that was written, two reports on two threads
// that keep their own choices, and two runs on one thread that never see each other's.
#include "services/reporting/report_run.h"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>

#include "dictionary/library/glo.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/request.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::report;
using namespace vok::ui;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs ReportRun in its plain, paused and PDF-capable variants and checks which of preview,
// printer and PDF file each run reaches. A test builds a Layout, sets the run's choices and body,
// queues window events and calls run, which lets the body print rows into the engine and then
// passes the finished pages on. The fixture's hooks stand in for preview and printer, note the
// page counts and give the preview's answer. After the run, pdfWritten and pdfFile tell whether
// there is a file to check or mail.
const auto ini = test::privateIni("report_run");

// The detail band is bound to the line field of this object, so the object must stay in place and
// outlive the run that prints from it. With a 30pt header, 14pt rows and no footer, an A4 page
// takes 52 rows, which the page counts below rely on.
struct Layout {
  std::string line;
  ReportLayout layout;
  Layout() {
    layout.header.height = 30;
    layout.header.text(0, 0, "Run Report", report::Font{"Arial", 12, true});
    Band detail;
    detail.name = "DETAIL";
    detail.height = 14;
    detail.value(0, 0, 300, Binding::local(line), "");
    layout.add(detail);
  }
};

// The line passed in has to be the field the layout is bound to. It is set first and printed next,
// so each print picks up its own text.
void printRows(ReportRun& r, std::string& line, int rows) {
  for (int i = 1; i <= rows; ++i) {
    line = "Row " + std::to_string(i);
    r.engine().print("DETAIL");
  }
}

ReportOutput choices(bool preview, bool pdf, bool print, const std::string& file, const std::string& title) {
  ReportOutput o;
  o.preview = preview;
  o.createPdf = pdf;
  o.print = print;
  o.fileName = file;
  o.title = title;
  o.author = "ACME Freight";
  return o;
}

class ReportRunTest : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    installMessageWindows();
    setPreviewHook([this](const std::vector<std::string>& pages, const std::string&) {
      previewedPages = pages.size();
      return previewAnswer;
    });
    setPrintHook([this](const std::vector<std::string>& pages, const std::string&) {
      printedPages = pages.size();
      return true;
    });
  }
  // The hooks hold a pointer to this fixture, so they are removed before it is destroyed.
  void TearDown() override {
    setPreviewHook(nullptr);
    setPrintHook(nullptr);
    test::ScriptedTest::TearDown();
  }
  // What the preview hook returns: true confirms, while false closes the preview and so holds back
  // the PDF and the printing as well.
  bool previewAnswer = true;
  std::size_t previewedPages = 0, printedPages = 0;
  test::ScratchFolder dir;
};

}  // namespace

TEST_F(ReportRunTest, PdfCapableReportFollowsItsOutputChoices) {
  struct Case {
    bool preview, confirm, pdf, print;
    bool previewed, written, printed;
  };
  for (const Case& c :
       {Case{true, false, true, true, true, false, false},   // closed unconfirmed: nothing
        Case{false, true, true, false, false, true, false},  // only the PDF
        Case{true, true, true, true, true, true, true}, Case{false, true, false, true, false, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.preview << c.confirm << c.pdf << c.print);
    previewAnswer = c.confirm;
    // Both counts are zeroed because a hook that is not called leaves the last case's number in
    // place.
    previewedPages = printedPages = 0;
    std::string file = dir / "out.pdf";
    fs::remove(file);
    Layout l;
    ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
    report.output = choices(c.preview, c.pdf, c.print, file, "Run Report");
    report.showPdfProgress = false;
    // 70 rows fill two pages, 52 and 18, which gives the 2 in the counts below and puts Row 70 on
    // the PDF's second page.
    report.body = [&](ReportRun& r) { printRows(r, l.line, 70); };
    ScriptedEventSource s;
    setEventSource(&s);
    s.idle(3000ms);
    // A preview closed without confirming still ends as a completed run; whether output was made
    // shows in pdfWritten and the counts.
    EXPECT_EQ(report.run(), response::Completed);
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(previewedPages, c.previewed ? 2u : 0u);
    EXPECT_EQ(printedPages, c.printed ? 2u : 0u);
    EXPECT_EQ(report.pdfWritten(), c.written);
    EXPECT_EQ(fs::exists(file), c.written);
    if (c.written) {
      EXPECT_TRUE(test::qpdfChecks(file));
      EXPECT_NE(test::pdfText(file).find("Row 70"), std::string::npos);
      EXPECT_NE(test::pdfInfo(file).find("Author:          ACME Freight"), std::string::npos);
    }
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    setEventSource(&script);
  }
}

TEST_F(ReportRunTest, AReportWithoutBandsHasNoOutput) {
  Layout l;
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
  report.output = choices(true, true, true, dir / "empty.pdf", "Empty");
  report.body = [](ReportRun&) {};
  script.idle(3000ms);
  EXPECT_EQ(report.run(), response::Completed);
  EXPECT_EQ(previewedPages, 0u);
  EXPECT_EQ(printedPages, 0u);
  EXPECT_FALSE(fs::exists(dir / "empty.pdf"));
}

TEST_F(ReportRunTest, PlainReportPrintsStraightWithoutPreview) {
  Layout l;
  for (bool previewFlag : {true, false}) {
    previewedPages = printedPages = 0;
    ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::Plain);
    // The plain variant is steered by this flag, and no output choices are set for it. With the
    // preview on, the hook's default answer of true lets the printing follow.
    report.previewFlag = previewFlag;
    report.body = [&](ReportRun& r) { printRows(r, l.line, 3); };
    ScriptedEventSource s;
    setEventSource(&s);
    s.idle(3000ms);
    EXPECT_EQ(report.run(), response::Completed);
    EXPECT_EQ(previewedPages, previewFlag ? 1u : 0u);
    EXPECT_EQ(printedPages, 1u);
    setEventSource(&script);
  }
}

TEST_F(ReportRunTest, PausedReportWaitsForGo) {
  Layout l;
  bool ran = false;
  int prepared = 0;
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::Paused);
  report.body = [&](ReportRun&) { ran = true; };
  report.prepare = [&](ReportRun&) { ++prepared; };
  // The first press starts the run and the second, still ahead of the first tick, pauses it again.
  // The body therefore never starts, although prepare has run twice by the time Cancel ends the
  // run.
  script.check([](Window& w) { EXPECT_EQ(w["Pause"].text, "Go"); })
      .press("Pause")
      .press("Pause")  // twice before the first tick: paused again
      .check([](Window& w) { EXPECT_EQ(w["Pause"].text, "Restart"); })
      .idle(300ms)
      .press("Cancel");
  EXPECT_EQ(report.run(), response::Cancelled);
  EXPECT_FALSE(ran);
  EXPECT_EQ(prepared, 2);
  EXPECT_EQ(printedPages, 0u);
  expectCleanRun();
}

TEST_F(ReportRunTest, PausedReportRunsAfterGo) {
  Layout l;
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::Paused);
  report.previewFlag = false;  // the "Preview Report" box left empty: straight to the printer
  report.body = [&](ReportRun& r) { printRows(r, l.line, 5); };
  script.idle(300ms).press("Pause").idle(3000ms);
  EXPECT_EQ(report.run(), response::Completed);
  EXPECT_EQ(previewedPages, 0u);
  EXPECT_EQ(printedPages, 1u);
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
}

TEST_F(ReportRunTest, StatusWindowCancelLeavesNoFinishedFile) {
  Layout l;
  std::string file = dir / "long.pdf";
  // Content that a cancelled PDF must leave as it was; a run that wrote straight to the target
  // would lose it.
  std::ofstream(file) << "an older file";
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
  report.output = choices(false, true, false, file, "Long");
  // 27,500 rows at 52 to a page make 529 pages, enough for the PDF still to be in progress when
  // Cancel is pressed.
  report.body = [&](ReportRun& r) { printRows(r, l.line, 500 * 55); };
  script.idle(300ms).press("Cancel").answer("Cancel PDF?", Button::Yes);
  // Cancelling the PDF does not cancel the report: the run ends as completed, and pdfWritten is
  // what tells the difference.
  EXPECT_EQ(report.run(), response::Completed);
  EXPECT_FALSE(report.pdfWritten());
  EXPECT_EQ(test::readAll(file), "an older file");
  int sent = 0;
  // A call to the sender would raise the counter, so 0 shows that mailing stopped before it.
  EXPECT_FALSE(emailReportPdf(report, [&](const std::string&) { return ++sent; }));
  EXPECT_EQ(sent, 0);
  auto titles = script.titles();
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Please Wait..."), titles.end());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "long.pdf") << "left behind: " << entry.path();
}

TEST_F(ReportRunTest, StatusWindowCancelAnsweredNoGoesOn) {
  Layout l;
  std::string file = dir / "kept.pdf";
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
  report.output = choices(false, true, false, file, "Kept");
  report.body = [&](ReportRun& r) { printRows(r, l.line, 60 * 55); };
  script.idle(300ms).press("Cancel").answer("Cancel PDF?", Button::No).idle(30000ms);
  EXPECT_EQ(report.run(), response::Completed);
  ASSERT_TRUE(report.pdfWritten());
  EXPECT_TRUE(test::qpdfChecks(file));
  std::string sentPath;
  EXPECT_TRUE(emailReportPdf(report, [&](const std::string& p) {
    sentPath = p;
    return true;
  }));
  EXPECT_EQ(sentPath, file);
  EXPECT_EQ(script.closed().back().title, "Please Wait...");
  // Reading the file back gives a page count independent of the status window, whose last text
  // must agree. 63 full pages hold 3,276 of the 3,300 rows, and the other 24 need page 64.
  PdfEdit written;
  ASSERT_EQ(written.read(file), 0);
  EXPECT_EQ(written.pageCount(), (3300 + 51) / 52);  // 52 rows below a 30pt header on A4
  std::string last = std::to_string(written.pageCount());
  EXPECT_EQ(script.closed().back().control("PageText")->value, "Page " + last + " of " + last);
  EXPECT_EQ(script.closed().back().control("Progress")->value, "100");
}

TEST_F(ReportRunTest, AFailedWriteIsReportedAndNotMailed) {
  Layout l;
  ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
  report.output = choices(false, true, false, dir / "no-such-folder/x.pdf", "Fails");
  report.showPdfProgress = false;
  report.body = [&](ReportRun& r) { printRows(r, l.line, 2); };
  // The answer is queued ahead because the message box opens inside run and waits for it.
  script.idle(3000ms).answer("PDF Not Written", Button::Ok);
  EXPECT_EQ(report.run(), response::Completed);
  EXPECT_FALSE(report.pdfWritten());
  int sent = 0;
  EXPECT_FALSE(emailReportPdf(report, [&](const std::string&) { return ++sent; }));
  EXPECT_EQ(sent, 0);
  auto messages = script.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("could not be written"), std::string::npos);
}

// Each run goes where its own choices say: a run handed nothing writes, previews and
// prints nothing although the run before it on the same thread did all three, and a
// later PDF carries none of the earlier one's name or properties.
TEST_F(ReportRunTest, ARunNeverSeesAnEarlierRunsChoices) {
  struct Case {
    const char* name;
    bool given;  // false: the run is handed no choices at all
    bool preview, pdf, print;
    std::size_t previewed, printed;
    bool written;
  };
  const std::string first = dir / "first.pdf";
  // The order matters: the run with every choice set comes first, so anything that leaked from it
  // would show in the two after it.
  for (const Case& c : {Case{"first", true, true, true, true, 1, 1, true},
                        Case{"nothing chosen", false, false, false, false, 0, 0, false},
                        Case{"pdf alone", true, false, true, false, 0, 0, true}}) {
    SCOPED_TRACE(c.name);
    previewedPages = printedPages = 0;
    Layout l;
    ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
    report.showPdfProgress = false;
    // The first run has a file name of its own and the others use later.pdf, so first.pdf can be
    // checked again at the end for its unchanged title.
    const std::string file = c.given && c.written && c.print ? first : dir / "later.pdf";
    if (c.given) {
      report.output = choices(c.preview, c.pdf, c.print, file, std::string("Report ") + c.name);
      // With the author cleared, ACME Freight in this PDF could come from the earlier run alone.
      if (!c.print) report.output.author.clear();
    }
    report.body = [&](ReportRun& r) { printRows(r, l.line, 3); };
    ScriptedEventSource s;
    setEventSource(&s);
    s.idle(3000ms);
    EXPECT_EQ(report.run(), response::Completed);
    EXPECT_EQ(previewedPages, c.previewed);
    EXPECT_EQ(printedPages, c.printed);
    EXPECT_EQ(report.pdfWritten(), c.written);
    EXPECT_EQ(report.pdfFile().empty(), !c.written);
    if (c.written && report.pdfFile() != first) {
      EXPECT_EQ(report.pdfFile(), file);
      const std::string info = test::pdfInfo(file);
      EXPECT_NE(info.find("Report pdf alone"), std::string::npos) << info;
      EXPECT_EQ(info.find("Report first"), std::string::npos) << info;
      EXPECT_EQ(info.find("ACME Freight"), std::string::npos) << info;
    }
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    setEventSource(&script);
  }
  EXPECT_TRUE(fs::exists(first));
  EXPECT_NE(test::pdfInfo(first).find("Report first"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(entry.path().filename() == "first.pdf" || entry.path().filename() == "later.pdf")
        << "unexpected: " << entry.path();
}

TEST(ReportRunThreads, TwoReportsKeepTheirOwnOutputChoices) {
  test::ScratchFolder dir;
  // Holds each thread until the other has set its choices. Without it one report might be over
  // before the other's choices exist, and a mix-up could pass unseen.
  std::barrier both(2);
  struct Result {
    bool written = false;
    std::string file;
  };
  // Each thread writes its own element and the main thread reads them after the joins, so no lock
  // is needed.
  Result results[2];
  ScriptedEventSource sources[2];
  std::vector<ProcedureThread> threads;
  for (int t = 0; t < 2; ++t) {
    sources[t].idle(20000ms);
    // t is captured by value, since the loop variable changes and ends while the threads run. The
    // rest is shared by reference and lives until after the joins.
    threads.push_back(start(
        [&, t] {
          std::string name = t == 0 ? "first" : "second";
          const ReportOutput mine =
              choices(false, true, false, dir / (name + ".pdf"), "Report of the " + name + " thread");
          GLO.EMAILTO = name + "@example.com";
          both.arrive_and_wait();  // both blocks are filled before either report runs
          Layout l;
          ReportRun report("PrintRunTest", l.layout, ReportRun::Variant::PdfCapable);
          report.output = mine;
          report.showPdfProgress = false;
          report.body = [&](ReportRun& r) {
            // Each row names its thread, so a row that landed in the wrong file can be recognised
            // below.
            for (int i = 0; i < 200; ++i) {
              l.line = name + " row " + std::to_string(i);
              r.engine().print("DETAIL");
            }
          };
          report.run();
          results[t] = {report.pdfWritten(), report.pdfFile()};
          // Checked after the report to show that the other thread's address did not replace this
          // one.
          EXPECT_EQ(std::string(GLO.EMAILTO.view()), name + "@example.com");
        },
        &sources[t]));
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 2; ++t) {
    std::string name = t == 0 ? "first" : "second", other = t == 0 ? "second" : "first";
    ASSERT_TRUE(results[t].written) << name;
    EXPECT_EQ(results[t].file, dir / (name + ".pdf"));
    std::string text = test::pdfText(results[t].file);
    EXPECT_NE(text.find(name + " row 199"), std::string::npos);
    EXPECT_EQ(text.find(other + " row"), std::string::npos);
    EXPECT_NE(test::pdfInfo(results[t].file).find("Report of the " + name + " thread"), std::string::npos);
  }
}
