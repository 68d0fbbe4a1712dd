// The service list and its form from the window tests, rendered by the Qt renderer on
// a real SERVICE table: what the widgets show, and what clicks and typing do to the
// database.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include "dictionary/library/vokglob.h"
#include "dictionary/tables/service.h"
#include "platform/db/statement.h"
#include "tests/qt/qt_test_support.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::test;

// Runs BrowseSERVICE on a procedure thread while the test thread plays the operator and pumps Qt's
// events. The fixture first fills SERVICE with two known rows, then each test opens the list, acts
// on its widgets and checks what the table view shows, in several places also what the database
// holds. Because the procedure works on another thread, the effect of a click or key arrives
// later, so the tests wait for a condition before they check it.
static auto* const listFormRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);
// Google Test sets environments up in the order they were added, so the application exists before
// the database is prepared.
static auto* const listFormRenderTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("qt_list_form"));

namespace {

QString header(qt::ListTable* t, int column) {
  return t->model()->headerData(column, Qt::Horizontal).toString();
}

// Gives each test a fresh renderer and a SERVICE table holding exactly LOC and OVN, so row counts
// and positions can be stated as constants.
class ListAndForm : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // Table errors and confirmations of the procedure threads' access objects.
    ui::installMessageWindows(&dict::currentErrors());
    emptyTables({"SERVICE"});
    test::addService("LOC", "Local");
    test::addService("OVN", "Overnight");
  }
  // Opens the list and waits until it shows `rows` rows.
  qt::WindowView* openList(std::size_t rows) {
    run([] { BrowseSERVICE(); });
    qt::WindowView* list = windowTitled("Service Codes");
    EXPECT_NE(list, nullptr);
    // The window can appear before its rows are read. A timeout here is not reported, so a wrong
    // row count surfaces in the caller's own checks. The list can be null, which is why callers
    // assert on it.
    if (list) waitFor([&] { return shownRows(list->list("List")).size() == rows; });
    return list;
  }
};

}  // namespace

TEST_F(ListAndForm, ListShowsTheRowsAndTheFormWritesWhatWasTyped) {
  qt::WindowView* list = openList(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(childOf(list)->windowTitle(), "Service Codes");
  qt::ListTable* table = list->list("List");
  EXPECT_EQ(header(table, 0), "Code");
  EXPECT_EQ(header(table, 1), "Description");
  EXPECT_EQ(shownRows(table), (std::vector<std::string>{"LOC|Local", "OVN|Overnight"}));
  EXPECT_EQ(table->currentIndex().row(), 0);
  for (const char* b : {"Insert", "Change", "Delete", "Close", "ClearLocator"}) {
    SCOPED_TRACE(b);
    ASSERT_NE(qobject_cast<QPushButton*>(list->widget(b)), nullptr);
    EXPECT_TRUE(list->widget(b)->isVisible());
    EXPECT_TRUE(list->widget(b)->isEnabled());
  }
  // The ampersand is Qt's mark for the shortcut letter, here Alt+A.
  EXPECT_EQ(qobject_cast<QPushButton*>(list->widget("Insert"))->text(), "&Add");
  EXPECT_EQ(qobject_cast<QLabel*>(list->widget("LocatorPrompt"))->buddy(), list->widget("Locator"));

  // Add: the form opens over the list, which takes nothing meanwhile.
  click(list->widget("Add"));
  qt::WindowView* form = windowTitled("Record Will Be Added");
  ASSERT_NE(form, nullptr);
  // The list is disabled while the form is open, so the operator cannot start a second action on
  // it.
  EXPECT_FALSE(list->isEnabled());
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->widget("SER:SERVICE"))->text(), "");
  // A new record shows its number field as 0, while its text field is empty.
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->widget("SER:CHANNEL_NUM1"))->text(), "0");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->widget("SER:SERVICE"))->maxLength(), 10);
  typeInto(form->widget("SER:SERVICE"), "EXP");
  typeInto(form->widget("SER:DESCR"), "Express");
  click(form->widget("OK"));
  // The form closes first and the list reloads afterwards, so the two are waited for separately.
  ASSERT_TRUE(waitFor([&] { return renderer->window("Record Will Be Added") == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return shownRows(table).size() == 3; }));
  EXPECT_TRUE(list->isEnabled());
  // Rows are ordered by code, so EXP goes in front and LOC moves from row 0 to row 1, the row
  // double-clicked below.
  EXPECT_EQ(shownRows(table), (std::vector<std::string>{"EXP|Express", "LOC|Local", "OVN|Overnight"}));
  EXPECT_EQ(table->currentIndex().row(), 0);  // the new row
  EXPECT_EQ(test::storedServiceDescr("EXP"), "Express");

  // Edit by double-clicking a row; Enter in the description accepts it, OK saves.
  QSignalSpy doubled(table, &QAbstractItemView::doubleClicked);
  clickRow(table, 1, true);
  EXPECT_EQ(doubled.count(), 1);
  form = windowTitled("Record Will Be Changed");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->widget("SER:DESCR"))->text(), "Local");
  typeInto(form->widget("SER:DESCR"), "Local courier");
  key(form->widget("SER:DESCR"), Qt::Key_Return);
  click(form->widget("OK"));
  // The row count stays at 3 after an edit, so the wait looks at the text of the row instead.
  ASSERT_TRUE(waitFor([&] { return shownRows(table).at(1) == "LOC|Local courier"; }));
  EXPECT_EQ(test::storedServiceDescr("LOC"), "Local courier");
  EXPECT_EQ(table->currentIndex().row(), 1);

  // The close button of the list ends its procedure.
  click(list->widget("Close"));
  // The flag is set after the procedure's body has returned, so this proves that the thread
  // finished and not merely that the window went away.
  EXPECT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  EXPECT_TRUE(renderer->windows().empty());
}

