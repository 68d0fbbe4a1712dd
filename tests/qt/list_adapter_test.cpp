// The adapter model over list snapshots: Qt's model tester through snapshots of every
// shape, and what each role gives.
#include "platform/qt/list_adapter.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include "tests/qt/qt_test_support.h"

using namespace vok;
using namespace vok::test;

// Builds list snapshots by hand, hands them to a ListAdapter and reads the result back through
// Qt's model interface. The first test watches for complaints from Qt's model tester, which arrive
// as log messages and are gathered in a file-wide list. The other two check which signals a new
// snapshot raises and what the roles, headers and flags return.
static auto* const listAdapterTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);

namespace {

// File-wide because a Qt message handler is a plain function pointer and cannot capture a local.
QStringList problems;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) problems << text;
}

ui::ListSnapshot rows(int count, int columns = 2) {
  ui::ListSnapshot s;
  s.name = "List";
  for (int c = 0; c < columns; ++c)
    s.columns.push_back({"Col " + std::to_string(c), 40, c ? 'R' : 'L', c == 0});
  for (int r = 0; r < count; ++r) {
    ui::ListRow row;
    for (int c = 0; c < columns; ++c)
      row.cells.push_back({"r" + std::to_string(r) + "c" + std::to_string(c)});
    s.rows.push_back(row);
  }
  // The first row is selected, or -1 when there are no rows.
  s.selected = count ? 0 : -1;
  return s;
}

}  // namespace

TEST(ListAdapterModel, PassesTheModelTesterThroughEveryShape) {
  problems.clear();
  auto previous = qInstallMessageHandler(collect);
  {
    qt::ListAdapter adapter;
    // Warning mode reports a broken model rule through qWarning, which is how it reaches
    // collect().
    QAbstractItemModelTester tester(&adapter, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The steps cover an equal shape, emptying, filling from empty, an added column, and both
    // dimensions shrinking and growing again.
    for (auto s : {rows(3), rows(3), rows(0), rows(12), rows(12, 3), rows(1, 1), rows(5)})
      adapter.setSnapshot(s);
    auto changed = rows(5);
    changed.rows[2].cells[1].text = "new";
    adapter.setSnapshot(changed);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

TEST(ListAdapterModel, SameShapeChangesOnlyTheChangedRows) {
  qt::ListAdapter adapter;
  adapter.setSnapshot(rows(4));
  // The spies start after the first snapshot, so its signals are not counted.
  QSignalSpy reset(&adapter, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&adapter, &QAbstractItemModel::dataChanged);
  auto s = rows(4);
  s.rows[2].cells[0].text = "moved";
  adapter.setSnapshot(s);
  EXPECT_EQ(reset.count(), 0);
  ASSERT_EQ(changed.count(), 1);
  // The first index picks the emission, the second its argument: the top left cell of the changed
  // range.
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
  EXPECT_EQ(adapter.index(2, 0).data().toString(), "moved");
  adapter.setSnapshot(rows(6));
  // Going from 4 to 6 rows changes the shape, so this snapshot resets the model.
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(adapter.rowCount(), 6);
}

TEST(ListAdapterModel, RolesGiveTextsColoursAlignmentAndHeaders) {
  qt::ListAdapter adapter;
  auto s = rows(2);
  s.rows[1].cells[0] = {"  padded  ", ui::rgb(255, 0, 0), ui::rgb(0, 0, 255), ui::rgb(1, 2, 3),
                        ui::rgb(4, 5, 6)};
  adapter.setSnapshot(s);
  QModelIndex cell = adapter.index(1, 0);
  EXPECT_EQ(cell.data().toString(), "padded");
  EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(cell.data(qt::ListAdapter::SelectedForegroundRole).value<QColor>(), QColor(1, 2, 3));
  EXPECT_EQ(cell.data(qt::ListAdapter::SelectedBackgroundRole).value<QColor>(), QColor(4, 5, 6));
  // Row 0 was given no colours, so the role returns an invalid variant.
  EXPECT_FALSE(adapter.index(0, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_TRUE(adapter.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
  EXPECT_EQ(adapter.headerData(1, Qt::Horizontal).toString(), "Col 1");
  EXPECT_EQ(adapter.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "Click to sort");
  EXPECT_FALSE(adapter.flags(cell) & Qt::ItemIsEditable);
  EXPECT_EQ(adapter.rowCount(cell), 0);  // a table: no children
}
