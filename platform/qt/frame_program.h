#pragma once
// The GUI half of a program that shows one frame window: the program runs on a thread of
// its own with event sources made by the Qt renderer, the GUI on the calling thread, and
// the GUI ends when the program returns.
#include <functional>
#include <string>

#include "platform/ui/procedure_thread.h"

class QApplication;

namespace vok::qt {

class QtRenderer;

struct FrameLook {
  std::string caption;
  // The frame's first size, kept within the screen; 0 fills the screen's free area.
  int width = 0;
  int height = 0;
};

// Runs the program on a thread of its own with the renderer's event sources while the GUI
// runs on the calling thread; the GUI ends when the program returns. Gives its exit code.
int runOnProgramThread(QApplication& app, QtRenderer& renderer,
                       const std::function<int(const ui::SourceFactory&)>& program);

int runFrameProgram(int argc, char** argv, const FrameLook& look,
                    const std::function<int(const ui::SourceFactory&)>& program);

}  // namespace vok::qt
