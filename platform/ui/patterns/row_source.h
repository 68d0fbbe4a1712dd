#pragma once
// What a list window needs of the object that fills its list box: load a page, move
// page by page, put the selected row into the table's record buffer, and follow the
// changes a form made. The SQL list and the key-order browse both offer it.
#include "platform/ui/event.h"

namespace vok::ui {

class RowSource {
 public:
  virtual ~RowSource() = default;
  // Reads the first page again; keeps the selected row selected when it is still
  // there (else the first row). False when reading failed.
  virtual bool load() = 0;
  virtual bool pageDown() = 0;
  virtual bool pageUp() = 0;
  // Reads the first page and selects its first row, or the last page and its last row.
  virtual bool loadEnd(bool last) = 0;
  // Selects loaded row `row` and puts its fetched values into the record buffer.
  virtual bool select(int row) = 0;
  // Reads the selected row whole from the table into the record buffer; false when it
  // is gone or nothing is selected.
  virtual bool fetchSelected() = 0;
  // Reads the selected row again and shows its new values in place.
  virtual bool refreshSelected() = 0;
  // Makes the row the record buffer holds the selected one at the next load.
  virtual void reselectBuffer() = 0;
  // Events of its own controls (locator, clear button, header clicks): true when taken.
  virtual bool takeEvent(const Event& e) = 0;
  virtual bool hasSelection() const = 0;
};

}  // namespace vok::ui
