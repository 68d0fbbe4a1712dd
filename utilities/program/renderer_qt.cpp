#include "platform/qt/frame_program.h"
#include "platform/report/pdf_output.h"
#include "utilities/frame/utility_frame.h"
#include "utilities/program/renderer.h"

namespace vok::utilities {

int runWithRenderer(int argc, char** argv, const ProgramRun& program) {
  // A re-created invoice opens in the desktop's program for PDF files.
  report::PdfOutput::openWithDesktopPrograms();
  return qt::runFrameProgram(argc, argv, {.caption = kCaption}, program);
}

}  // namespace vok::utilities
