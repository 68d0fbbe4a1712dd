#pragma once
// The Qt renderer: a main window with an MDI area in which every procedure window is a
// child, built from the snapshots its procedure thread publishes. It lives on the GUI
// thread; procedure threads reach it only through queued calls, and it answers them
// only through their sources (events, message and file answers).
//
// The first window with a menu (the application frame) is the main window itself: its
// title is the main window's, its menus and toolbar the main window's menu bar and
// toolbar (see FrameMenus), and the status bar shows its texts. Its window-system items
// (Tile, Cascade, Cut, Copy, Paste) act here as well.
//
// Windows opened by one procedure thread stack up: the newest is the one that takes
// events, the ones below it are shown disabled until it closes. A window its procedure
// brings to the front is made the active child, above the others. Message windows are
// modal message boxes; file questions are file dialogs. Closing the main window asks the
// application frame's window to close, as its Exit does; without one it ends every
// procedure window as cancelled.
#include <QMainWindow>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qt/frame_menus.h"
#include "platform/qt/renderer_source.h"
#include "platform/qt/window_view.h"

class QMessageBox;
class QFileDialog;
class QMdiSubWindow;
class QLabel;

namespace vok::qt {

class QtRenderer final : public QObject {
 public:
  QtRenderer();
  ~QtRenderer() override;

  // Threads started without a source show their windows here (until uninstall()).
  void install();
  void uninstall();
  // A source for one procedure thread (for start() or setEventSource()).
  std::shared_ptr<ui::EventSource> makeSource();

  QMainWindow& frame() { return *frame_; }
  QMdiArea& area() { return *area_; }
  // The frame's menus and toolbar (empty until a frame window opens).
  FrameMenus& menus() { return *menus_; }
  // The application frame's window, while one is open.
  WindowView* frameWindow() const;

  // The open windows, oldest first; one by title (null when none is open).
  std::vector<WindowView*> windows() const;
  WindowView* window(std::string_view title) const;
  // The message box or file dialog waiting for an answer, if any.
  QMessageBox* messageBox() const;
  QFileDialog* fileDialog() const;

  // The Window menu's Tile: the children side by side, none below its least size (the
  // area scrolls to those that do not fit).
  void tile();
  // Shows the main window maximised (and taking the screen's available area).
  void showMaximised();
  // Ends one open window as cancelled (the tour closes what it opened this way).
  void endWindow(const WindowView* view);

  // Ends every open window as cancelled, answers every question with its default, and
  // ends windows that open from now on as well.
  void endAll();
  // The main window's close: asks the application frame's window to close, as its Exit
  // does; false when no frame window takes input (the caller then ends every window).
  bool askFrameToClose();
  bool ending() const { return ending_; }

 private:
  struct Link;
  struct Open {
    std::shared_ptr<RendererSource> source;
    QMdiSubWindow* child = nullptr;  // null for the application frame
    WindowView* view = nullptr;
    std::uint64_t order = 0;
    QSize frameExtra;  // the child's frame around the view
  };
  using Key = std::pair<const RendererSource*, std::uintptr_t>;

  void apply(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate update);
  void opened(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate& update);
  void openFrame(const std::shared_ptr<RendererSource>& source, ui::ViewUpdate& update);
  void showFrame(const ui::WindowSnapshot& snapshot);
  // The room a new child window's contents may take in the area (empty: unknown yet).
  QSize childRoom() const;
  // The window system's own items of the frame: arranging the windows, the clipboard.
  void standardAction(const ui::MenuItem& item);
  // Where a child of `size` at `at` shows whole in the area (from its top left corner).
  QPoint onScreen(QPoint at, QSize size) const;
  // The open children for the "Window" menu, oldest first.
  std::vector<FrameMenus::OpenWindow> openWindows();
  void closed(const Key& key);
  void ask(const std::shared_ptr<RendererSource>& source, const ui::ViewUpdate& update);
  void askFile(const std::shared_ptr<RendererSource>& source, const ui::ViewUpdate& update);
  // Only the newest window of `source`'s thread takes input; with `toFront` it comes in
  // front. Answers that window's child (null when it is the frame, or none is open).
  QMdiSubWindow* enableNewest(const RendererSource* source, bool toFront = true);
  // The child just under `child` on the screen (null when none is shown).
  QMdiSubWindow* childUnder(const QMdiSubWindow* child) const;
  // Makes `child` the active window without telling its procedure (the runtime knows).
  void activate(QMdiSubWindow* child);
  // The operator made `child` the active window: its procedure's window gains the focus.
  void activated(QMdiSubWindow* child);

  std::shared_ptr<Link> link_;
  std::unique_ptr<QMainWindow> frame_;
  QMdiArea* area_ = nullptr;
  std::unique_ptr<FrameMenus> menus_;
  QLabel* frameStatus_ = nullptr;
  std::map<Key, Open> open_;
  std::uint64_t nextOrder_ = 1;
  std::vector<QPointer<QWidget>> questions_;
  bool ending_ = false;
  QMdiSubWindow* active_ = nullptr;  // the last active child
  bool activating_ = false;          // the renderer itself is changing the active child
};

}  // namespace vok::qt
