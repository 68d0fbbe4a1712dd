#pragma once
// Password entries. The control is a password entry: a renderer echoes nothing of what is
// typed and keeps it while the entry is left and entered again, and no window snapshot
// (so no renderer's copy and no log) ever carries its value; the procedure keeps what was
// typed when the entry is accepted.
#include <string>

#include "platform/ui/window.h"

namespace vok::desktop {

class SecretEntry {
 public:
  // Declares the entry (unbound) on `window`.
  SecretEntry(ui::Window& window, std::string name);

  ui::Control& control() { return control_; }
  const std::string& value() const { return value_; }
  void clear() { value_.clear(); }

  // Takes the text typed into `c` when it is this entry; true when it was. The
  // completion pass accepts every entry again: an empty control then keeps the value
  // taken before.
  bool take(ui::Control& c, bool completionPass);

 private:
  ui::Control& control_;
  std::string value_;
};

}  // namespace vok::desktop

#include <memory>
#include <vector>

#include "platform/ui/window_manager.h"

namespace vok::desktop {

// A window with password entries: their texts go straight into the entries' values.
class SecretWindow : public ui::WindowManager {
 public:
  using ui::WindowManager::WindowManager;
  SecretEntry& secret(std::string name) {
    secrets_.push_back(std::make_unique<SecretEntry>(window(), std::move(name)));
    return *secrets_.back();
  }

 protected:
  int takeAccepted(ui::Control& c) override {
    for (auto& s : secrets_)
      if (s->take(c, acceptingAll())) return Level::Benign;
    return ui::WindowManager::takeAccepted(c);
  }

 private:
  std::vector<std::unique_ptr<SecretEntry>> secrets_;
};

}  // namespace vok::desktop
