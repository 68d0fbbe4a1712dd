/*
 * Edits which operators hold which rights of one procedure. rightsEditorWindow() loads a model
 * from the kit, and RightsEditor shows its rows in a list and its right names as check boxes.
 * Selecting a row copies that row's mask into the boxes, and accepting a box writes its bit back
 * to the model and updates the row's summary. Nothing reaches the kit until OK, when the whole
 * model is saved; cancelling drops the edited model.
 */
#include "desktop/windows/rights_editor_window.h"

#include <array>

#include "desktop/windows/simple_list.h"
#include "platform/security/right_names.h"
#include "platform/security/rights_editor.h"
#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

namespace vok::desktop {

using namespace vok::ui;
using security::KitStatus;
using security::kMaxRights;

namespace {

class RightsEditor : public WindowManager {
 public:
  RightsEditor(Window& w, security::LoginHandle handle, security::RightsEditorModel& model)
      : WindowManager("ds_SetAccess", w),
        handle_(handle),
        model_(model),
        list_(w.list("List", {{"Login", 60}, {"Name", 100}, {"Rights", 120}})) {
    // There is one box for every possible bit, so a box's index is always its bit number. Bits
    // without a name get a hidden box, not a gap in the array.
    for (int bit = 0; bit < kMaxRights; ++bit) {
      const std::string& name = model_.rightNames[static_cast<std::size_t>(bit)];
      Control& c = w.check("Right" + std::to_string(bit), name, Binding::local(ticks_[bit]));
      c.hidden = name.empty();
      checks_[bit] = &c;
    }
    Control& ok = w.button("OK", "&OK");
    Control& cancel = w.button("Cancel", "&Cancel");
    setOkControl(&ok);
    setCancelControl(&cancel);
    w.alerts.insert(Key::Esc);
  }

 protected:
  int open() override {
    showRows();
    // Needs the selection that showRows() has just made, so the order of these two calls matters.
    showTicks();
    return WindowManager::open();
  }

  int takeNewSelection(Control& c, const Event& e) override {
    // The base class handles the event first, and the boxes are then refreshed from whatever row
    // is selected afterwards.
    int level = WindowManager::takeNewSelection(c, e);
    if (c.id == list_.id) showTicks();
    return level;
  }

  int takeAccepted(Control& c) override {
    for (int bit = 0; bit < kMaxRights; ++bit) {
      if (checks_[bit] != &c) continue;
      // The completion pass accepts controls again without a new tick by the user. Writing back
      // then could damage an administrator's row: its boxes all show "Y" whatever its mask holds,
      // so the mask would be filled with every bit.
      if (acceptingAll()) return Level::Benign;
      int row = selectedRow(window(), list_);
      if (row < 0) return Level::Benign;
      auto& r = model_.rows[static_cast<std::size_t>(row)];
      // Bit 2 gives flag 4. With a mask of 5, unticking that box leaves 1, and ticking it again
      // gives 5. The mask is 32 bits wide, so kMaxRights must not exceed 32.
      std::uint32_t flag = 1u << bit;
      r.mask = ticks_[bit] == "Y" ? (r.mask | flag) : (r.mask & ~flag);
      // Column 2 is the Rights column. Changing just this cell keeps the other rows and the
      // selection as they are.
      setCell(window(), list_, row, 2, summary(r));
      return Level::Benign;
    }
    return WindowManager::takeAccepted(c);
  }

  int takeCompleted() override {
    KitStatus s = security::saveRightsEditor(handle_, model_);
    // A refused save keeps the window open with the edited masks still in the model, so OK can be
    // tried again.
    if (s != KitStatus::Ok) {
      message(security::statusText(s), "Rights", Icon::Exclamation);
      return Level::Notify;
    }
    return WindowManager::takeCompleted();
  }

 private:
  // Lists the named rights that are set, in bit order. A set bit without a name is left out of the
  // text but stays in the mask. For names "Add", "", "Delete" and a mask of 7 the result is "Add,
  // Delete".
  std::string summary(const security::RightsEditorRow& r) const {
    if (r.admin) return "(administrator: every right)";
    std::string out;
    for (int bit = 0; bit < kMaxRights; ++bit) {
      const std::string& name = model_.rightNames[static_cast<std::size_t>(bit)];
      if (name.empty() || !(r.mask & (1u << bit))) continue;
      if (!out.empty()) out += ", ";
      out += name;
    }
    return out;
  }

  void showRows() {
    std::vector<Cells> rows;
    for (const auto& r : model_.rows) rows.push_back({r.login, r.name, summary(r)});
    fillList(window(), list_, rows);
  }

  // The selected operator's rights into the tick boxes; an administrator's cannot change.
  void showTicks() {
    int row = selectedRow(window(), list_);
    for (int bit = 0; bit < kMaxRights; ++bit) {
      // With no row selected every box is cleared and disabled. For an administrator every box is
      // ticked and disabled, while the stored mask is left unchanged.
      bool on = false, locked = row < 0;
      if (row >= 0) {
        const auto& r = model_.rows[static_cast<std::size_t>(row)];
        on = r.admin || (r.mask & (1u << bit));
        locked = r.admin;
      }
      ticks_[bit] = on ? "Y" : "";
      window().disable(*checks_[bit], locked,
                       row < 0 ? "Choose a login first." : "An administrator has every right.");
      window().display(*checks_[bit]);
    }
  }

  security::LoginHandle handle_;
  // Refers to the model owned by rightsEditorWindow(), which must outlive this object.
  security::RightsEditorModel& model_;
  Control& list_;
  // The check boxes are bound to these strings, so the array has to stay in place while the window
  // exists.
  std::array<std::string, kMaxRights> ticks_;
  std::array<Control*, kMaxRights> checks_{};
};

}  // namespace

void rightsEditorWindow(security::LoginHandle handle, std::string_view procedure,
                        std::string_view rightNames) {
  security::RightsEditorModel model;
  // Loaded before any window is built: a refusal shows just the message and no editor appears.
  KitStatus s = security::loadRightsEditor(handle, procedure, rightNames, model);
  if (s != KitStatus::Ok) {
    message(security::statusText(s), "Rights", Icon::Exclamation);
    return;
  }
  Window w("Rights: " + model.procedure, {0, 0, 320, 240});
  RightsEditor editor(w, handle, model);
  editor.run();
}

}  // namespace vok::desktop
