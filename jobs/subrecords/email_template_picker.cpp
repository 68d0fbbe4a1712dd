/*
 * Runs a pick list of stored message templates and copies the chosen body into the shared message
 * text. The choice travels through the `EMAIL_TEMPLATES` buffer, which is read after the window
 * reports completion.
 */
#include "jobs/subrecords/email_template_picker.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/email_templates.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

namespace dict = vok::dict;

void SelectEMAIL_TEMPLATES() {
  using namespace vok::ui;
  Window w("Select Predefined Email Message", {0, 0, 360, 200});
  Control& list = w.list("List");
  Control& select = w.button("Select", "&Select");
  Control& cancel = w.button("Cancel", "&Cancel");
  cancel.tip = "Cancel Operation";
  SqlList rows(w, list, ACCESS_EMAIL_TEMPLATES, "EMA");
  rows.addColumn(
      "Title",
      rows.addSelectField(&dict::EMAIL_TEMPLATES_Record::TITLE, dict::EMAIL_TEMPLATES_Record::TITLE_KEY),
      "@s50", 120);
  // This picture shows at most 255 characters of the body; the text copied below comes from the
  // record buffer, not from this column.
  rows.addColumn("Body", rows.addSelectField(&dict::EMAIL_TEMPLATES_Record::BODY), "@s255", 200);
  SelectWindow window("SelectEMAIL_TEMPLATES", w, RELATE_EMAIL_TEMPLATES, rows, list, select, cancel);
  GLOBALREQUEST = request::Select;  // the picker always offers "&Select"
  if (window.run() == response::Completed) GLO.EMAILMESSAGETEXT = EMAIL_TEMPLATES.BODY.clip();
}
