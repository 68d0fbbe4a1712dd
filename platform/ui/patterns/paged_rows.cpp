/*
 * Holds one page of table records and keeps the list box's model in step with it. Scroll events
 * ask the derived class for the neighbouring page through readPage; showRows then replaces the
 * record copies and the shown rows together. Across a load the selection is carried as a record,
 * not a row number, and found again by rowOf.
 */
#include "platform/ui/patterns/paged_rows.h"

#include <utility>

#include "platform/table/field_value.h"
#include "platform/ui/binding.h"

namespace vok::ui {

PagedRows::PagedRows(Window& window, Control& listControl, table::FileAccess& access)
    : window_(window), control_(listControl), access_(access) {}

void PagedRows::addShownColumn(std::string header, int field, std::string picture, int width, char align,
                               bool sortable) {
  // Both vectors grow together, so one column number serves the model's heading and the field and
  // picture here.
  model().columns.push_back({std::move(header), width, align, sortable});
  columns_.push_back({field, std::move(picture)});
}

bool PagedRows::pageDown() {
  // With no rows loaded there is no page to go on from, so nothing is read.
  return !records_.empty() && model().moreAfter && readPage(Page::After, nullptr);
}

bool PagedRows::pageUp() {
  return !records_.empty() && model().moreBefore && readPage(Page::Before, nullptr);
}

bool PagedRows::hasSelection() const {
  const ListModel& m = window_.listOf(control_);
  return m.selected >= 0 && m.selected < static_cast<int>(records_.size());
}

void PagedRows::reselectBuffer() {
  reselect_ = table::RecordCopy(access_.buffer(), access_.meta().recordSize);
  reselectSet_ = true;
}

bool PagedRows::takeRowToKeep(table::RecordCopy& keep) {
  // The mark wins over the selected row and is cleared as it is read, so it serves one load only.
  if (std::exchange(reselectSet_, false)) {
    keep = reselect_;
    return true;
  }
  if (!hasSelection()) return false;
  keep = records_[static_cast<std::size_t>(model().selected)];
  return true;
}

int PagedRows::rowOf(const table::RecordCopy& record) const {
  const auto& meta = access_.meta();
  const int id = meta.identityKey();
  // Without an identity key two copies cannot be matched, so no row is found. With one, every
  // component must be equal: a key of two fields does not match on the first alone.
  if (id < 0) return -1;
  for (std::size_t row = 0; row < records_.size(); ++row) {
    bool same = true;
    for (auto c : meta.keys[id].components)
      same = same && table::fieldsEqual(records_[row].get(), record.get(), meta.fields[c.field]);
    if (same) return static_cast<int>(row);
  }
  return -1;
}

void PagedRows::showRows(std::vector<table::RecordCopy> rows, bool moreBefore, bool moreAfter, int selected) {
  ListModel& m = model();
  records_ = std::move(rows);
  m.rows.clear();
  for (const auto& r : records_) m.rows.push_back(makeRow(r.get()));
  m.moreBefore = moreBefore;
  m.moreAfter = moreAfter;
  // An empty page drops the caller's selection, as there is no row for it to point at.
  m.selected = records_.empty() ? -1 : selected;
  m.changed();
}

void PagedRows::showRowAgain(int row) {
  model().rows[static_cast<std::size_t>(row)] = makeRow(records_[static_cast<std::size_t>(row)].get());
  model().changed();
}

std::string PagedRows::cellText(int column, const void* record) const {
  const Column& c = columns_.at(static_cast<std::size_t>(column));
  if (c.field < 0) return {};
  const auto& meta = access_.meta();
  return Binding::fieldAt(meta, const_cast<void*>(record), c.field).display(c.picture);
}

ListRow PagedRows::makeRow(const void* record) {
  ListRow row;
  for (int c = 0; c < columnCount(); ++c) row.cells.push_back({cellText(c, record)});
  // Runs after the cells are filled, so the hook can fill the blank cells of computed columns
  // (field -1) or replace shown text.
  if (onRow) onRow(row, record);
  return row;
}

bool PagedRows::takeListEvent(const Event& e) {
  if (e.control != control_.id) return false;
  switch (e.kind) {
    case EventKind::ScrollDown:
      pageDown();
      return true;
    case EventKind::ScrollUp:
      pageUp();
      return true;
    case EventKind::NewSelection:
      select(e.row);
      return true;
    default:
      return false;
  }
}

}  // namespace vok::ui
