// BrowseEMAIL_TEMPLATES and UpdateEMAIL_TEMPLATES: the predefined e-mail messages, a
// unique title and a body, and the form of one message.
#include "dictionary/tables/email_templates.h"

#include <string>

#include "maintenance/notify/notify_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The title says what happens to which template; titles are kept in capitals. Viewed,
// only the title is closed to typing: the body can still be scrolled and copied.
class TemplateForm : public RecordForm {
 public:
  // Title and body are held by reference, so the window that owns them must outlive the form.
  TemplateForm(Window& w, Control& title, Control& body)
      : RecordForm("UpdateEMAIL_TEMPLATES", w, RELATE_EMAIL_TEMPLATES, FormStyle::A,
                   "|EMAIL_TEMPLATES|EMAIL_TEMPLATES|"),
        title_(title),
        body_(body) {}

 protected:
  // Builds the message for an insert or a change here and leaves the other requests to the base
  // class. For a change the title comes from the record buffer, so a template stored as WELCOME
  // gives "Record Will Be Changed  (WELCOME)".
  std::string actionMessage() const override {
    switch (request()) {
      case request::Insert:
        return "Record Will Be Added  (New)";
      case request::Change:
        return "Record Will Be Changed  (" + EMAIL_TEMPLATES.TITLE.clip() + ")";
      default:
        return RecordForm::actionMessage();
    }
  }

  int init() override {
    int level = RecordForm::init();
    // This has to follow the base class's init, so that nothing set there closes the body again;
    // when init did not succeed, the body is left as it is.
    if (level == Level::Benign && request() == request::View) body_.readOnly = false;
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.id == title_.id && request() != request::View) {
      std::string typed = upper(c.value);
      // The control is retyped only when capitals change something: "Welcome" becomes "WELCOME",
      // while "WELCOME" goes straight on. A refused retype ends the pass before the base class
      // sees the value.
      if (typed != c.value && !retype(c, typed)) return Level::Notify;
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Control& title_;
  Control& body_;
};

}  // namespace

void UpdateEMAIL_TEMPLATES() {
  Window w("Form EMAIL_TEMPLATES", {0, 0, 360, 200});
  using R = dict::EMAIL_TEMPLATES_Record;
  // The fields are bound to the global record buffer, the same one actionMessage() reads the title
  // from.
  FormFields f(w, ACCESS_EMAIL_TEMPLATES, EMAIL_TEMPLATES);
  Control& title = f.entry(&R::TITLE, "@s50", "Title:");
  Control& body = f.text(&R::BODY, "Body:");
  TemplateForm form(w, title, body);
  f.okCancel(form, {.tips = true});
  form.setFirstField(&title);
  form.run();
}

void BrowseEMAIL_TEMPLATES() {
  Window w("Predefined Email Messages", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete"});
  buttons.close->tip = "Accept operation";
  // The list and the form share the EMAIL_TEMPLATES table, and the form gets its row through that
  // table's buffer.
  SqlList rows(w, list, ACCESS_EMAIL_TEMPLATES, "EMA");
  rows.addColumn(
      "Title",
      rows.addSelectField(&dict::EMAIL_TEMPLATES_Record::TITLE, dict::EMAIL_TEMPLATES_Record::TITLE_KEY),
      "@s50", 200);
  // Only the title column is given a key; the body is selected without one and shown through a 255
  // character picture.
  rows.addColumn("Body", rows.addSelectField(&dict::EMAIL_TEMPLATES_Record::BODY), "@s255", 400);
  ListWindow browse("BrowseEMAIL_TEMPLATES", w, RELATE_EMAIL_TEMPLATES, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateEMAIL_TEMPLATES);
  browse.run();
}
