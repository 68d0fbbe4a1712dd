// The print preview: pages painted with QPainter land where the PDF output draws them,
// the preview pages through and zooms, saves as PDF, and answers a report on another
// thread as the operator closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/qt/report/page_painter.h"
#include "platform/qt/report/report_preview.h"
#include "platform/report/pdf_draw.h"
#include "services/reporting/report_run.h"
#include "tests/qt/qt_test_support.h"
#include "tests/report/report_test_support.h"

using namespace vok;
using namespace vok::report;

namespace {

// The one application of the test program (shared with the renderer tests).
auto* const reportPreviewRenderTestEnv = ::testing::AddGlobalTestEnvironment(new test::QtApplication);

Page samplePage() {
  Page p;
  p.width = 300;
  p.height = 200;
  p.text(20, 20, "Invoice 4711", report::Font{"Arial", 18, true});
  p.text(20, 60, "Amount 99.00", report::Font{"Times New Roman", 12}, 260, Align::Right);
  p.line(20, 100, 280, 100, 2);
  p.box(20, 120, 100, 50, 0x000000, 0);
  return p;
}

// The box around every non-white pixel of a band of rows.
QRect inkBox(const QImage& image, int top, int bottom) {
  QRect box;
  for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

TEST(ReportPreview, PaintsWhereThePdfDraws) {
  test::ScratchFolder dir;
  ASSERT_TRUE(writePageFile(samplePage(), dir / "p.vpg"));
  ASSERT_TRUE(drawPagesToPdf({dir / "p.vpg"}, dir / "p.pdf"));
  ASSERT_EQ(
      test::runTool({"pdftoppm", "-png", "-r", "144", "-singlefile", dir / "p.pdf", dir / "pdf"}).exitCode,
      0);
  QImage fromPdf(QString::fromStdString(dir / "pdf.png"));
  ASSERT_FALSE(fromPdf.isNull());
  QImage painted(600, 400, QImage::Format_RGB32);
  painted.setDotsPerMeterX(static_cast<int>(144 / 0.0254));
  painted.setDotsPerMeterY(static_cast<int>(144 / 0.0254));
  {
    QPainter painter(&painted);
    qt::paintPage(painter, samplePage(), 2.0);
  }
  painted.save(QString::fromStdString(dir / "qt.png"));
  if (const char* keep = std::getenv("VOK_PREVIEW_LOOK")) painted.save(keep);
  ASSERT_EQ(fromPdf.size(), painted.size());
  // Heading, right-aligned amount, rule and box: each lands within a few pixels.
  for (auto [top, bottom] : {std::pair{30, 100}, {110, 160}, {190, 215}, {230, 350}}) {
    QRect a = inkBox(fromPdf, top, bottom), b = inkBox(painted, top, bottom);
    ASSERT_FALSE(a.isEmpty()) << top;
    ASSERT_FALSE(b.isEmpty()) << top;
    EXPECT_NEAR(a.left(), b.left(), 4) << top;
    EXPECT_NEAR(a.right(), b.right(), 6) << top;
    EXPECT_NEAR(a.top(), b.top(), 4) << top;
    EXPECT_NEAR(a.bottom(), b.bottom(), 4) << top;
  }
}

TEST(ReportPreview, PagesZoomsAndSaves) {
  test::ScratchFolder dir;
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(dir / ("p" + std::to_string(i) + ".vpg"));
    ASSERT_TRUE(writePageFile(samplePage(), files.back()));
  }
  qt::ReportPreview preview(files, "Invoices");
  EXPECT_EQ(preview.pageCount(), 3);
  preview.showPage(5);
  EXPECT_EQ(preview.currentPage(), 2);
  preview.showPage(-1);
  EXPECT_EQ(preview.currentPage(), 0);
  preview.setZoom(2.0);
  EXPECT_EQ(preview.zoom(), 2.0);
  ASSERT_TRUE(preview.saveAsPdf(QString::fromStdString(dir / "saved.pdf")));
  EXPECT_TRUE(test::qpdfChecks(dir / "saved.pdf"));
  EXPECT_EQ(test::countOf(test::pdfText(dir / "saved.pdf"), "Invoice 4711"), 3);
  EXPECT_FALSE(preview.saveAsPdf(QString::fromStdString(dir / "no/such/folder/x.pdf")));
}

TEST(ReportPreview, AnswersAReportOnAnotherThread) {
  test::ScratchFolder dir;
  ASSERT_TRUE(writePageFile(samplePage(), dir / "p.vpg"));
  qt::installReportPreview(nullptr);
  for (bool confirm : {true, false}) {
    std::atomic<int> answer{-1};
    std::thread report([&] {
      // What a report's output step does on its own thread.
      PreviewHook hook = setPreviewHook(nullptr);
      setPreviewHook(hook);
      answer = hook({dir / "p.vpg"}, "Threaded") ? 1 : 0;
    });
    // The preview is the application's modal window (the windows beneath it take no input
    // meanwhile, and the screenshot tour finds it there). The closer runs inside the
    // preview's own event loop; one that never became modal it closes after a while all the
    // same, so the report ends.
    bool modal = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* preview = dynamic_cast<qt::ReportPreview*>(QApplication::activeModalWidget())) {
        modal = true;
        confirm ? preview->accept() : preview->reject();
        return;
      }
      if (std::chrono::steady_clock::now() < until) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = dynamic_cast<qt::ReportPreview*>(w); preview && preview->isVisible())
          preview->reject();
    });
    closer.start(20);
    while (answer < 0 && std::chrono::steady_clock::now() < until + std::chrono::seconds(10))
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    report.join();
    EXPECT_TRUE(modal) << "the preview was not the application's modal window";
    if (modal) {
      EXPECT_EQ(answer, confirm ? 1 : 0);
    }
  }
  setPreviewHook(nullptr);
  setPrintHook(nullptr);
}

