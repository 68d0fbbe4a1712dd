/*
 * Serves a list snapshot to Qt's views: setSnapshot swaps in a whole new one and announces what
 * changed, and the read methods answer from that stored copy. Cell queries go through cell(),
 * which gives null for an index that has no cell behind it, so data and flags have a single check
 * to make. Colours, alignment and tooltips are worked out at each query rather than stored.
 */
#include "platform/qt/list_adapter.h"

#include <QColor>

namespace vok::qt {

namespace {

QVariant cellColour(ui::Color c) {
  // An invalid QVariant leaves the view to use its own colour. Otherwise the value is read as
  // 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
  if (c == ui::kNoColor) return {};
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Tips and meanings are left out of the comparison: a difference in those alone resets nothing,
// and the new ones are read from list_ at the next tooltip.
bool sameColumns(const std::vector<ui::ListColumn>& a, const std::vector<ui::ListColumn>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].header != b[i].header || a[i].width != b[i].width || a[i].align != b[i].align ||
        a[i].sortable != b[i].sortable)
      return false;
  return true;
}

bool sameCell(const ui::ListCell& a, const ui::ListCell& b) {
  return a.text == b.text && a.fore == b.fore && a.back == b.back && a.selectedFore == b.selectedFore &&
         a.selectedBack == b.selectedBack;
}

}  // namespace

void ListAdapter::setSnapshot(ui::ListSnapshot list) {
  if (!sameColumns(list_.columns, list.columns) || list_.rows.size() != list.rows.size()) {
    // A reset makes the views drop their selection and current row, so ListTable::showList has to
    // select again after this call.
    beginResetModel();
    list_ = std::move(list);
    endResetModel();
    return;
  }
  // Same shape: tell the view about the changed rows only, so that it keeps its place.
  std::vector<int> changed;
  for (std::size_t r = 0; r < list.rows.size(); ++r) {
    const auto& a = list_.rows[r].cells;
    const auto& b = list.rows[r].cells;
    bool same = a.size() == b.size();
    for (std::size_t c = 0; same && c < a.size(); ++c) same = sameCell(a[c], b[c]);
    if (!same) changed.push_back(static_cast<int>(r));
  }
  // The comparison must be finished before the old rows are overwritten, and the signals must wait
  // until the new ones are in, because a view may call data() as soon as dataChanged arrives.
  list_ = std::move(list);
  for (int r : changed) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

int ListAdapter::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.rows.size());
}

int ListAdapter::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.columns.size());
}

const ui::ListCell* ListAdapter::cell(const QModelIndex& index) const {
  if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount() ||
      index.column() >= columnCount())
    return nullptr;
  const auto& cells = list_.rows[static_cast<std::size_t>(index.row())].cells;
  // A row may carry fewer cells than there are columns; the missing ones show blank and, through
  // flags, cannot be selected.
  if (index.column() >= static_cast<int>(cells.size())) return nullptr;
  return &cells[static_cast<std::size_t>(index.column())];
}

QVariant ListAdapter::data(const QModelIndex& index, int role) const {
  const ui::ListCell* c = cell(index);
  if (!c) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(c->text).trimmed();
    case Qt::ToolTipRole: {
      // A code says what it means; any other value shows whole.
      const QString text = QString::fromStdString(c->text).trimmed();
      // With the code "A" meaning "Active", a cell holding " A " gives "A: Active". The cell text
      // is trimmed but the code is not, and the first match wins.
      for (const auto& [code, meaning] : list_.columns[static_cast<std::size_t>(index.column())].meanings)
        if (!text.isEmpty() && text == QString::fromStdString(code))
          return text + QStringLiteral(": ") + QString::fromStdString(meaning);
      return text;
    }
    case Qt::ForegroundRole:
      return cellColour(c->fore);
    case Qt::BackgroundRole:
      return cellColour(c->back);
    case SelectedForegroundRole:
      return cellColour(c->selectedFore);
    case SelectedBackgroundRole:
      return cellColour(c->selectedBack);
    case Qt::TextAlignmentRole: {
      char a = list_.columns[static_cast<std::size_t>(index.column())].align;
      // Any letter other than 'R' or 'C' aligns left.
      Qt::Alignment h = a == 'R' ? Qt::AlignRight : a == 'C' ? Qt::AlignHCenter : Qt::AlignLeft;
      return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant ListAdapter::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    return role == Qt::DisplayRole && section >= 0 && section < rowCount() ? QVariant(section + 1)
                                                                           : QVariant();
  }
  if (section < 0 || section >= columnCount()) return {};
  const auto& col = list_.columns[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(col.header);
    case Qt::ToolTipRole: {
      QString tip = QString::fromStdString(col.tip);
      if (col.sortable)
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Click to sort");
      return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
      return {};
  }
}

Qt::ItemFlags ListAdapter::flags(const QModelIndex& index) const {
  if (!cell(index)) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vok::qt
