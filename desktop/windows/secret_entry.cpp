#include "desktop/windows/secret_entry.h"

namespace vok::desktop {

SecretEntry::SecretEntry(ui::Window& window, std::string name)
    : control_(window.entry(std::move(name), ui::Binding())) {}

bool SecretEntry::take(ui::Control& c, bool completionPass) {
  if (c.id != control_.id) return false;
  if (!completionPass) value_ = c.value;
  c.value.clear();
  return true;
}

}  // namespace vok::desktop
