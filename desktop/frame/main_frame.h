#pragma once
// `Main`: the desktop's application frame. Its opening decides whether the program runs
// at all (system halt, login, database schema), hides the menu items the options or
// the edition exclude, opens the refresh notifier and the remote close-down server and
// sets the operator's identity; each menu item and toolbar button then starts its
// procedure, on a thread of its own unless the item says otherwise. When the frame
// closes, the program ends.
#include <string>
#include <vector>

#include "desktop/windows/refresh_relay.h"
#include "desktop/windows/remote_close_down.h"
#include "platform/ui/child_threads.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

inline constexpr const char* kDesignedCaption = "VokSQL Courier and Freight 1.0";
inline constexpr const char* kHaltMessage =
    "The system is temporarily unavailable. Please see your system administrator.";
inline constexpr const char* kWarningText =
    "For maintenance reasons this program needs to be closed down. Please immediately save what you are "
    "doing "
    "and exit the program.";
inline constexpr const char* kCloseDownText = "This application is being closed down by an administrator.";

class MainFrame : public ui::WindowManager {
 public:
  MainFrame();
  ~MainFrame() override;

  // The procedures of enabled-looking items that the program does not have yet.
  const std::vector<std::string>& missingProcedures() const { return missing_; }

 protected:
  int init() override;
  int open() override;
  int kill() override;
  int takeWindowEvent(const ui::Event& e) override;
  int takeCloseEvent() override;

 private:
  bool finishOpening();       // login to schema check; false closes the frame
  bool firstAdministrator();  // false when nobody can log in
  void choose(ui::MenuItem& item);
  void runKitItem(const std::string& operation);
  void openManual();
  void startCloseDownServer();

  ui::Window window_;
  RefreshRelay refresh_;
  RemoteCloseDown closeDown_;
  ui::ChildThreads children_;
  std::vector<std::string> missing_;
  bool serverStarted_ = false;
};

}  // namespace vok::desktop

// Runs the frame until it closes.
void Main();
