// BrowseNOTIFY and UpdateNOTIFY: the milestone notification rules (what is sent, to
// whom and in which data format when a client's job reaches an event) and the form of
// one rule.
#include <algorithm>
#include <string>
#include <vector>

#include "dictionary/reads/notify_options.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/notify.h"
#include "dictionary/tables/service.h"
#include "maintenance/notify/notify_lookups.h"
#include "maintenance/notify/notify_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

constexpr const char* kRefresh = "|NOTIFY|NOTIFY|";

// The values of one option type, in ascending order, each cut to `width` characters;
// equal values stay as often as they are stored. A list that cannot be read is empty.
std::vector<std::string> optionValues(const char* type, std::size_t width) {
  std::vector<std::string> values;
  using R = dict::NOTIFY_OPTIONS_Record;
  table::Rows<R> rows;
  rows.where(table::eq(&R::OPTION_TYPE, std::string_view(type)));
  // The second clip removes a blank the cut may leave at the end: "PICKED UP LATE" cut to 10 is
  // "PICKED UP " and is kept as "PICKED UP".
  for (R row; rows.next(row);) values.push_back(clip(row.OPTION_VALUE.clip().substr(0, width)));
  // A read that fails halfway also drops the rows already collected, so a drop list is never
  // filled with part of its values.
  if (rows.failed()) return {};
  // Sorting follows the cut, so the order is that of the shortened values.
  std::stable_sort(values.begin(), values.end());
  return values;
}

// The address type as the drop list shows it ("Email") and as the rule stores it ("EM").
Binding addressTypeBinding() {
  // The two functions are each other's inverse for "EM" and "Email"; "FTP", "SMS" and any other
  // value pass unchanged both ways. A new type whose shown text differs from its stored code needs
  // a case in both.
  return Binding(
      Binding::Kind::Text,
      [] {
        std::string stored = NOTIFY.ADDRESS_TYPE.clip();
        return stored == "EM" ? std::string("Email") : stored;
      },
      [](const std::string& shown) {
        NOTIFY.ADDRESS_TYPE = std::string_view(shown == "Email" ? std::string("EM") : shown);
        return true;
      });
}

// Form of one rule. Accepting a client or service code first puts it in capitals, then checks it
// against its table, and only then lets the base class take it; the client's name is kept in a
// string the window displays.
class RuleForm : public RecordForm {
 public:
  RuleForm(Window& w, Control& client, Control& service, Control& login, Control& addressType,
           Control& imageButton, std::string& clientName)
      : RecordForm("UpdateNOTIFY", w, RELATE_NOTIFY, FormStyle::A, kRefresh),
        client_(client),
        service_(service),
        login_(login),
        addressType_(addressType),
        imageButton_(imageButton),
        clientName_(clientName) {}

