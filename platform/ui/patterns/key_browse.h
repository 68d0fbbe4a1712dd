#pragma once
// The plain list in key order: the rows of one table read through its access object in
// the order of one key, optionally limited to the rows whose leading key components
// equal those of a parent record (a client's rows), with a locator on one field that
// moves to the first row at or after the typed value, and computed columns per row.
#include <functional>
#include <string>
#include <vector>

#include "platform/table/file_access.h"
#include "platform/table/record_copy.h"
#include "platform/ui/patterns/row_source.h"
#include "platform/ui/window.h"

namespace vok::ui {

class KeyBrowse : public RowSource {
 public:
  KeyBrowse(Window& window, Control& listControl, table::FileAccess& access, table::KeyId key);

  void addColumn(std::string header, std::string_view field, std::string picture = {}, int width = 0,
                 char align = 'L');
  void addComputedColumn(std::string header, int width = 0);
  // The buffer holds the row as it is read: fill computed cells, set colours.
  std::function<void(ListRow& row, const void* record)> onRow;

  // Limits the rows to those whose first `components` key components equal the
  // buffer's values now (the parent's code put there by the caller).
  void setRange(int components);
  // The locator: an entry whose accepted text positions the list on `field`, the key
  // component after the range.
  void setLocator(Control& entry);

  ListModel& model() { return window_.listOf(control_); }

  bool load() override;
  bool pageDown() override;
  bool pageUp() override;
  bool loadEnd(bool last) override;
  bool select(int row) override;
  bool fetchSelected() override;
  bool refreshSelected() override;
  void reselectBuffer() override;
  bool takeEvent(const Event& e) override;
  bool hasSelection() const override;

 private:
  struct Column {
    int field;  // -1 computed
    std::string picture;
  };
  bool read(const table::RecordCopy* from, bool backwards, bool inclusive);
  bool inRange(const void* record) const;
  ListRow makeRow(const void* record);

  Window& window_;
  Control& control_;
  table::FileAccess& access_;
  table::KeyId key_;
  std::vector<Column> columns_;
  int rangeComponents_ = 0;
  table::RecordCopy range_;
  Control* locator_ = nullptr;
  std::string locatorText_;
  std::vector<table::RecordCopy> records_;
  table::RecordCopy reselect_;
  bool reselectSet_ = false;
};

}  // namespace vok::ui
