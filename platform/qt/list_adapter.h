#pragma once
// The one item model of the renderer: a table model over a list's snapshot (columns
// with headers, widths and alignment; rows of cell texts with colours). A new snapshot
// updates it in place: same shape, changed cells only; otherwise the rows are replaced.
#include <QAbstractTableModel>

#include "platform/ui/window_snapshot.h"

namespace vok::qt {

class ListAdapter final : public QAbstractTableModel {
 public:
  // Colours of a selected cell (QColor), for the list's delegate.
  static constexpr int SelectedForegroundRole = Qt::UserRole + 1;
  static constexpr int SelectedBackgroundRole = Qt::UserRole + 2;

  explicit ListAdapter(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void setSnapshot(ui::ListSnapshot list);
  const ui::ListSnapshot& snapshot() const { return list_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const ui::ListCell* cell(const QModelIndex& index) const;
  ui::ListSnapshot list_;
};

}  // namespace vok::qt
