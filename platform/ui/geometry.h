#pragma once
// Places and sizes of windows and controls, in dialog units.

namespace vok::ui {

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // 0 = the renderer's choice
};

}  // namespace vok::ui
