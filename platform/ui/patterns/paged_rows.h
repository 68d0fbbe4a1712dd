#pragma once
// What the SQL list and the key-order browse share: the page of rows they hold (each a
// copy of the table's record as read), the columns a row shows through pictures or
// computes, the selected row and the row to select at the next load, paging on scroll
// events, and the identity key that tells two copies of one stored row apart. Each
// reads its pages its own way (readPage).
#include <functional>
#include <string>
#include <vector>

#include "platform/table/file_access.h"
#include "platform/table/record_copy.h"
#include "platform/ui/patterns/row_source.h"
#include "platform/ui/window.h"

namespace vok::ui {

class PagedRows : public RowSource {
 public:
  // Called for each row as it is shown, with the copy that holds its values: fills
  // computed cells and sets colours (SETQUEUERECORD).
  std::function<void(ListRow& row, const void* record)> onRow;

  ListModel& model() { return window_.listOf(control_); }
  table::FileAccess& access() { return access_; }
  const void* rowRecord(int row) const { return records_.at(static_cast<std::size_t>(row)).get(); }

  bool pageDown() override;
  bool pageUp() override;
  bool hasSelection() const override;
  void reselectBuffer() override;

 protected:
  PagedRows(Window& window, Control& listControl, table::FileAccess& access);

  // First and Last: the ends; After and Before: the page past the loaded one; From: the
  // page starting at `from` (itself included).
  enum class Page { First, After, Before, Last, From };
  virtual bool readPage(Page page, const table::RecordCopy* from) = 0;

  // A column that shows field `field` (an index among the table's fields, -1: filled by
  // onRow) through `picture`.
  void addShownColumn(std::string header, int field, std::string picture, int width, char align,
                      bool sortable);
  // Replaces the rows with `rows` and shows them; `selected` -1 selects none.
  void showRows(std::vector<table::RecordCopy> rows, bool moreBefore, bool moreAfter, int selected);
  // The row to keep selected across a load: the one marked by reselectBuffer, else the
  // selected one. False when there is none; either way the mark is spent.
  bool takeRowToKeep(table::RecordCopy& keep);
  // The loaded row that is the stored row `record` (by the identity key), -1 none.
  int rowOf(const table::RecordCopy& record) const;
  // Shows row `row` again from its (renewed) copy.
  void showRowAgain(int row);
  // Scrolling and selection events of the list box: true when taken.
  bool takeListEvent(const Event& e);
  ListRow makeRow(const void* record);
  std::string cellText(int column, const void* record) const;
  int fieldOfColumn(int column) const { return columns_.at(static_cast<std::size_t>(column)).field; }
  const std::string& columnPicture(int column) const {
    return columns_.at(static_cast<std::size_t>(column)).picture;
  }
  int columnCount() const { return static_cast<int>(columns_.size()); }

  Window& window_;
  Control& control_;
  table::FileAccess& access_;
  std::vector<table::RecordCopy> records_;

 private:
  struct Column {
    int field;  // -1: computed
    std::string picture;
  };
  std::vector<Column> columns_;
  table::RecordCopy reselect_;
  bool reselectSet_ = false;
};

}  // namespace vok::ui
