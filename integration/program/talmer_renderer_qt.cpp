/*
 * Hands the program to the Qt frame runner with an 800 by 600 frame and returns the runner's
 * result unchanged.
 */
#include "integration/program/talmer_renderer.h"
#include "integration/talmer/talmer_windows.h"
#include "platform/qt/frame_program.h"

namespace vok::integration {

int runTalmerWithRenderer(int argc, char** argv,
                          const std::function<int(const ui::SourceFactory&)>& program) {
  return qt::runFrameProgram(argc, argv, {.caption = kTalmerCaption, .width = 800, .height = 600}, program);
}

}  // namespace vok::integration
