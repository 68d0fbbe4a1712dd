// The frame's menu and toolbar: every item present, hidden by the options and the
// edition, disabled while its procedure is not part of the program, and carried in the
// window's snapshot for a renderer.
#include "desktop/frame/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/frame/menu_options.h"
#include "dictionary/library/glo.h"
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/window.h"
#include "platform/ui/window_snapshot.h"

using namespace vok;
using namespace vok::desktop;
using ui::FrameMenu;
using ui::MenuItem;
using ui::MenuKind;

namespace {

// Builds a new menu for every call, so items hidden for one set of options cannot affect the next.
// hideByOptions works on items already in the menu, so it must follow buildMainMenu. Procedures
// missing from the program are not disabled here, and callers therefore see only the effect of the
// edition and the options.
FrameMenu menuFor(const MenuOptions& o) {
  FrameMenu menu;
  buildMainMenu(menu, o.siteEdition);
  hideByOptions(menu, o);
  return menu;
}

// The procedures of the shown commands and buttons that show `text`.
std::vector<std::string> shownProcedures(const FrameMenu& menu, const std::string& text) {
  // Matches are kept in menu order and repeats are not removed, so a command and a toolbar button
  // with the same text give two entries. Menus are skipped because only commands and buttons are
  // wanted.
  std::vector<std::string> out;
  for (const MenuItem& m : menu.items())
    if (m.kind != MenuKind::Menu && m.plainText() == text && menu.shown(m)) out.push_back(m.procedure);
  return out;
}

// With topLevel set, only entries whose parent is 0 are counted, which means those sitting in no
// other menu. Left at false, it counts the kind at every depth.
int count(const FrameMenu& menu, MenuKind kind, bool topLevel = false) {
  return static_cast<int>(std::count_if(menu.items().begin(), menu.items().end(), [&](const MenuItem& m) {
    return m.kind == kind && (!topLevel || m.parent == 0);
  }));
}

}  // namespace

// Pins the whole structure of the standard edition. hideByOptions is not called, so the totals
// include items that the options would hide, and adding or removing an entry in buildMainMenu
// means changing the matching total here.
TEST(MainMenu, HoldsEveryItemOnceInItsMenus) {
  FrameMenu menu;
  buildMainMenu(menu, false);
  EXPECT_EQ(count(menu, MenuKind::Item), 132);
  EXPECT_EQ(count(menu, MenuKind::Menu, true), 10);
  // Menus at every depth less the 10 top-level ones leave the nested ones: 13 in all, minus 10,
  // gives 3.
  EXPECT_EQ(count(menu, MenuKind::Menu) - 10, 3);  // sub-menus
  EXPECT_EQ(count(menu, MenuKind::ToolButton), 9);
  std::vector<std::string> names;
  for (const MenuItem& m : menu.items()) names.push_back(m.name);
  std::sort(names.begin(), names.end());
  // Sorting puts equal names side by side, so adjacent_find reaches the end only if no name is
  // repeated. Lookups by name rely on this.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "names are unique";

  // Where items sit and how they run.
  const MenuItem* sub = menu.find("Driver Pay Exceptions");
  ASSERT_NE(sub, nullptr);
  // Parents are held as ids, so each step up goes through byId. This item lies two levels down:
  // Rates Menu, then Driver Costs, then the item.
  EXPECT_EQ(menu.byId(sub->parent)->text, "Driver Costs");
  EXPECT_EQ(menu.byId(menu.byId(sub->parent)->parent)->text, "Rates Menu");
  // Two reports with nearly the same name run differently: the one aged by month stays on the
  // frame's thread, the other gets a new thread.
  EXPECT_EQ(menu.find("Aged Debtors Report (aged by Month)")->runOn, ui::RunOn::FrameThread);
  EXPECT_EQ(menu.find("Aged Debtors Report")->runOn, ui::RunOn::NewThread);
  EXPECT_EQ(menu.find("Change Your Password")->runOn, ui::RunOn::FrameThread);
  EXPECT_EQ(menu.find("Close Down Users Logged In")->procedure, "CloseApp");
  EXPECT_EQ(menu.find("Stop Users From Logging In")->procedure, "SystemHaltScreen");
  EXPECT_EQ(menu.find("Cu&t")->message, "Remove item to Windows Clipboard");
  EXPECT_EQ(menu.find("&Window")->message, "Create and Arrange windows");
  const MenuItem* carriers = menu.find("Jobs Paid to Carriers");
  // hasArgument and argument are separate fields, so both are checked: one says that the procedure
  // is given an argument, the other holds its text.
  EXPECT_TRUE(carriers->hasArgument);
  EXPECT_EQ(carriers->argument, "0");
  EXPECT_EQ(menu.find("BROWSEINVDRIVER_STD")->argument, "    ");
  const MenuItem* complaints = menu.find("Client Complaints");
  EXPECT_EQ(complaints->kind, MenuKind::ToolButton);
  EXPECT_TRUE(complaints->hasArgument);
  EXPECT_EQ(complaints->argument, "");
}

