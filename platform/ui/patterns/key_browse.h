#pragma once
// The plain list in key order: the rows of one table read through its access object in
// the order of one key, optionally limited to the rows whose leading key components
// equal those of a parent record (a client's rows), with a locator on one field that
// moves to the first row at or after the typed value, and computed columns per row.
#include <string>

#include "platform/table/file_access.h"
#include "platform/table/record_copy.h"
#include "platform/table/record_member.h"
#include "platform/ui/patterns/paged_rows.h"

namespace vok::ui {

class KeyBrowse : public PagedRows {
 public:
  KeyBrowse(Window& window, Control& listControl, table::FileAccess& access, table::KeyId key);

  // A column showing the field named by its record member (`&SERVICE_Record::DESCR`).
  void addColumn(std::string header, const table::MemberField& field, std::string picture = {}, int width = 0,
                 char align = 'L');
  void addComputedColumn(std::string header, int width = 0);

  // Limits the rows to those whose first `components` key components equal the
  // buffer's values now (the parent's code put there by the caller).
  void setRange(int components);
  // The locator: an entry whose accepted text positions the list on `field`, the key
  // component after the range.
  void setLocator(Control& entry);

  bool load() override;
  bool loadEnd(bool last) override;
  bool select(int row) override;
  bool fetchSelected() override;
  bool refreshSelected() override;
  bool takeEvent(const Event& e) override;

 protected:
  // Pages in key order through the access object, keeping its buffer as it was.
  bool readPage(Page page, const table::RecordCopy* from) override;

 private:
  bool inRange(const void* record) const;

  table::KeyId key_;
  int rangeComponents_ = 0;
  table::RecordCopy range_;
  Control* locator_ = nullptr;
  std::string locatorText_;
};

}  // namespace vok::ui
