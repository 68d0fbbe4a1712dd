/*
 * Reads a job's saved partner values once, before the window is built, and shows them as one text
 * until the window closes.
 */
#include "jobs/subrecords/partner_document_view.h"

#include "dictionary/tables/inv_misc.h"
#include "jobs/subrecords/partner_values.h"
#include "platform/base/fixed_text.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_manager.h"

void ViewQDEX(std::uint32_t jobNo) {
  using namespace vok::ui;
  // One longer than `kPartnerTextMost` (3999), so the cut text fits. It is declared before the
  // window because the text control is bound to it.
  vok::ZText<4000> QDEX_VALUES;
  RELATE_INV_MISC.open();
  if (auto rows = vok::jobs::readPartnerRows(jobNo))
    QDEX_VALUES = vok::jobs::partnerValuesText(*rows);
  else
    message("No original saved values found for this job.", "Information", vok::Icon::Information);

  Window w("QDEX original saved values", {0, 0, 320, 260});
  Control& text = w.text("QDEX_VALUES", Binding::local(QDEX_VALUES));
  text.readOnly = true;
  text.font.face = "Courier";  // the saved values in a fixed-pitch face
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  WindowManager window("ViewQDEX", w);
  window.setOkControl(&ok);
  window.run();
  RELATE_INV_MISC.close();
}