TEST(MainMenu, OptionsAndEditionHideItems) {
  struct Case {
    const char* what;
    // The cases fill this in the order site edition, MDT, MYOB, warehouse. {false, true, false,
    // false} is therefore the standard edition with only MDT switched on.
    MenuOptions options;
    const char* text;
    // Compared as a whole vector, so order and repeats count. An empty list means that nothing
    // with that text may be shown.
    std::vector<std::string> shown;  // procedures of the shown items with that text
  } cases[] = {
      {"site: one job list", {true, false, false, false}, "Job/Invoice File", {"BROWSEINVMAIN_ZENTA"}},
      {"site: one unallocated list",
       {true, false, false, false},
       "Unallocated Jobs",
       {"BROWSEINVUNALLOCATED_ZENTA", "BROWSEINVUNALLOCATED_ZENTA"}},  // menu item and button
      {"site: jobs by driver", {true, false, false, false}, "Jobs by Driver", {"BROWSEINVDRIVER_ZENTA"}},
      {"site: driver enquiry",
       {true, false, false, false},
       "Driver Jobs Enquiry",
       {"BROWSEDRIVERJOBS_ZENTA"}},
      {"site: no statements", {true, false, false, false}, "Client Statements", {}},
      {"site: no invoices", {true, false, false, false}, "Client Invoice/Statement", {}},
      {"site: no COD report", {true, false, false, false}, "COD Jobs Report", {}},
      {"site: no cash jobs", {true, false, false, false}, "Cash Jobs Report", {}},
      {"site: no containers", {true, false, false, false}, "Container List", {}},
      {"site: pack IDs", {true, false, false, false}, "Pack ID search", {"BROWSEINV_PACKID"}},
      {"standard: job list", {false, false, false, false}, "Job/Invoice File", {"BROWSEINVMAIN_STD"}},
      {"standard: jobs by driver", {false, false, false, false}, "Jobs by Driver", {"BROWSEINVDRIVER_STD"}},
      {"standard: quote button", {false, false, false, false}, "Button:JOBQUOTE", {"JOBQUOTE"}},
      {"site: no quote button", {true, false, false, false}, "Button:JOBQUOTE", {}},
      {"standard: no run sheets", {false, false, false, false}, "Print Driver Run Sheets", {}},
      {"standard: no pack IDs", {false, false, false, false}, "Pack ID search", {}},
      {"standard: no QDEX files", {false, false, false, false}, "QDEX xml files with errors", {}},
      {"standard: no service types", {false, false, false, false}, "Job Service Types", {}},
      {"standard: no customs", {false, false, false, false}, "Customs Formalities", {}},
      {"standard: no reasons", {false, false, false, false}, "Reason Codes", {}},
      {"standard: no agents", {false, false, false, false}, "Agent File", {}},
      {"standard: no truck sizes", {false, false, false, false}, "Truck Sizes", {}},
      {"standard: no QDEX address", {false, false, false, false}, "QDEX Email Address", {}},
      {"standard: no activity report", {false, false, false, false}, "Accounts Activity report", {}},
      {"standard: no activity report 2", {false, false, false, false}, "Accounts Activity report 2", {}},
      {"standard: no job summaries", {false, false, false, false}, "Client Invoice Job Summary Sheets", {}},
      {"no MDT", {false, false, false, false}, "MDT Job Status Monitor", {}},
      {"no MDT messages", {false, false, false, false}, "Messages For Drivers To Pick up", {}},
      {"MDT", {false, true, false, false}, "Messages For Drivers To Pick up", {"BROWSEDRIVFYIMSG"}},
      {"no MYOB", {false, false, false, false}, "Create Invoice entries for MYOB", {}},
      {"MYOB", {false, false, true, false}, "Create Invoice entries for MYOB", {"MYOB_INV_DUMP"}},
      {"no warehouse: master files keep carriers",
       {false, false, false, false},
       "Carriers",
       {"BROWSECARRIER"}},
      {"no warehouse menu", {false, false, false, false}, "Warehouses", {}},
      {"warehouse", {false, false, false, true}, "Carriers", {"BROWSECARRIER", "BROWSECARRIER"}},
  };
  for (const Case& c : cases) {
    FrameMenu menu = menuFor(c.options);
    std::vector<std::string> shown;
    // find also matches by displayed text, so the result is taken as a name match only when the
    // name is exactly c.text, as with "Button:JOBQUOTE". This branch yields one procedure at most.
    // A case expecting two, such as "Carriers" with the warehouse on, has to go through
    // shownProcedures.
    if (const MenuItem* byName = menu.find(c.text); byName && byName->name == c.text) {
      if (menu.shown(*byName)) shown.push_back(byName->procedure);
    } else {
      shown = shownProcedures(menu, c.text);
    }
    EXPECT_EQ(shown, c.shown) << c.what;
  }
  // The toolbar's edition-dependent buttons follow the edition too.
  EXPECT_EQ(menuFor({true, false, false, false}).find("Button:Job File")->procedure, "BROWSEINVMAIN_ZENTA");
  EXPECT_EQ(menuFor({false, false, false, false}).find("Button:Display Jobs allocated to Drivers")->procedure,
            "BROWSEDRIVERJOBS_STD");
}