TEST(ReportPreview, PrintsWithoutADialog) {
  test::ScratchFolder dir;
  Page landscape = samplePage();  // 300 x 200: wider than high
  Page portrait = samplePage();
  portrait.width = 200;
  portrait.height = 300;
  ASSERT_TRUE(writePageFile(landscape, dir / "a.vpg"));
  ASSERT_TRUE(writePageFile(portrait, dir / "b.vpg"));
  std::string printed = dir / "printed.pdf";
  ASSERT_TRUE(
      qt::printPagesTo({dir / "a.vpg", dir / "b.vpg"}, "Two pages", "", QString::fromStdString(printed)));
  EXPECT_TRUE(test::qpdfChecks(printed));
  EXPECT_EQ(test::countOf(test::pdfText(printed), "Invoice 4711"), 2);
  std::string info = test::runTool({"pdfinfo", "-f", "1", "-l", "2", printed}).output;
  std::string squeezed;  // pdfinfo aligns its values with runs of blanks
  for (char c : info)
    if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
  EXPECT_NE(squeezed.find("Pages: 2"), std::string::npos) << info;
  // Each page keeps its own paper size and orientation.
  EXPECT_NE(squeezed.find("Page 1 size: 300 x 200 pts"), std::string::npos) << info;
  EXPECT_NE(squeezed.find("Page 2 size: 200 x 300 pts"), std::string::npos) << info;
  // Nothing to print, or a printer that does not exist: nothing printed, and said so.
  EXPECT_FALSE(qt::printPagesTo({}, "None", "", QString::fromStdString(dir / "none.pdf")));
  EXPECT_FALSE(
      qt::printPagesTo({dir / "missing.vpg"}, "Missing", "", QString::fromStdString(dir / "none.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.pdf"));
  EXPECT_FALSE(qt::printPagesTo({dir / "a.vpg"}, "Nowhere", "vok-no-such-printer"));
}
