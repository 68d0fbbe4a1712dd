// Printing a report to a real CUPS queue: a private cupsd with a queue that prints into
// a file, a report whose output step prints through Qt's print support to that queue
// by name, and the job followed to the end: completed by the scheduler, its pages
// counted by the filter and the file it wrote holding every page of the report.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "platform/qt/report/report_preview.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "services/reporting/report_run.h"
#include "tests/qt/qt_test_support.h"
#include "tests/report/report_test_support.h"
#include "tests/support/private_cups.h"

using namespace vok;
using namespace vok::report;
using namespace std::chrono_literals;

namespace {

auto* const reportCupsPrintTestApp = ::testing::AddGlobalTestEnvironment(new test::QtApplication);

constexpr const char* kQueue = "vok_test_pdf";

// A listing of `rows` numbered lines under a page header: 52 lines fill an A4 page.
struct Listing {
  std::string line;
  ReportLayout layout;
  Listing() {
    layout.header.height = 30;
    layout.header.text(0, 0, "Queue Listing", Font{"Arial", 12, true});
    Band detail;
    detail.name = "DETAIL";
    detail.height = 14;
    detail.value(0, 0, 300, ui::Binding::local(line), "");
    layout.add(detail);
  }
};

// The page count pdfinfo reads, -1 when it cannot read the file.
int pdfPages(const std::string& pdf) {
  std::string info = test::pdfInfo(pdf);
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace

TEST(ReportCupsPrint, AReportPrintsToANamedQueue) {
  test::PrivateCups cups;
  ASSERT_TRUE(cups.start()) << cups.problem();
  const std::filesystem::path printed = cups.addPdfFileQueue(kQueue, "printed.pdf");
  ASSERT_FALSE(printed.empty()) << cups.problem();

  // The report's print step as a program with a fixed printer sets it up.
  setPrintHook([](const std::vector<std::string>& pages, const std::string& title) {
    return qt::printPagesTo(pages, QString::fromStdString(title), kQueue);
  });
  Listing l;
  ReportRun report("PrintQueueTest", l.layout, ReportRun::Variant::Plain);
  report.title = "Queue Listing";
  report.body = [&](ReportRun& r) {
    for (int i = 1; i <= 120; ++i) {  // 52 + 52 + 16 lines: three pages
      l.line = "Line " + std::to_string(i);
      r.engine().print("DETAIL");
    }
  };
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  script.idle(3000ms);
  EXPECT_EQ(report.run(), ui::response::Completed);
  EXPECT_TRUE(report.printed());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  ui::setEventSource(previous);
  setPrintHook(nullptr);

  // One job, taken through the queue's filters to its end.
  ASSERT_TRUE(cups.waitUntilIdle(kQueue, 60s)) << "the job did not finish";
  std::vector<std::string> done = cups.jobs(kQueue, "completed");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(cups.completed(done.front())) << done.front() << " ended without completing";
  ASSERT_TRUE(std::filesystem::exists(printed));
  EXPECT_GT(std::filesystem::file_size(printed), 0u);
  EXPECT_TRUE(test::qpdfChecks(printed));
  EXPECT_EQ(pdfPages(printed), 3);
  std::string text = test::pdfText(printed);
  EXPECT_EQ(test::countOf(text, "Queue Listing"), 3);
  EXPECT_NE(text.find("Line 1\n"), std::string::npos);
  EXPECT_NE(text.find("Line 120"), std::string::npos);
  // The filter counted the pages it passed on in the scheduler's page log.
  std::string pageLog = test::readAll(cups.pageLog().string());
  EXPECT_NE(pageLog.find(kQueue), std::string::npos) << pageLog;
}

TEST(ReportCupsPrint, AQueueThatDoesNotExistPrintsNothing) {
  test::PrivateCups cups;
  ASSERT_TRUE(cups.start()) << cups.problem();
  test::ScratchFolder dir;
  Page page;
  page.text(20, 20, "Nowhere", Font{});
  ASSERT_TRUE(writePageFile(page, dir / "p.vpg"));
  EXPECT_FALSE(qt::printPagesTo({dir / "p.vpg"}, "Nowhere", "vok_no_such_queue"));
  EXPECT_TRUE(cups.jobs("vok_no_such_queue", "all").empty());
}
