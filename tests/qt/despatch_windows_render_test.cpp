// The despatcher's hand-over window under the Qt renderer: the four lines that explain the
// chosen option read in their order, above the buttons.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "jobs/despatch/jobactions/job_action_windows.h"
#include "platform/db/connection.h"
#include "tests/qt/qt_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;

// Puts one job in a test database, opens the hand-over window on it and picks an option with a
// click. Once the first help line has its new text, the test compares widget rectangles, all
// mapped into the view's own coordinates so that controls with different parents can be compared.
static auto* const despatchWindowsRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);
static auto* const despatchWindowsRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("qt_despatch_windows"));

namespace {

class DespatchWindows : public RendererTest {};

// Where a control stands in the window, and what it reads.
QRect placeOf(qt::WindowView* v, const char* name) {
  QWidget* w = v->widget(name);
  if (!w) return {};
  return QRect(w->mapTo(v, QPoint(0, 0)), w->size());
}
// qobject_cast gives null for a null widget, so a missing control reads as empty text, just like
// one that is neither label nor line edit.
QString textOf(qt::WindowView* v, const char* name) {
  QWidget* w = v->widget(name);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return {};
}

TEST_F(DespatchWindows, TheHandOverHelpLinesReadInOrderAboveTheButtons) {
  ASSERT_TRUE(
      db::Connection::forThread().execute("INSERT INTO inv (JOB_NO, JOB_DATE, CLIENT_CODE, FR_LOC, TO_LOC) "
                                          "VALUES (500, CURDATE(), 'ACME', 'PORT', "
                                          "'CITY')"));
  EndsProcedures ends{*this};
  run([] { AddNewDriverToJob(500, 7); });
  qt::WindowView* v = windowTitled("Add New Driver to the Job");
  ASSERT_NE(v, nullptr);
  click(v->widget("AfterPickup"));
  // The help text arrives some time after the click, so the places are measured only once it
  // shows.
  ASSERT_TRUE(waitFor([&] { return textOf(v, "HELP1").trimmed().startsWith("The job will be handed"); }))
      << textOf(v, "HELP1").toStdString();
  const char* const lines[] = {"HELP1", "HELP2", "HELP3", "HELP4"};
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(lines[i]);
    // QRect's bottom() is top + height - 1: a line at top 20 with height 10 ends at 29, so the
    // next may start at 29 or lower down, but not at 28.
    EXPECT_LE(placeOf(v, lines[i - 1]).bottom(), placeOf(v, lines[i]).top());
  }
  const QRect ok = placeOf(v, "OK"), cancel = placeOf(v, "Cancel");
  ASSERT_FALSE(ok.isEmpty());
  // The smaller top is the higher button, so the help must clear both.
  EXPECT_LE(placeOf(v, "HELP4").bottom(), std::min(ok.top(), cancel.top()))
      << "the help stands above the buttons";
  if (const char* look = std::getenv("VOK_WINDOW_LOOK"))
    childOf(v)->grab().save(
        QString::fromStdString((std::filesystem::path(look) / "add-new-driver-to-job.png").string()));
  click(v->widget("Cancel"));
}

}  // namespace