 protected:
  int open() override {
    // The client's name shows beside a stored code; the record buffer of the form's
    // table is not touched by the look-up.
    const std::string code = NOTIFY.CLIENT_CODE.clip();
    // CUSTFILE.NAME may be read only after isClient() has returned true, since only then does the
    // buffer hold that client's row. A blank or unknown code shows an empty name.
    clientName_ = maint::notify::isClient(code) ? CUSTFILE.NAME.clip() : std::string();
    if (request() == request::View) {
      window().disable(addressType_, "The rule is only viewed.");
      window().disable(imageButton_, "The rule is only viewed.");
    }
    int level = RecordForm::open();
    // Redraws after the base class has opened the form, so that the name found above appears.
    window().display();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (request() != request::View) {
      // The login is only put in capitals; it has no table to be checked against, so the code
      // check below leaves it out.
      if (c.id == client_.id || c.id == service_.id || c.id == login_.id) {
        std::string typed = upper(c.value);
        // Retyping is skipped when the text is already in capitals. If it is refused, the code is
        // not looked up.
        if (typed != c.value && !retype(c, typed)) return Level::Notify;
      }
      if (c.id == client_.id || c.id == service_.id) {
        if (!checkCode(c)) {
          select(c);
          return Level::Notify;  // also stops the pass that accepts every field on OK
        }
      } else if (c.id == imageButton_.id) {
        chooseImage();
        // The button carries no field value, so its press is finished here and does not reach the
        // base class.
        return Level::Benign;
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  // The client is required, so a blank code leads to the selection as well; a blank
  // service means every service of the client.
  bool checkCode(Control& c) {
    // One method serves both codes; every control other than the client's is treated as the
    // service, so call it for these two only.
    const bool client = c.id == client_.id;
    // The code comes from the record buffer and not from the control, so the buffer must already
    // hold the accepted text.
    std::string code = client ? NOTIFY.CLIENT_CODE.clip() : NOTIFY.SERVICE.clip();
    if (!client && code.empty()) return true;
    // The look-up may replace the local copy with the code of the row picked in the selection
    // window. If the selection is cancelled, the record buffer keeps what it had.
    const bool chosen = client ? maint::notify::chooseClient(code) : maint::notify::chooseService(code);
    if (chosen) {
      if (client) {
        NOTIFY.CLIENT_CODE = std::string_view(code);
        // Taken from the CUSTFILE buffer directly after the look-up, before another read can move
        // that buffer to a different client.
        clientName_ = CUSTFILE.NAME.clip();
      } else {
        NOTIFY.SERVICE = std::string_view(code);
      }
    }
    window().display();
    return chosen;
  }

  void chooseImage() {
    // Takes over what is on the screen before the dialog opens, because the window is redrawn from
    // the record afterwards.
    window().updateAll();
    auto path = askFile({.title = "Image File", .folder = {}, .filter = "Images|*.jpg;*.gif", .save = false});
    NOTIFY.IMAGE_ON_DOC = std::string_view(path ? *path : std::string());
    window().display();
  }

  Control& client_;
  Control& service_;
  Control& login_;
  Control& addressType_;
  Control& imageButton_;
  // Refers to the string in UpdateNOTIFY() that the window's name display is bound to, so a new
  // value shows at the next display().
  std::string& clientName_;
};

// The search box keeps its text in capitals.
class RuleList : public ListWindow {
 public:
  RuleList(Window& w, SqlList& rows, Control& list, Control& search)
      : ListWindow("BrowseNOTIFY", w, RELATE_NOTIFY, rows, list), search_(search) {}

 protected:
  // Only the accepted event of the search box is altered; every other event goes to the base class
  // untouched.
  int takeEvent(const Event& e) override {
    if (e.kind != EventKind::Accepted || e.control != search_.id) return ListWindow::takeEvent(e);
    // The incoming event is const, so a copy carries the capitals on to the base class.
    Event typed = e;
    typed.hasValue = true;
    // An event without a value of its own falls back on the text in the control. Typing "abc" thus
    // searches for "ABC" either way, and the box is set to the same text.
    typed.value = upper(e.hasValue ? e.value : search_.value);
    search_.value = typed.value;
    return ListWindow::takeEvent(typed);
  }

 private:
  Control& search_;
};

}  // namespace

void UpdateNOTIFY() {
  // The choices are read anew each time the form opens.
  std::vector<std::string> actions = optionValues("ACTION", 10);
  // These widths match the pictures of the list's columns: 10 for action and format, 20 for file
  // naming.
  std::vector<std::string> formats = optionValues("FORMAT", 10);
  std::vector<std::string> namings = optionValues("FILE_NAMING", 20);
  // Both look-up tables stay open for as long as the form runs.
  RELATE_CUSTFILE.open();
  RELATE_SERVICE.open();
  {
    // Declared before the window, and therefore destroyed after it, because the window and the
    // form both refer to this string. The surrounding block ends them all before the tables are
    // closed.
    std::string clientName;
    Window w("Form NOTIFY", {0, 0, 420, 260});
    using R = dict::NOTIFY_Record;
    FormFields f(w, ACCESS_NOTIFY, NOTIFY);
    Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
    w.displayString("CST:NAME", Binding::local(clientName), "@s40");
    Control& service = f.entry(&R::SERVICE, "@s10", "Service Code");
    // Each vector serves one drop list only, so it is moved and is not to be used after this.
    f.dropList(&R::ACTION, std::move(actions), "For Action");
    f.dropList(&R::FORMAT, std::move(formats), "Data Format");
    f.entry(&R::PARAMS, "@s120", "Parameters").tip = "Leave blank if unsure.";
    f.dropList(&R::FILE_NAMING, std::move(namings), "File Naming Format");
    f.entry(&R::ADDRESS, "@s60", "Send To Address");
    // Declared through CriteriaFields and not f.dropList() because it needs its own binding, which
    // translates between the shown and the stored type.
    Control& addressType = ui::CriteriaFields(w).entry(
        ui::Criterion::dropList("JNOT:ADDRESS_TYPE:Prompt", "Address Type", "JNOT:ADDRESS_TYPE",
                                addressTypeBinding(), {"Email", "FTP", "SMS"}));
    f.entry(&R::EMAIL_SUBJECT, "@s120", "Email Subject Line");
    Control& ftp = w.group("FtpGroup", "Required When \"Address Type\" is FTP");
    // A pointer, since the entry is created inside the block below while the form needs it after
    // that block.
    Control* login = nullptr;
    {
      // Controls declared while this object lives belong to the FTP group; the end of the block
      // closes the group again, so the image controls stand outside it.
      Holding inFtp(w, ftp);
      login = &f.entry(&R::LOGIN, "@s20", "User Login");
      f.entry(&R::PASSWORD, "@s20", "Password");
      f.entry(&R::FOLDER, "@s60", "Drop Folder");
    }
    Control& image = w.button("ImageLookup", "...");
    f.entry(&R::IMAGE_ON_DOC, "@s120", "Image File");
    f.shown(&R::ID, "@n_10b", "ID");
    RuleForm form(w, client, service, *login, addressType, image, clientName);
    f.okCancel(form, {.tips = true});
    form.setFirstField(&client);
    form.run();
  }
  // Closed in the reverse order of opening, one close for each open above.
  RELATE_SERVICE.close();
  RELATE_CUSTFILE.close();
}

void BrowseNOTIFY() {
  Window w("Notification records", {0, 0, 560, 260});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_NOTIFY, "JNOT");
  // Selected first but shown last: the returned field number is kept for the ID column added at
  // the end.
  const int id = rows.addSelectField(&dict::NOTIFY_Record::ID, dict::NOTIFY_Record::REC_ID_KEY);
  rows.addColumn("Client",
                 rows.addSelectField(&dict::NOTIFY_Record::CLIENT_CODE, dict::NOTIFY_Record::CLIENT_KEY),
                 "@s10", 40);
  rows.addColumn("Action", rows.addSelectField(&dict::NOTIFY_Record::ACTION), "@s10", 40);
  rows.addColumn("Service", rows.addSelectField(&dict::NOTIFY_Record::SERVICE), "@s10", 40);
  rows.addColumn("Format", rows.addSelectField(&dict::NOTIFY_Record::FORMAT), "@s10", 40);
  rows.addColumn("File Naming", rows.addSelectField(&dict::NOTIFY_Record::FILE_NAMING), "@s20", 80);
  // Shows the stored code, so an e-mail rule reads "EM" here and "Email" in the form; three
  // characters hold "EM", "FTP" and "SMS".
  rows.addColumn("Type", rows.addSelectField(&dict::NOTIFY_Record::ADDRESS_TYPE), "@s3", 24, 'C');
  rows.addColumn("Send To Address", rows.addSelectField(&dict::NOTIFY_Record::ADDRESS), "@s60", 120);
  rows.addColumn("Parameters", rows.addSelectField(&dict::NOTIFY_Record::PARAMS), "@s120", 120);
  rows.addColumn("Email Subject Line", rows.addSelectField(&dict::NOTIFY_Record::EMAIL_SUBJECT), "@s120",
                 120);
  rows.addColumn("Login", rows.addSelectField(&dict::NOTIFY_Record::LOGIN), "@s20", 80);
  rows.addColumn("Password", rows.addSelectField(&dict::NOTIFY_Record::PASSWORD), "@s20", 80);
  rows.addColumn("Folder", rows.addSelectField(&dict::NOTIFY_Record::FOLDER), "@s60", 120);
  rows.addColumn("Image File", rows.addSelectField(&dict::NOTIFY_Record::IMAGE_ON_DOC), "@s120", 120);
  rows.addColumn("ID", id, "@n_10", 40);
  // Thirteen columns stand before ID, so counted from 0 it is number 13. Adding or removing a
  // column before it means changing this number too.
  rows.setSort(13);  // the list starts in rule-number order
  rows.setLocator(locator, &clear);
  // RuleList replaces the plain ListWindow here so that text typed in the locator is put in
  // capitals.
  RuleList browse(w, rows, list, locator);
  browse.setButtons(buttons);
  browse.setForm(&UpdateNOTIFY);
  browse.run();
}
