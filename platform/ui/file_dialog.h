#pragma once
// The file dialog of the calling thread's event source (the renderer shows one; the
// scripted source answers from its script).
#include <optional>
#include <string>

#include "platform/ui/event_source.h"

namespace vok::ui {

std::optional<std::string> askFile(const FileDialogRequest& request);

}  // namespace vok::ui
