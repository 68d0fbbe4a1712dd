#pragma once
// Which of the frame's items an installation shows (by its options and edition) and
// which it can start (those whose procedure is part of the program).
#include <string>
#include <vector>

namespace vok::ui {
class FrameMenu;
}

namespace vok::desktop {

struct MenuOptions {
  bool siteEdition = false;  // `GLO:SYSTEM_VERSION` is exactly "ZENTA"
  bool mdt = false;          // `GLO:MDT_SYSTEM` is 'Y'
  bool myob = false;         // `GLO:MYOB_INV_DUMP` is 'Y'
  bool warehouse = false;    // `GLO:WH_INTERFACE` is 'Y'
};

// From the start-up options in the `GLO:` globals.
MenuOptions menuOptionsFromGlobals();

// Hides the items the options or the edition exclude; hidden items stay hidden.
void hideByOptions(ui::FrameMenu& menu, const MenuOptions& options);

// Disables the items whose procedure is not part of the program (never pointed at a
// stand-in); returns their procedure names, each once.
std::vector<std::string> disableMissingProcedures(ui::FrameMenu& menu);

}  // namespace vok::desktop
