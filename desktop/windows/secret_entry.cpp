/*
 * Declares a password control without a bound variable and keeps the accepted text in the entry
 * itself, under the completion-pass rule.
 */
#include "desktop/windows/secret_entry.h"

namespace vok::desktop {

SecretEntry::SecretEntry(ui::Window& window, std::string name)
    : control_(window.entry(std::move(name), ui::Binding())) {
  control_.password = true;
}

bool SecretEntry::take(ui::Control& c, bool completionPass) {
  if (c.id != control_.id) return false;
  if (!completionPass || !c.value.empty()) value_ = c.value;
  return true;
}

}  // namespace vok::desktop
