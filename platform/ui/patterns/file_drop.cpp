/*
 * Fills a drop list by walking a table in key order and adding one field's text for each row, when
 * attached and again on each window reset.
 */
#include "platform/ui/patterns/file_drop.h"

#include <stdexcept>

#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

FileDrop::FileDrop(Control& drop, table::FileAccess& access, table::KeyId key, std::string_view shownField)
    : drop_(drop), access_(access), key_(key), field_(access.meta().fieldIndex(shownField)) {
  if (field_ < 0) throw std::invalid_argument("no field " + std::string(shownField));
}

void FileDrop::attach(WindowManager& manager) {
  load();
  // The handler keeps this object's address, so the object must stay in place for as long as the
  // manager can reset.
  manager.addResetHandler([this](bool) { load(); });
}

bool FileDrop::load() {
  const auto& meta = access_.meta();
  table::RecordCopy saved(access_.buffer(), meta.recordSize);  // the table's buffer is the caller's
  drop_.choices.clear();
  if (access_.open() != Level::Benign) return false;
  access_.set(key_);
  while (access_.next() == Level::Benign)
    drop_.choices.push_back(table::fieldText(access_.buffer(), meta.fields[field_]));
  access_.close();
  saved.copyTo(access_.buffer());
  return true;
}

}  // namespace vok::ui
