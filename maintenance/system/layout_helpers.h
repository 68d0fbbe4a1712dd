#pragma once
// Declaring the entries of the system windows: a field's entry after its prompt, and the
// controls that a tab or a group holds.
#include <string>

#include "platform/table/file_access.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/window.h"

namespace vok::maint {

// The entry of `field` of the table behind `access`, named "PFX:FIELD", after its
// prompt when it has one.
inline ui::Control& fieldEntry(ui::Window& w, table::FileAccess& access, const std::string& field,
                               const std::string& picture, const std::string& prompt = {}) {
  const std::string name = std::string(access.meta().prefix) + ":" + field;
  if (!prompt.empty()) w.prompt(name + ":Prompt", prompt);
  return w.entry(name, ui::Binding::field(access, field), picture);
}

using ui::holding;

}  // namespace vok::maint