// Each case writes the globals and reads them back through menuOptionsFromGlobals. "ZENTA2" shows
// that a longer name with the right start does not count, "zenta" that case matters, and "Yes"
// that only "Y" switches the warehouse on. The last case shows that MDT and warehouse do not
// depend on the edition.
TEST(MainMenu, OnlyTheExactSiteEditionNameCountsAndOptionsComeFromTheGlobals) {
  struct Case {
    const char* version;
    const char* mdt;
    const char* warehouse;
    MenuOptions expected;
  } cases[] = {
      {"ZENTA", "Y", "Y", {true, true, false, true}},
      {"ZENTA2", "N", "", {false, false, false, false}},
      {"zenta", "", "Yes", {false, false, false, false}},  // the options are loaded upper-cased and cut
      {"", "Y", "Y", {false, true, false, true}},
  };
  for (const Case& c : cases) {
    GLO.SYSTEM_VERSION = c.version;
    GLO.MDT_SYSTEM = c.mdt;
    GLO.WH_INTERFACE = c.warehouse;
    // Set on every pass so that a value left by earlier code cannot enter the options.
    GLO.MYOB_INV_DUMP = "";
    MenuOptions o = menuOptionsFromGlobals();
    EXPECT_EQ(o.siteEdition, c.expected.siteEdition) << c.version;
    EXPECT_EQ(o.mdt, c.expected.mdt) << c.version;
    EXPECT_EQ(o.warehouse, c.expected.warehouse) << c.version;
  }
}

