/*
 * Shows list snapshots in a table view and passes what the operator does to the handlers. showList
 * hands each snapshot to the adapter and then puts the selection in place, with updating_ set
 * meanwhile so that its own selection change is not reported as the operator's. Keys, wheel and
 * scroll bar lead to askPage at an end of the loaded rows, if the snapshot says more lie beyond;
 * the direction is kept in lastPageUp_ for the next showList.
 */
#include "platform/qt/list_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

#include "platform/qt/key_map.h"
#include "platform/qt/units.h"

namespace vok::qt {

namespace {

// Paints selected cells in the colours their row asked for, where it asked for any.
class SelectedColours final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    QVariant fore = index.data(ListAdapter::SelectedForegroundRole);
    QVariant back = index.data(ListAdapter::SelectedBackgroundRole);
    // Qt's styles take a selected cell's text and ground from these two palette roles; an invalid
    // value leaves the palette's own colour.
    if (fore.isValid()) option->palette.setColor(QPalette::HighlightedText, fore.value<QColor>());
    if (back.isValid()) option->palette.setColor(QPalette::Highlight, back.value<QColor>());
  }
};

}  // namespace

ListTable::ListTable(QWidget* parent) : QTableView(parent), adapter_(this) {
  setModel(&adapter_);
  setItemDelegate(new SelectedColours(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setShowGrid(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSectionsMovable(true);  // the operator may drag columns; the order is not kept
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // This connection must come after setModel, which gives the view a new selection model; one made
  // earlier would listen to the old model.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (!updating_ && current.isValid() && handlers_.selected) handlers_.selected(current.row());
          });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && handlers_.doubleClicked) handlers_.doubleClicked(index.row());
  });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (handlers_.header) handlers_.header(column);
  });
  // Dragging the scroll bar to an end, or pressing its arrow there, asks for a page.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderNoAction) return;
    QScrollBar* bar = verticalScrollBar();
    // When actionTriggered arrives, sliderPosition already includes the action but value() does
    // not. The backward actions are excluded because a bar with nothing to scroll has its minimum
    // equal to its maximum, so its up arrow would otherwise pass this test and ask for the rows
    // after.
    if (bar->sliderPosition() >= bar->maximum() && adapter_.snapshot().moreAfter &&
        action != QAbstractSlider::SliderSingleStepSub && action != QAbstractSlider::SliderPageStepSub)
      askPage(true);
    else if (bar->sliderPosition() <= bar->minimum() && adapter_.snapshot().moreBefore &&
             action != QAbstractSlider::SliderSingleStepAdd && action != QAbstractSlider::SliderPageStepAdd)
      askPage(false);
  });
}

void ListTable::askPage(bool down) {
  lastPageUp_ = !down;
  if (handlers_.page) handlers_.page(down);
}

void ListTable::sizeColumns() {
  const auto& columns = adapter_.snapshot().columns;
  // Never narrower than its heading, so the heading reads whole.
  const QFontMetrics fm = horizontalHeader()->fontMetrics();
  const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 10;
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    const auto& column = columns[static_cast<std::size_t>(c)];
    const int heading = fm.horizontalAdvance(QString::fromStdString(column.header).trimmed()) + margins;
    if (column.width > 0) {
      // With a heading 60 pixels wide and a header margin of 4, the least width is 60 + 2 * 4 + 10
      // = 78: a declared 50 pixels becomes 78, while 120 stays.
      setColumnWidth(c, std::max(toPixels(column.width), heading));
    } else {
      // A width of zero or less means the column is fitted to its contents.
      resizeColumnToContents(c);
      if (columnWidth(c) < heading) setColumnWidth(c, heading);
    }
  }
}

void ListTable::showList(ui::ListSnapshot list) {
  updating_ = true;
  const bool reshaped = list.columns.size() != adapter_.snapshot().columns.size() ||
                        list.rows.size() != adapter_.snapshot().rows.size();
  // Read before list is moved into the adapter; the old column count is likewise read while the
  // adapter still holds the old snapshot.
  const int selected = list.selected;
  const auto columnsBefore = adapter_.snapshot().columns.size();
  // A list with rows beyond its page always shows its scroll bar, the way to them.
  const bool more = list.moreBefore || list.moreAfter;
  setVerticalScrollBarPolicy(more ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  adapter_.setSnapshot(std::move(list));
  // A refresh with the same number of columns skips this, so it does not overwrite widths the
  // operator has dragged.
  if (adapter_.snapshot().columns.size() != columnsBefore) sizeColumns();
  if (selected >= 0 && selected < adapter_.rowCount()) {
    QModelIndex at = adapter_.index(selected, 0);
    // Both tests are needed: clearSelection below leaves the current index where it was, so a row
    // can be current without being selected.
    if (currentIndex().row() != selected || !selectionModel()->isRowSelected(selected, {}))
      selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
  } else {
    selectionModel()->clearSelection();
  }
  // A page fetched upwards is entered from its bottom, next to the rows just left, provided the
  // row or column count changed and the snapshot selects no row. The flag is cleared either way,
  // so it affects one snapshot only.
  if (reshaped && lastPageUp_ && selected < 0) scrollToBottom();
  lastPageUp_ = false;
  updating_ = false;
}

void ListTable::keyPressEvent(QKeyEvent* event) {
  const ui::Key key = runtimeKey(*event);
  // With no current row this is -1. An empty list makes last -1 as well, so Down still asks for
  // rows when moreAfter is set.
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  const int last = adapter_.rowCount() - 1;
  const auto& list = adapter_.snapshot();
  switch (key) {
    case ui::Key::Enter:
    case ui::Key::Insert:
    case ui::Key::Delete:
      if (handlers_.key) handlers_.key(key);
      event->accept();
      return;
    case ui::Key::Down:
    case ui::Key::PageDown:
      // With 20 rows loaded, last is 19: PageDown on row 19 asks for the next page, but on row 10
      // it goes to the base class and moves within the loaded rows.
      if (row >= last && list.moreAfter) {
        askPage(true);
        event->accept();
        return;
      }
      break;
    case ui::Key::Up:
    case ui::Key::PageUp:
      if (row <= 0 && list.moreBefore) {
        askPage(false);
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QTableView::keyPressEvent(event);
}

void ListTable::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const int dy = event->angleDelta().y();
  const auto& list = adapter_.snapshot();
  // A negative dy scrolls down. The bar is tested before the base class moves it, so the turn that
  // reaches the end only scrolls, and the next one asks for a page.
  if (dy < 0 && bar->value() >= bar->maximum() && list.moreAfter) {
    askPage(true);
    event->accept();
    return;
  }
  if (dy > 0 && bar->value() <= bar->minimum() && list.moreBefore) {
    askPage(false);
    event->accept();
    return;
  }
  QTableView::wheelEvent(event);
}

}  // namespace vok::qt
