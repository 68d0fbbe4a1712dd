#pragma once
// `Main` of the utilities program: the administrator's frame. Its opening reads the
// halt flag of "VOK.INI" (a 'Y' shows the halt message and the frame does not open),
// connects to the database and logs an operator in through the login kit, since its
// tools edit settings that hold passwords and ask for rights. Each Utilities item
// starts its tool on a thread of its own; closing the frame closes every tool.
#include <string>
#include <vector>

#include "platform/ui/child_threads.h"
#include "platform/ui/window_manager.h"

namespace vok::utilities {

inline constexpr const char* kProductTitle = "VokSQL Courier and Freight 1.0";
inline constexpr const char* kCaption = "VokSQL Courier and Freight 1.0 - Utilities";
inline constexpr const char* kHaltMessage =
    "The system is temporarily unavailable. Please see your system administrator.";
inline constexpr const char* kExitItem = "Exit";
// The name the login kit shows and records for this program.
inline constexpr const char* kAppName = "VOKUTIL";

// The menu of the frame: File, Edit, Utilities (six tools) and Window.
void buildUtilityMenu(ui::FrameMenu& menu);

class UtilityFrame : public ui::WindowManager {
 public:
  UtilityFrame();
  ~UtilityFrame() override;

 protected:
  int init() override;
  int open() override;
  int kill() override;
  int takeWindowEvent(const ui::Event& e) override;

 private:
  bool logIn();
  void choose(ui::MenuItem& item);

  ui::Window window_;
  ui::ChildThreads children_;
  bool loggedIn_ = false;
};

// Runs the frame until it closes.
void runUtilityFrame();

}  // namespace vok::utilities
