#include <QApplication>
#include <utility>

#include "desktop/program/renderer.h"
#include "desktop/program/tour_windows.h"
#include "platform/qt/frame_program.h"
#include "platform/qt/grab_tour.h"
#include "platform/qt/qt_renderer.h"
#include "platform/qt/report/report_preview.h"
#include "platform/report/pdf_output.h"

namespace vok::desktop {

bool rendererBuiltIn() { return true; }

int runWithRenderer(int argc, char** argv, const DesktopRun& desktop, const RendererOptions& options) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  qt::QtRenderer renderer;
  renderer.frame().setWindowTitle(QStringLiteral("VokSQL"));
  renderer.showMaximised();
  // Reports show their pages in the print preview and open the PDFs they write.
  qt::installReportPreview(&renderer.frame());
  report::PdfOutput::openWithDesktopPrograms();
  if (!options.grabFolder.empty()) {
    qt::TourOptions tour{options.grabFolder, options.grabLogin, options.grabPassword, {}, {}};
    addDesktopTourStops(tour);
    qt::startGrabTour(renderer, std::move(tour));
  }
  // The desktop runs on a thread of its own; when its frame has closed and everything
  // has stopped, the GUI ends too.
  return qt::runOnProgramThread(app, renderer, desktop);
}

}  // namespace vok::desktop
