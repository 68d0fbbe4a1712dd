/*
 * Declares a form's OK and Cancel buttons and either returns the pair for a manager created later
 * or hands it over at once.
 */
#include "platform/ui/patterns/form_builder.h"

namespace vok::ui {

FormButtons declareFormButtons(Window& w, const OkCancel& how) { return declareFormButtons(w, how, {}); }

FormButtons declareFormButtons(Window& w, const OkCancel& how, const std::function<void()>& between) {
  Control& ok = w.button(how.okName, how.ok);
  ok.isDefault = how.okIsDefault;
  // Runs between the two declarations because controls take their window order from the order they
  // are declared in.
  if (between) between();
  Control& cancel = w.button(how.cancelName, how.cancel);
  if (how.tips) {
    ok.tip = "Accept data and close the window";
    cancel.tip = "Cancel operation";
  }
  if (how.escCancels) w.alerts.insert(Key::Esc);
  return {ok, cancel};
}

Control& declareLoneOk(Window& w, std::string text) { return w.button("OK", std::move(text)); }

Control& declareOkCancel(Window& w, WindowManager& form, const OkCancel& how) {
  const FormButtons buttons = declareFormButtons(w, how);
  buttons.handTo(form);
  return buttons.ok;
}

}  // namespace vok::ui
