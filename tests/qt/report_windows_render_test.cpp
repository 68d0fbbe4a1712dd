// The accounting reports' own windows under the Qt renderer: the criteria of a paused
// report stand on its progress window with "Go" and "Cancel", a selection window shows
// its fields and buttons, and Cancel ends them without output.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <filesystem>

#include "accounts/reports/aged_debtors.h"
#include "accounts/reports/client_statements.h"
#include "accounts/reports/invoices_billed.h"
#include "platform/report/output_hooks.h"
#include "services/settings/settings_access.h"
#include "tests/qt/qt_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;

// Runs report procedures against a test database and checks their windows from the test's side.
// Each test starts a procedure with run, finds its window by title, looks up controls by name,
// then clicks Cancel and waits for the procedure's done flag. The fixture gives the reports a
// folder of their own and a preview hook that counts its calls, so a count still at zero after
// Cancel shows that no preview was reached.
static auto* const reportWindowsRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);
static auto* const reportWindowsRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("qt_report_windows"));

namespace {

class ReportWindows : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // The process id keeps test programs running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("vok_report_windows_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SET_SYSTABLE_VALUE("PDF-Folder", folder.string());
    report::setPreviewHook([this](const std::vector<std::string>&, const std::string&) {
      ++shown;
      return false;
    });
  }
  // The base class goes first because it ends the procedures: the hook captures this fixture, and
  // a report still running could call it or write to the folder.
  void TearDown() override {
    RendererTest::TearDown();
    report::setPreviewHook(nullptr);
    // With an error code, a folder that can't be removed is ignored instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The window's look, kept when VOK_WINDOW_LOOK names a folder.
  static void keepLook(qt::WindowView* v, const std::string& name) {
    if (const char* look = std::getenv("VOK_WINDOW_LOOK"))
      childOf(v)->grab().save(
          QString::fromStdString((std::filesystem::path(look) / (name + ".png")).string()));
  }
  // A missing control ends only this helper, not the calling test, and the names after it go
  // unchecked.
  static void expectUsable(qt::WindowView* v, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      SCOPED_TRACE(name);
      QWidget* w = v->widget(name);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(w->isEnabled());
      EXPECT_GT(w->width(), 0);
    }
  }
  std::filesystem::path folder;
  // Atomic because the hook may count on a procedure's thread while the test reads.
  std::atomic<int> shown{0};
};

}  // namespace

TEST_F(ReportWindows, PausedReportsShowTheirCriteriaWithGoAndCancel) {
  struct Case {
    const char* title;
    void (*procedure)();
    std::vector<const char*> controls;
  } cases[] = {
      {"Client Aged Debtors Report - Aged by Month",
       &PRINTAGEDDEBTORS2,
       {"FR_CLIENT", "TO_CLIENT", "BRANCH", "SPLIT_BRANCHES", "REPORT_PREVIEW", "PRINT_DETAILS", "Pause",
        "Cancel"}},
      {"Invoices Billed within selected date range",
       &PRINTSTMNT_LIST,
       {"FR_DATE", "TO_DATE", "SORT_D", "CREATE_PDF", "PREVIEW", "PRINT_IT", "PDF_FILENAME", "XLS", "CSV",
        "EXP_FILE_NAME", "Pause", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Procedure& p = run(c.procedure);
    qt::WindowView* v = windowTitled(c.title);
    ASSERT_NE(v, nullptr);
    // One name per call, so a missing control doesn't hide the state of those after it.
    for (const char* name : c.controls) expectUsable(v, {name});
    EXPECT_EQ(qobject_cast<QAbstractButton*>(v->widget("Pause"))->text(), "Go");
    keepLook(v, c.procedure == &PRINTAGEDDEBTORS2 ? "aged_by_month" : "invoices_billed");
    click(v->widget("Cancel"));
    EXPECT_TRUE(waitFor([&] { return p.done->load(); }));
  }
  // Read after the waits above, so a preview started while a report was ending would still count.
  EXPECT_EQ(shown, 0);
}

TEST_F(ReportWindows, StatementWindowShowsItsFields) {
  Procedure& p = run(&PRINTCLIENTSTATEMENTSEL);
  qt::WindowView* v = windowTitled("Print Client Statements");
  ASSERT_NE(v, nullptr);
  expectUsable(
      v, {"BILLING_PER_W", "FR_CLIENT", "TO_CLIENT", "MSG1", "MSG5", "REPORT_PREVIEW", "Print", "Cancel"});
  EXPECT_EQ(qobject_cast<QLineEdit*>(v->widget("MSG1"))->maxLength(), 80);
  keepLook(v, "client_statements");
  click(v->widget("Cancel"));
  EXPECT_TRUE(waitFor([&] { return p.done->load(); }));
  EXPECT_EQ(shown, 0);
}
