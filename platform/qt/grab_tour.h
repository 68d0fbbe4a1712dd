#pragma once
// The screenshot tour ("--grab FOLDER"): the whole program for people to look at in one
// run. It logs in (the operator and password handed to it), saves the login window
// (001-login.png), the frame (002-frame.png) and each menu of the bar opened, then
// chooses every item of the frame's menus and every button of its toolbar in turn:
// each window one opens is saved with the whole main window (NNN-menu-item.png) and
// closed again as cancelled, each question it asks is saved and answered No or Cancel.
// The program's own extra windows follow, then the tour closes the program. "tour.txt"
// in the folder says which picture shows which item, and which items opened nothing.
#include <functional>
#include <string>
#include <vector>

namespace vok::qt {

class QtRenderer;

struct TourOptions {
  std::string folder;
  std::string login;
  std::string password;
  // Items not chosen, by their text without '&' (ending the program, locking the screen,
  // starting another program).
  std::vector<std::string> skip;
  // Windows shown after the menus, each on a procedure thread of its own (or opened by a
  // menu item again), pictured under its name ("job-form").
  struct Extra {
    std::string name;
    std::function<void()> show;
    // A button of the window it opens that the tour presses once the window is drawn
    // ("Pause", a paused report's "Go"); the report preview that follows is pictured
    // instead of the window, then closed unconfirmed. Empty: the window is pictured.
    std::string press;
    // Instead of `show`: the menu item that opens the window, by its path in the tour's
    // index ("Reports > Aged Debtors Report").
    std::string item;
  };
  std::vector<Extra> extras;
};

void startGrabTour(QtRenderer& renderer, TourOptions options);

}  // namespace vok::qt
