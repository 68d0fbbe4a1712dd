/*
 * Runs a program on a second thread while the calling thread keeps the Qt event loop, and returns
 * the program's exit code once both have ended.
 */
#include "platform/qt/frame_program.h"

#include <QApplication>
#include <QScreen>
#include <atomic>
#include <thread>

#include "platform/qt/qt_renderer.h"

namespace vok::qt {

int runOnProgramThread(QApplication& app, QtRenderer& renderer,
                       const std::function<int(const ui::SourceFactory&)>& program) {
  std::atomic<int> code{0};
  std::thread running([&] {
    code = program([&renderer] { return renderer.makeSource(); });
    // Queued, so quit runs on the GUI thread inside the event loop, even if the program returns
    // before exec has started.
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  running.join();
  return code;
}

int runFrameProgram(int argc, char** argv, const FrameLook& look,
                    const std::function<int(const ui::SourceFactory&)>& program) {
  QApplication app(argc, argv);
  // Only the program's return ends the loop; otherwise closing the last window would leave join
  // blocking the GUI thread.
  app.setQuitOnLastWindowClosed(false);
  QtRenderer renderer;
  renderer.frame().setWindowTitle(QString::fromStdString(look.caption));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (look.width > 0 && look.height > 0) {
    QSize size(look.width, look.height);
    if (screen) size = size.boundedTo(screen->availableSize());
    renderer.frame().resize(size);
  } else if (screen) {
    renderer.frame().resize(screen->availableSize());
  }
  renderer.frame().show();
  return runOnProgramThread(app, renderer, program);
}

}  // namespace vok::qt
