#pragma once
// The look-ups of the place forms: a value typed into an entry that names a row of
// another table is looked up exactly; when no row has it, the table's selection window
// opens with the typed text, and a chosen row's value replaces the entry. Each answers
// false when the operator cancelled the selection (the entry keeps the typed text); a
// blank value is accepted as it stands.
#include <string>

#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"

namespace vok::places {

bool lookUpLocation(std::string& name);
bool lookUpClient(std::string& code);
bool lookUpBranch(std::string& code);

// An entry typed in capitals: its text and its variable are put in capitals. False (the
// operator told why) when the field cannot take the capitals.
bool toCapitals(ui::WindowManager& form, ui::Control& c);

}  // namespace vok::places
