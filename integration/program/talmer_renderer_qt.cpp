#include <QApplication>
#include <QScreen>
#include <atomic>
#include <thread>

#include "integration/program/talmer_renderer.h"
#include "integration/transfer/talmer_windows.h"
#include "platform/qt/qt_renderer.h"

namespace vok::integration {

int runTalmerWithRenderer(int argc, char** argv,
                          const std::function<int(const ui::SourceFactory&)>& program) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  qt::QtRenderer renderer;
  renderer.frame().setWindowTitle(QString::fromUtf8(kTalmerCaption));
  QSize size(800, 600);
  if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize());
  renderer.frame().resize(size);
  renderer.frame().show();
  // The program runs on a thread of its own; when its frame has closed, the GUI ends.
  std::atomic<int> code{0};
  std::thread running([&] {
    code = program([&renderer] { return renderer.makeSource(); });
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  running.join();
  return code;
}

}  // namespace vok::integration
