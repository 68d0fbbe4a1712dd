#pragma once
// The desktop frame's menu bar and toolbar: every item with its text, the procedure it
// starts and its mark (the edition or option that shows it).
#include <string_view>

namespace vok::ui {
class FrameMenu;
}

namespace vok::desktop {

// Marks of the items that not every installation shows.
namespace mark {
inline constexpr std::string_view StandardOnly = "standard";  // hidden in the site edition
inline constexpr std::string_view ZentaOnly = "ZENTA";        // shown only in the site edition
inline constexpr std::string_view Mdt = "MDT";                // GLO:MDT_SYSTEM 'Y'
inline constexpr std::string_view Myob = "MYOB";              // GLO:MYOB_INV_DUMP 'Y'
inline constexpr std::string_view Warehouse = "Warehouse";    // GLO:WH_INTERFACE 'Y' (a whole menu)
}  // namespace mark

// The procedure names of the login kit's items, which run on the frame's thread.
namespace kit {
inline constexpr const char* LockScreen = "ds_LockScreen";
inline constexpr const char* ChangePassword = "ds_changepassword";
inline constexpr const char* OperatorBrowse = "ds_operatorbrowse";
inline constexpr const char* LoggedIn = "ds_CurrentlyLoggedIn";
}  // namespace kit

// Items the frame does itself.
inline constexpr const char* kExitItem = "Exit";
inline constexpr const char* kManualItem = "User Manual";

// Builds the menus and the toolbar into `menu` (which must be empty). `siteEdition`
// picks the procedures of the three edition-dependent toolbar buttons.
void buildMainMenu(ui::FrameMenu& menu, bool siteEdition);

}  // namespace vok::desktop
