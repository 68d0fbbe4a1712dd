#include <QApplication>
#include <QDir>
#include <QScreen>

#include "desktop/program/grab_tour.h"
#include "desktop/program/renderer.h"
#include "platform/qt/frame_program.h"
#include "platform/qt/qt_renderer.h"
#include "platform/qt/report_preview.h"
#include "platform/report/pdf_output.h"

namespace vok::desktop {

bool rendererBuiltIn() { return true; }

int runWithRenderer(int argc, char** argv, const DesktopRun& desktop, const RendererOptions& options) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  qt::QtRenderer renderer;
  renderer.frame().setWindowTitle(QStringLiteral("VokSQL"));
  // The main window takes the screen (a window manager may not be there to maximise it).
  if (QScreen* screen = QGuiApplication::primaryScreen()) renderer.frame().resize(screen->availableSize());
  renderer.frame().show();
  // Reports show their pages in the print preview and open the PDFs they write.
  qt::installReportPreview(&renderer.frame());
  report::PdfOutput::openWithDesktopPrograms();
  if (!options.grabFolder.empty()) {
    QDir().mkpath(QString::fromStdString(options.grabFolder));
    startGrabTour(renderer, options);
  }
  // The desktop runs on a thread of its own; when its frame has closed and everything
  // has stopped, the GUI ends too.
  return qt::runOnProgramThread(app, renderer, desktop);
}

}  // namespace vok::desktop