TEST(MainMenu, ItemsWithoutTheirProcedureAreDisabledAndTheMenuReachesTheSnapshot) {
  // Must come before disableMissingProcedures, which looks at what is registered when it is
  // called.
  ui::registerPlainProcedure("BROWSECUSTFILE", [] {});
  ui::Window w("Frame");
  buildMainMenu(w.menu, false);
  std::vector<std::string> missing = disableMissingProcedures(w.menu);
  // Leaves the registry without this entry for later tests. The client items are still expected to
  // be usable below, so the disabled state is settled during the call above and not looked up
  // again.
  ui::unregisterProcedure("BROWSECUSTFILE");

  // Two items run BROWSECARRIER, one of them in the warehouse menu, and both are present because
  // no options were applied. The list of missing procedures still names it once.
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "BROWSECARRIER"), 1);  // listed once
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "BROWSECUSTFILE"), 0);
  struct Case {
    const char* item;
    bool usable;
  } cases[] = {
      {"Client File", true},
      {"Button:Client Master File", true},
      {"Driver File", false},
      {"Close Down Users Logged In", false},
      {"Change Your Password", true},
      {"Login User Maintenance", true},
      {"E&xit", true},
      {"User Manual", true},
      {"Button:Exit", true},
      {"Cu&t", true},
      {"Client Complaints", false},
      {"Aged Debtors Report (aged by Month)", false},
  };
  for (const Case& c : cases) {
    const MenuItem* item = w.menu.find(c.item);
    // Stops the test with the item's name before a null pointer could be dereferenced on the next
    // line.
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(w.menu.usable(*item), c.usable) << c.item;
  }

  // Taken after the disabling, so the copied items carry their final state. The equal sizes
  // checked next show that disabled items are kept in the snapshot and not dropped.
  ui::WindowSnapshot s = ui::snapshot(w, "Main");
  ASSERT_EQ(s.menu.size(), w.menu.items().size());
  auto clientFile =
      std::find_if(s.menu.begin(), s.menu.end(), [](const MenuItem& m) { return m.text == "Client File"; });
  ASSERT_NE(clientFile, s.menu.end());
  EXPECT_EQ(clientFile->procedure, "BROWSECUSTFILE");
  EXPECT_FALSE(clientFile->disabled);
}

// Uses a small menu of its own, Top holding Sub and a second Go, with the first Go inside Sub, to
// check inherited state apart from the real menu's contents.
TEST(FrameMenu, HiddenOrDisabledMenusCarryDownAndCommandsNameTheirItem) {
  FrameMenu menu;
  // References to earlier entries are kept while more are added, so FrameMenu must not move its
  // stored items when it grows.
  auto& top = menu.addMenu("&Top");
  auto& sub = menu.addMenu("Sub", top.id);
  auto& item = menu.addItem(sub.id, "&Go", "GO");
  auto& twin = menu.addItem(top.id, "Go", "GO");
  // Both items run GO, so the second one's name gets the suffix #2 to stay unique.
  EXPECT_EQ(twin.name, "GO#2");
  EXPECT_EQ(menu.find("go"), &item);  // by text, any case, the first shown
  // Only the sub-menu's flag changes, yet the item inside it stops being shown. The search for
  // "Go" then passes over it and returns the twin, which sits directly under Top.
  sub.hidden = true;
  EXPECT_FALSE(menu.shown(item));
  EXPECT_EQ(menu.find("Go"), &twin);
  sub.hidden = false;
  // Disabling reaches the item through two levels, Top and then Sub. It stays shown while no
  // longer usable, so the two states are independent.
  top.disabled = true;
  EXPECT_TRUE(menu.shown(item));
  EXPECT_FALSE(menu.usable(item));

  // A command event must lead back to the very item it was made from. The checks after it spoil
  // one field at a time, first the code and then the text, and the event is rebuilt in between so
  // that each failure has a single cause.
  EXPECT_EQ(ui::commandItem(menu, ui::menuCommand(item)), &item);
  ui::Event other = ui::menuCommand(item);
  other.code = 1;
  EXPECT_EQ(ui::commandItem(menu, other), nullptr);
  other = ui::menuCommand(item);
  other.text = "x1";
  EXPECT_EQ(ui::commandItem(menu, other), nullptr);
}