TEST_F(ListAndForm, DeleteKeyAsksInAMessageBoxAndOnlyYesDeletes) {
  qt::WindowView* list = openList(2);
  ASSERT_NE(list, nullptr);
  qt::ListTable* table = list->list("List");
  clickRow(table, 1);
  // No comes first because the record must survive for the second round. The row clicked above is
  // still the current one then, so Delete acts on OVN both times.
  for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    key(table, Qt::Key_Delete);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = renderer->messageBox()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), "Confirm Delete");
    EXPECT_EQ(box->text(), "Are you sure you want to delete the highlighted record?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
    // With No as the default, pressing Enter by reflex does not delete the record.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    click(box->button(answer));
    ASSERT_TRUE(waitFor([&] { return renderer->messageBox() == nullptr; }));
    if (answer == QMessageBox::No) {
      // The condition never holds, so this simply processes events for 200 ms, giving an unwanted
      // delete time to show before the checks.
      waitFor([] { return false; }, 200);
      EXPECT_EQ(test::storedServiceDescr("OVN"), "Overnight");
      EXPECT_EQ(shownRows(table).size(), 2u);
    }
  }
  ASSERT_TRUE(waitFor([&] { return shownRows(table).size() == 1; }));
  EXPECT_EQ(test::storedServiceDescr("OVN"), "<none>");
  EXPECT_EQ(shownRows(table), (std::vector<std::string>{"LOC|Local"}));
}

TEST_F(ListAndForm, RightsDisableAndHideButtons) {
  TestRights rights;
  rights.set("BrowseSERVICE", 0b0101);  // Access and Change: no Add, no Delete
  rights.set("UpdateSERVICE", 0b0001);  // Access only: no Update
  qt::WindowView* list = openList(2);
  ASSERT_NE(list, nullptr);
  // The two missing rights look different on screen: Insert stays visible but disabled, while
  // Delete is hidden altogether.
  EXPECT_FALSE(list->widget("Insert")->isEnabled());
  EXPECT_TRUE(list->widget("Insert")->isVisible());
  EXPECT_TRUE(list->widget("Delete")->isHidden());
  EXPECT_TRUE(list->widget("Change")->isEnabled());
  // Change is allowed in the list, so the form still opens; it is the form's own missing right
  // that disables OK.
  click(list->widget("Change"));
  qt::WindowView* form = windowTitled("Record Will Be Changed");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->widget("OK")->isEnabled());
  EXPECT_TRUE(form->widget("Cancel")->isEnabled());
  // The child's own close button asks the form, which closes: nothing was changed.
  childOf(form)->close();
  EXPECT_TRUE(waitFor([&] { return renderer->window("Record Will Be Changed") == nullptr; }));
  EXPECT_TRUE(waitFor([&] { return list->isEnabled(); }));
}

