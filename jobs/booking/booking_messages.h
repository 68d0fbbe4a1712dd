#pragma once
// The job form's message windows, shown through the current error manager's sink (the
// window runtime plugs in its message windows there).
#include <string_view>

namespace vok::booking {

// Shows `text` with an OK button; the icon follows the caption ("Warning", "Error",
// "Information", "Notification", none).
void tell(std::string_view text, std::string_view caption);

// Asks with Yes and No; true for Yes.
bool askYesNo(std::string_view text, std::string_view caption);

}  // namespace vok::booking
