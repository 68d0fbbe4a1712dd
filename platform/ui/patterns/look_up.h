#pragma once
// A code field checked against the table it names (a client code, a service, a town): a
// code that is there stays; one that is not opens that table's selection window with the
// typed code, and the chosen row's code comes back; a cancelled selection leaves the code
// as typed and says so. An empty code (blank, or 0 for a number) is left alone unless
// the field is required.
//
// On a record form the look-up is declared once per field (RecordForm::addLookUp); the
// form runs it when the operator leaves the field, puts the chosen code in, shows it and
// keeps the focus on the field when nothing was chosen. Other windows (a list's filter
// bar, a selection window) declare theirs on a `FieldLookUps` and run it the same way.
#include <functional>
#include <string>
#include <vector>

#include "platform/table/file_access.h"
#include "platform/ui/window_manager.h"

namespace vok::ui {

struct LookUpTable {
  table::FileAccess& access;  // the table the code is looked up in
  table::KeyId key;           // its key whose first component is the code
  // The selection window, opened with the select request and the typed code.
  std::function<void(const std::string& typed)> selection;
  // The looked-up table's buffer is given back as it was (a form of that table stands
  // open on this thread with its row in it); otherwise it holds the row found or chosen.
  bool keepBuffer = false;
  // An empty code opens the selection too (the field must name a row).
  bool required = false;
  // A code kept under its parent's (a client's client under its client) is a later
  // component of the key: which one, and what puts the parent codes from the form into
  // the components before it.
  std::size_t codeComponent = 0;
  std::function<void()> scope;
};

enum class LookUpResult { Kept, Chosen, Cancelled };

// Looks `code` up; Chosen replaces it with the chosen row's code. `viewing`: a form
// that only shows its record opens no selection (an unknown code is Cancelled).
LookUpResult lookUpCode(const LookUpTable& table, std::string& code, bool viewing = false);

// When a form runs a look-up: only when the operator leaves the field, or also in the
// pass over every field that OK makes.
enum class LookUpWhen { FieldAccepted, AlsoOnOk };

// What a cancelled selection leaves in the field: the code as typed, or nothing (a field
// that may stay empty but must never hold a code that is not there).
enum class LookUpCancelled { KeepsCode, ClearsCode };

// The look-ups a window declares on its code fields, each run when the operator leaves
// its field (see LookUpWhen for OK's pass).
class FieldLookUps {
 public:
  void add(Control& field, LookUpTable table, LookUpWhen when = LookUpWhen::FieldAccepted,
           LookUpCancelled cancelled = LookUpCancelled::KeepsCode) {
    lookUps_.push_back({field.id, std::move(table), when, cancelled});
  }
  // Runs the look-up declared on `c` in `manager`'s window: a chosen code is put into the
  // field and shown; a cancelled one keeps the focus on the field and answers Notify
  // (which also stops the pass that accepts every field on OK).
  int take(WindowManager& manager, Control& c) const;

 private:
  struct FieldLookUp {
    int control;
    LookUpTable table;
    LookUpWhen when;
    LookUpCancelled cancelled;
  };
  std::vector<FieldLookUp> lookUps_;
};

}  // namespace vok::ui
