/*
 * Keeps one record copy per procedure name and thread, cleared when first asked for and returned
 * by reference, so that what a caller writes is there on the next call.
 */
#include "platform/ui/patterns/field_history.h"

#include <map>
#include <string>

#include "platform/table/field_value.h"

namespace vok::ui {

table::RecordCopy& fieldHistory(std::string_view procedure, const table::TableMeta& table) {
  thread_local std::map<std::string, table::RecordCopy, std::less<>> copies;
  auto it = copies.find(procedure);
  if (it == copies.end()) {
    table::RecordCopy copy(table.recordSize);
    table::clearRecord(copy.get(), table);
    it = copies.emplace(std::string(procedure), std::move(copy)).first;
  }
  return it->second;
}

}  // namespace vok::ui