// A list reads a page of as many rows as it has room for, not the runtime's first guess
// of 12, and shows its scroll bar while more rows follow; scrolling past the page reads
// the next.
TEST_F(ListAndForm, AListFillsItsHeightAndScrollingPastThePageReadsTheNext) {
  // Adds S10 to S69, 60 rows, which makes 62 with the two from the fixture. Two-digit numbers keep
  // text order and number order the same.
  for (int i = 10; i < 70; ++i) test::addService("S" + std::to_string(i), "Service " + std::to_string(i));
  // openList() needs the row count in advance, but here it depends on the height of the window
  // once it is shown.
  run([] { BrowseSERVICE(); });
  qt::WindowView* list = windowTitled("Service Codes");
  ASSERT_NE(list, nullptr);
  qt::ListTable* table = list->list("List");
  // Integer division leaves out a row that is only partly visible: a viewport of 375 pixels with
  // rows of 20 gives 18.
  const auto room =
      static_cast<std::size_t>(table->viewport()->height() / table->verticalHeader()->defaultSectionSize());
  // If exactly 12 rows fitted, a list that never adapted its page to its height would pass as
  // well.
  ASSERT_NE(room, 12u) << "the list's height must not be the runtime's first page for this test";
  ASSERT_TRUE(waitFor([&] { return shownRows(table).size() == room; })) << shownRows(table).size();
  EXPECT_TRUE(table->adapter().snapshot().moreAfter);
  EXPECT_TRUE(table->verticalScrollBar()->isVisible());
  const std::string first = shownRows(table).front();
  // Rows count from 0, so room - 1 is the last one on the page and the next Down has to go beyond
  // it.
  clickRow(table, static_cast<int>(room) - 1);
  key(table, Qt::Key_Down);
  ASSERT_TRUE(waitFor([&] { return shownRows(table).front() != first; }));
  EXPECT_TRUE(table->adapter().snapshot().moreBefore);
  // The same in reverse: from the top row, Up has to fetch earlier rows until the original first
  // row is back.
  clickRow(table, 0);
  key(table, Qt::Key_Up);
  EXPECT_TRUE(waitFor([&] { return shownRows(table).front() == first; }));
}

TEST_F(ListAndForm, HeaderClickSortsAndTheAdapterPassesTheModelTester) {
  qt::WindowView* list = openList(2);
  ASSERT_NE(list, nullptr);
  qt::ListTable* table = list->list("List");
  // The tester stays attached to the live model, so it follows the sort and the locator's reload
  // as they happen.
  QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
  QHeaderView* h = table->horizontalHeader();
#ifdef VOK_HAVE_QTEST
  // Aims 5 pixels inside the left edge of the first header section, in the viewport's coordinates,
  // because the viewport is what receives the mouse events.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
#else
  // Without Qt's test module the signal is raised directly, so only the reaction to a header click
  // is exercised.
  emit h->sectionClicked(0);
#endif
  // The list opened in ascending order of code, so the first click on that column reverses it.
  ASSERT_TRUE(waitFor([&] { return shownRows(table).front() == "OVN|Overnight"; }));  // descending
  test::addService("AIR", "Air");
  // In descending order the rows are OVN, LOC, AIR. Locating L passes over OVN and brings LOC to
  // the top.
  typeInto(list->widget("Locator"), "L");
  key(list->widget("Locator"), Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return shownRows(table).front() == "LOC|Local"; }));
}
