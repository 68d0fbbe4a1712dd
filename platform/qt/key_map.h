#pragma once
// Qt key presses as the runtime's keys.
#include <QKeyEvent>

#include "platform/ui/keys.h"

namespace vok::qt {

// The runtime's key for a press, or Key::None for keys it has no name for.
ui::Key runtimeKey(const QKeyEvent& event);

}  // namespace vok::qt
