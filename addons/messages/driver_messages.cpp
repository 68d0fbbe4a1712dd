/*
 * Lists DRIVFYIMSG rows through a filter made from a driver code and two dates, and edits one row
 * in a form. The list opens with the filter for no criteria; the "GetRecords" button then builds a
 * new one from the members the three entry fields are bound to, and loads the rows again. The list
 * calls UpdateDRIVFYIMSG as its form, which works on the shared DRIVFYIMSG record buffer.
 */
#include "addons/messages/driver_messages.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivfyimsg.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace vok::addons {

MessageFilter driverMessageFilter(int driver, Date from, Date to) {
  using R = dict::DRIVFYIMSG_Record;
  // Each given criterion narrows the filter further. Driver 7 with both dates empty gives only
  // DRIVER_CODE = 7, so messages the driver has already seen are listed as well.
  MessageFilter f;
  if (driver != 0) f = f && table::eq(&R::DRIVER_CODE, driver);
  if (!from.empty()) f = f && table::ge(&R::MSG_DATE, from);
  if (!to.empty()) f = f && table::le(&R::MSG_DATE, to);
  // The unread condition stands in only when nothing was chosen; it is not added to the other
  // criteria. Because of it the filter is never empty and the list never asks for the whole table.
  if (f.empty()) f = table::isNull(&R::DATE_SEEN);
  return f;
}

}  // namespace vok::addons

namespace {

class MessageList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  // Set by BROWSEDRIVFYIMSG before run(); getRecords() uses it without a null check.
  SqlList* rows = nullptr;
  std::int16_t driver = 0;
  Date from, to;

  void getRecords() {
    const auto f = addons::driverMessageFilter(driver, from, to);
    // The filter has to be in place before load(), which would otherwise fetch by the previous
    // one.
    rows->setWhere(f);
    rows->load();
  }

 protected:
  int takeAccepted(Control& c) override {
    if (c.name == "GetRecords") {
      // When an entry is refused the list keeps its present filter and rows.
      if (!takeEntries()) return Level::Notify;
      getRecords();
      window().display();
      return Level::Benign;
    }
    return ListWindow::takeAccepted(c);
  }
};

class MessageForm : public RecordForm {
 public:
  using RecordForm::RecordForm;

 protected:
  // These are starting values only: date, time and author are ordinary entry fields on the form
  // and can be overwritten. DATE_SEEN is not set here, and it is a null DATE_SEEN that puts a
  // message among the unread ones.
  void primeFields() override {
    DRIVFYIMSG.MSG_DATE = Date::today();
    DRIVFYIMSG.MSG_TIME = Time::now();
    DRIVFYIMSG.CREATED_BY = GLO.LOGIN_ID.clip();
  }
};

}  // namespace

void UpdateDRIVFYIMSG() {
  Window w("Form DRIVFYIMSG", {0, 0, 420, 260});
  using R = vok::dict::DRIVFYIMSG_Record;
  FormFields f(w, ACCESS_DRIVFYIMSG, DRIVFYIMSG);
  Control& driver = f.entry(&R::DRIVER_CODE, "@n_5b", "Driver Code");
  f.entry(&R::MSG_DATE, "@d6", "Msg Date");
  f.entry(&R::MSG_TIME, "@t1", "Msg Time");
  f.entry(&R::CREATED_BY, "@s12", "Created By");
  f.entry(&R::DATE_SEEN, "@d6b", "Date seen by Driver");
  f.entry(&R::TIME_SEEN, "@t1b", "Time seen by Driver");
  f.entry(&R::MSG_TEXT, "@s250", "Message");
  f.shown(&R::REC_ID, "@n_10");
  MessageForm form("UpdateDRIVFYIMSG", w, RELATE_DRIVFYIMSG, FormStyle::B, "|DRIVFYIMSG|DRIVFYIMSG|");
  f.okCancel(form, {.tips = true});
  form.addLookUp(driver, svc::driverLookUp());
  form.setFirstField(&driver);
  form.run();
}

void BROWSEDRIVFYIMSG() {
  Window w("Messages for Drivers that are requested by the driver from their MDT/PDA", {0, 0, 600, 300});
  // The three criteria are created with an empty Binding, because the MessageList that holds their
  // values can only be built after the list control and its rows.
  Control& driver =
      ui::CriteriaFields(w).entry({"DriverPrompt", "Driver code", "SEL_DRIVER_CODE", Binding(), "@n_5b"});
  Control& from = ui::CriteriaFields(w).entry({"FromPrompt", "From Date", "SEL_FR_DATE", Binding(), "@d6b"});
  Control& to = ui::CriteriaFields(w).entry({"ToPrompt", "To Date", "SEL_TO_DATE", Binding(), "@d6b"});
  declareSelectionBar(w, {.clear = ClearButton::None});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons =
      declareListButtons(w, {.add = "&Add", .edit = "&Edit", .remove = "Delete", .close = "Close"});
  SqlList rows(w, list, ACCESS_DRIVFYIMSG, "DFYI");
  rows.addColumn(
      "Driver",
      rows.addSelectField(&dict::DRIVFYIMSG_Record::DRIVER_CODE, dict::DRIVFYIMSG_Record::DRIVER_KEY),
      "@n_5");
  rows.addColumn("Created",
                 rows.addSelectField(&dict::DRIVFYIMSG_Record::MSG_DATE, dict::DRIVFYIMSG_Record::DATE_KEY),
                 "@d6b");
  rows.addColumn("", rows.addSelectField(&dict::DRIVFYIMSG_Record::MSG_TIME), "@t1b");
  rows.addColumn("Created by", rows.addSelectField(&dict::DRIVFYIMSG_Record::CREATED_BY), "@s12");
  rows.addColumn("Seen by Driver", rows.addSelectField(&dict::DRIVFYIMSG_Record::DATE_SEEN), "@d6b");
  rows.addColumn("", rows.addSelectField(&dict::DRIVFYIMSG_Record::TIME_SEEN), "@t1b");
  rows.addColumn("MESSAGE TEXT", rows.addSelectField(&dict::DRIVFYIMSG_Record::MSG_TEXT), "@s250");
  rows.addColumn("ID",
                 rows.addSelectField(&dict::DRIVFYIMSG_Record::REC_ID, dict::DRIVFYIMSG_Record::PRIMARY_KEY),
                 "@n_10");
  rows.setLocator(locator, &clear);
  // Before the first "Get Records": the messages no driver has read yet.
  const auto unread = addons::driverMessageFilter(0, {}, {});
  rows.setWhere(unread);
  MessageList browse("BrowseDRIVFYIMSG", w, RELATE_DRIVFYIMSG, rows, list);
  // The fields now get their real targets, the members that getRecords() reads. This must come
  // before run(), or typed criteria would not reach the filter.
  driver.binding = Binding::local(browse.driver);
  from.binding = Binding::local(browse.from);
  to.binding = Binding::local(browse.to);
  browse.rows = &rows;
  browse.setButtons(buttons);
  browse.setForm(&UpdateDRIVFYIMSG);
  browse.setDependencies("|DRIVFYIMSG|");
  browse.run();
}
