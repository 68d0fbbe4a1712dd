#include <QApplication>
#include <QScreen>
#include <atomic>
#include <thread>

#include "platform/qt/qt_renderer.h"
#include "platform/report/pdf_output.h"
#include "utilities/frame/utility_frame.h"
#include "utilities/program/renderer.h"

namespace vok::utilities {

int runWithRenderer(int argc, char** argv, const ProgramRun& program) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  qt::QtRenderer renderer;
  renderer.frame().setWindowTitle(QString::fromUtf8(kCaption));
  if (QScreen* screen = QGuiApplication::primaryScreen()) renderer.frame().resize(screen->availableSize());
  renderer.frame().show();
  // A re-created invoice opens in the desktop's program for PDF files.
  report::PdfOutput::openWithDesktopPrograms();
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

}  // namespace vok::utilities
