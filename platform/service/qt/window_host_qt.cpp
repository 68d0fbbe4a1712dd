// The renderer for a background program run by hand: the window runtime's Qt renderer
// on the calling thread, the program on its own. The frame starts hidden behind its
// tray icon when there is a tray (as a server should), shown otherwise; its close box
// only hides it, so the program goes on working; "Exit" in the tray menu, "Close
// Server" or SIGTERM end it.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <atomic>
#include <string>
#include <thread>

#include "platform/qt/qt_renderer.h"
#include "platform/service/service_program.h"
#include "platform/service/service_switches.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/service/window_host.h"

namespace vok::service {

namespace {

// Turns the frame's close box into "hide"; the program keeps running.
class HideOnClose final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && !StopSignal::requested()) {
      event->ignore();
      static_cast<QWidget*>(watched)->hide();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

std::string programName() {
  const std::string path = programPath();
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The tray icon's picture: the program's own file when it has one beside it, else the
// desktop's standard computer icon.
QIcon trayIconOf(const ServiceIdentity& id, const QStyle& style) {
  if (!id.trayIcon.empty()) {
    const QString file = QString::fromStdString(programFolder() + "/" + id.trayIcon);
    if (QFileInfo::exists(file)) return QIcon(file);
  }
  return style.standardIcon(QStyle::SP_ComputerIcon);
}

}  // namespace

int runShowingWindows(int argc, const char* const* argv, const std::function<int()>& program) {
  return runShowingWindows(ServiceIdentity{}, argc, argv, program);
}

int runShowingWindows(const ServiceIdentity& id, int argc, const char* const* argv,
                      const std::function<int()>& program) {
  if (!statusWindowWanted(parseServiceSwitches(argc, argv))) return program();
  int qtArgc = argc;
  QApplication app(qtArgc, const_cast<char**>(argv));
  app.setQuitOnLastWindowClosed(false);
  qt::QtRenderer renderer;
  // Windows the program opens without a source of their own (its status window) show here.
  renderer.install();
  QMainWindow& frame = renderer.frame();
  frame.setWindowTitle(QString::fromStdString(programName()));
  // Room for the server's window, within the screen.
  QSize size(1000, 760);
  if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize());
  frame.resize(size);
  HideOnClose hideOnClose;
  frame.installEventFilter(&hideOnClose);

  QSystemTrayIcon tray(trayIconOf(id, *frame.style()));
  QMenu trayMenu;
  QObject::connect(trayMenu.addAction(QStringLiteral("Show")), &QAction::triggered, &frame, [&frame] {
    frame.show();
    frame.raise();
  });
  QObject::connect(trayMenu.addAction(QStringLiteral("Hide")), &QAction::triggered, &frame, &QWidget::hide);
  trayMenu.addSeparator();
  QObject::connect(trayMenu.addAction(QStringLiteral("Exit")), &QAction::triggered, &frame,
                   [] { StopSignal::request(); });
  tray.setContextMenu(&trayMenu);
  tray.setToolTip(id.trayText.empty() ? frame.windowTitle() : QString::fromStdString(id.trayText));
  QObject::connect(&tray, &QSystemTrayIcon::activated, &frame, [&frame](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) {
      frame.show();
      frame.raise();
    }
  });
  if (QSystemTrayIcon::isSystemTrayAvailable())
    tray.show();
  else
    frame.show();  // without a tray the window is the only way to see the server

  std::atomic<int> code{0};
  std::thread worker([&] {
    code = program();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  StopSignal::request();  // the GUI ended first (the session closing): the program follows
  worker.join();
  renderer.endAll();
  renderer.uninstall();
  return code;
}

}  // namespace vok::service
