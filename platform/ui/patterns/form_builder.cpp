#include "platform/ui/patterns/form_builder.h"

namespace vok::ui {

Control& declareOkCancel(Window& w, WindowManager& form, const OkCancel& how) {
  Control& ok = w.button("OK", how.ok);
  ok.isDefault = how.okIsDefault;
  Control& cancel = w.button("Cancel", how.cancel);
  if (how.tips) {
    ok.tip = "Accept data and close the window";
    cancel.tip = "Cancel operation";
  }
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  if (how.escCancels) w.alerts.insert(Key::Esc);
  return ok;
}

}  // namespace vok::ui
