// BrowseCUSTFILE_COMP, UpdateCUSTFILE_COMP and AddToComplaint: the complaints of one
// client or of all, the complaint form whose saved texts only grow under stamp lines,
// and the small window in which an addition is typed.
#include <array>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile_comp.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_comp.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "maintenance/places/place_lookups.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

// Lists the complaints of one client or of all, opens a form on one of them and appends stamped
// additions to its two long texts. The list hands its current client code to the form as it opens;
// the form works on the shared CUSTFILE_COMP buffer, and its Add buttons call a notes window that
// returns a string, empty when cancelled. Additions and changes of the finalised flag share the
// stamp line built here: 48 fixed characters (5 + 1 + 3 + 39) around the date, time and clipped
// login. Controls and bindings must be in place before run().
std::string complaintStamp(Date day, Time time, std::string_view login) {
  return "=====" + formatDate(day, "@d6") + " " + formatTime(time, "@t1") + " - " + clip(login) +
         std::string(39, '=');
}

}  // namespace vok::maint

namespace {

constexpr const char* kComplaintRefresh = "|CUSTFILE_COMP|CUSTFILE_COMP|";
constexpr const char* kCrLf = "\r\n";

// The clock is read at each call, so two additions made in one session carry their own times.
std::string stampNow() { return maint::complaintStamp(Date::today(), Time::now(), GLO.LOGIN_ID.view()); }

// The condition of the list: the client's complaints (or every client's), the open
// ones unless finalised ones are asked for. The code goes in as a bound value.
void getRecords(SqlList& rows, const std::string& client, const std::string& includeFinalised) {
  using CCOMP = dict::CUSTFILE_COMP_Record;
  // Starts without a condition and narrows step by step. Client "ABC" with a blank flag gives
  // CLIENT_CODE = ABC and FINALISED <> Y; client "ABC" with "Y" gives the code alone; a blank
  // client with "Y" leaves the condition empty, which lists everything.
  table::Where<CCOMP> where;
  if (!clip(client).empty()) where = table::eq(&CCOMP::CLIENT_CODE, clip(client));
  if (clip(includeFinalised) != "Y") where = where && table::ne(&CCOMP::FINALISED, "Y");
  rows.setWhere(where);
  rows.load();
}

// Accepting either criterion rebuilds the condition from both strings, so changing the client
// keeps the finalised choice in force and the other way round. The rows and controls are held by
// reference and must outlive the list.
class ComplaintList : public ListWindow {
 public:
  ComplaintList(Window& w, SqlList& rows, Control& list, Control& client, Control& finalised)
      : ListWindow("BrowseCUSTFILE_COMP", w, RELATE_CUSTFILE_COMP, rows, list),
        sql_(rows),
        client_(client),
        finalised_(finalised) {}

  // Bound to the client control after construction. Blank means every client. It is also read each
  // time the form is opened, so it decides which client a new complaint starts with.
  std::string selectedClient;    // SELECTED_CLIENT
  // "Y" lets finalised complaints in; any other value, blank included, keeps them out.
  std::string includeFinalised;  // INCLUDE_FINALISED

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == client_.id) {
      // The typed code has to reach selectedClient before the look-up and the condition read it.
      window().update(c);
      const bool kept = places::lookUpClient(selectedClient);
      // A code the look-up does not keep puts the operator back on the field, yet the rows are
      // still reloaded, so the list matches whatever selectedClient now holds.
      if (!kept) select(c);
      getRecords(sql_, selectedClient, includeFinalised);
      window().display();
      return Level::Notify;
    }
    if (c.id == finalised_.id) {
      window().update(c);
      getRecords(sql_, selectedClient, includeFinalised);
      window().display();
      return Level::Notify;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  SqlList& sql_;
  Control& client_;
  Control& finalised_;
};

// Works in three modes. A new complaint has its texts typed directly, an existing one has them
// locked and extended through the Add buttons, and a viewed one has those buttons disabled. The
// finalised flag is compared with its value at opening to decide whether a save adds a stamp.
class ComplaintForm : public RecordForm {
 public:
  ComplaintForm(Window& w, std::string client)
      : RecordForm("UpdateCUSTFILE_COMP", w, RELATE_CUSTFILE_COMP, FormStyle::A, kComplaintRefresh),
        client_(std::move(client)) {}

  // These pointers are filled in by UpdateCUSTFILE_COMP and must be set before run(), because
  // init() and takeAccepted() dereference them.
  Control* code = nullptr;
  std::array<Control*, 4> texts{};   // subject, person lodging, description, action taken
  std::array<Control*, 3> stamps{};  // date, time, created by
  Control* addComplaint = nullptr;
  Control* addAction = nullptr;
  Control* finalised = nullptr;

 protected:
  int init() override {
    const int level = RecordForm::init();
    if (level != Level::Benign) return level;
    // Taken after the base class has initialised successfully; takeCompleted() measures a change
    // of the flag against it.
    savedFinalised_ = CUSTFILE_COMP.FINALISED.clip();
    switch (request()) {
      case request::Insert:
        // With a client already in the record the cursor passes over the code; with none, the
        // operator has to be able to reach it.
        if (!CUSTFILE_COMP.CLIENT_CODE.clip().empty()) code->skip = true;
        window().hide(*addComplaint);
        window().hide(*addAction);
        window().hide(*finalised);
        break;
      case request::Change:
        code->readOnly = code->skip = true;
        // Locking all four means the saved wording cannot be edited here; the description and the
        // action taken still grow, because addText() writes to the record and not through the
        // control.
        for (Control* t : texts) t->readOnly = t->skip = true;
        break;
      default:  // a view: everything read-only already
        window().disable(*addComplaint, "The complaint is only viewed.");
        window().disable(*addAction, "The complaint is only viewed.");
        break;
    }
    return level;
  }

  void primeFields() override {
    // Blank when the list shows every client; init() then leaves the code field in the tab order.
    CUSTFILE_COMP.CLIENT_CODE = client_;
    CUSTFILE_COMP.CREATED_BY = GLO.LOGIN_ID.view();
    CUSTFILE_COMP.COMP_DATE = Date::today();
    CUSTFILE_COMP.COMP_TIME = Time::now();
  }

  int takeAccepted(Control& c) override {
    // While acceptingAll() holds, the look-up and the notes windows are bypassed and the base
    // class handles the controls by itself.
    if (request() != request::View && !acceptingAll()) {
      if (c.id == code->id) {
        window().update(c);
        // The look-up works on a string copy, which is written back whatever the outcome, so the
        // field shows the same code that was looked up.
        std::string typed = CUSTFILE_COMP.CLIENT_CODE.clip();
        const bool kept = places::lookUpClient(typed);
        CUSTFILE_COMP.CLIENT_CODE = typed;
        window().display();
        if (!kept) {
          select(c);
          return Level::Notify;
        }
      } else if (c.id == addComplaint->id) {
        addText(CUSTFILE_COMP.COMPLAINT, "Complaint Description", *texts[2]);
        return Level::Notify;
      } else if (c.id == addAction->id) {
        addText(CUSTFILE_COMP.RESOLUTION, "Action Taken", *texts[3]);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

  // A changed flag leaves its stamp and marker under the action taken; should the
  // save be refused, the text goes back as it was, so that the next OK stamps once.
  int takeCompleted() override {
    // With the flag unchanged there is nothing to stamp, and the save goes straight to the base
    // class.
    if (request() == request::View || CUSTFILE_COMP.FINALISED.clip() == savedFinalised_)
      return RecordForm::takeCompleted();
    // A full copy, because the next lines overwrite the field and a failed save has to put it back
    // exactly.
    const std::string before(CUSTFILE_COMP.RESOLUTION.view());
    std::string text = clip(before) + kCrLf + kCrLf + stampNow();
    text += CUSTFILE_COMP.FINALISED.clip() == "Y" ? "\r\n*** FINALISED ***" : "\r\n*** RE-OPENED ***";
    // The cut falls at the end of the text, so earlier entries keep their place.
    CUSTFILE_COMP.RESOLUTION = text.substr(0, 1999);
    // Cleared before the save so that a true value afterwards can come from this attempt alone.
    reloaded_ = false;
    const int level = RecordForm::takeCompleted();
    // Still open and not reloaded means the save failed with the operator's own data on screen, so
    // the stamp is taken out again. After a reload the buffer holds the newly read complaint, and
    // restoring the old text would overwrite it.
    if (!closing() && !reloaded_) {
      CUSTFILE_COMP.RESOLUTION = before;
      window().display();
    }
    return level;
  }

  // Another operator's change refused the save: the complaint as it is now is shown,
  // and its flag is the one a change is measured against.
  void recordReloaded() override {
    reloaded_ = true;
    savedFinalised_ = CUSTFILE_COMP.FINALISED.clip();
  }

 private:
  template <std::size_t N>
  void addText(ZText<N>& field, const char* name, Control& shown) {
    // Entries still sitting in controls are moved to the record before the notes window opens.
    window().updateAll();
    const std::string extra = clip(AddToComplaint(std::string("Add further comments to \"") + name + "\""));
    // Cancelled or blank notes leave the field untouched and Cancel still usable.
    if (extra.empty()) return;
    const std::string old = field.clip();
    // An empty field becomes stamp, line break, notes. A field holding "A" with the notes "B"
    // becomes "A", a blank line, the stamp, then "B" on its own line, so entries read from oldest
    // to newest.
    std::string text =
        old.empty() ? stampNow() + kCrLf + extra : old + kCrLf + kCrLf + stampNow() + kCrLf + extra;
    // N is the field's size; one position is kept back, and what does not fit is dropped from the
    // end.
    field = text.substr(0, N - 1);
    window().display(shown);
    // Once text has been added the form can only be left with OK.
    if (Control* cancel = cancelControl())
      window().disable(*cancel, "Text has been added to the complaint: save it with OK.");
  }

  std::string client_;
  std::string savedFinalised_;  // SAVE_FINALISED
  bool reloaded_ = false;       // the last save was refused and the row shown again
};

// Edits the caller's string through a reference. The result is carried by that string: OK leaves
// the notes in it and Cancel empties it.
class AddNotesWindow : public WindowManager {
 public:
  AddNotesWindow(Window& w, Control& ok, Control& cancel, std::string& text)
      : WindowManager("AddToComplaint", w), ok_(ok), cancel_(cancel), text_(text) {}

 protected:
  int takeEvent(const Event& e) override {
    // Any event of Cancel, the focus arriving on it included, empties the text.
    if (e.control == cancel_.id && e.kind != EventKind::Accepted) text_.clear();
    return WindowManager::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (c.id == cancel_.id) {
      text_.clear();
      closeWindow(response::Cancelled);
      return Level::Notify;
    }
    if (c.id == ok_.id) {
      // If the entries are not accepted the window stays open with the notes intact.
      if (!takeEntries()) return Level::Notify;
      closeWindow(response::Completed);
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

 private:
  Control& ok_;
  Control& cancel_;
  std::string& text_;
};

}  // namespace

std::string AddToComplaint(std::string_view heading) {
  // The heading is cut to the 80 characters its display picture takes. The one for "Complaint
  // Description" comes to 47.
  std::string helpText(heading.substr(0, 80));  // HELP_TEXT
  std::string extra;                            // EXTRA_TEXT
  Window w("Add further notes", {0, 0, 300, 160});
  w.displayString("HELP_TEXT", Binding::local(helpText), "@s80");
  w.text("EXTRA_TEXT", Binding::local(extra));
  // The window answers OK and Cancel itself (Cancel empties the notes); Enter and Esc do neither.
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  AddNotesWindow notes(w, buttons.ok, buttons.cancel, extra);
  notes.run();
  // At most 500 characters of one addition are returned, whatever was typed.
  extra = extra.substr(0, 500);
  return extra;
}

void UpdateCUSTFILE_COMP(std::string_view clientCode) {
  // CUSTFILE is opened for the client look-up behind the code field and stays open as long as this
  // object lives.
  std::array<table::RelationAccess*, 1> relations{&RELATE_CUSTFILE};
  table::OpenRelations open(relations);

  Window w("Client Complaint", {0, 0, 420, 340});
  using R = dict::CUSTFILE_COMP_Record;
  FormFields f(w, ACCESS_CUSTFILE_COMP, CUSTFILE_COMP);
  w.designedHeight = 340;
  ComplaintForm form(w, std::string(clientCode));
  form.code = &f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  form.stamps = {&f.entry(&R::COMP_DATE, "@d6", "Date created"),
                 &f.entry(&R::COMP_TIME, "@t1", "Time created"),
                 &f.entry(&R::CREATED_BY, "@s12", "Created by")};
  Control& person = f.entry(&R::NAME_OF_PERSON, "@s20", "Person Lodging Complaint");
  Control& subject = f.entry(&R::SUBJECT, "@s30", "Subject of complaint");
  Control& complaint = f.text(&R::COMPLAINT, "Complaint Description");
  form.addComplaint = &w.button("AddComplaint", "Add to \"Complaint Description\"");
  Control& resolution = f.text(&R::RESOLUTION, "Action Taken");
  form.addAction = &w.button("AddAction", "Add to \"&Action Taken\"");
  // The order matters: takeAccepted() refreshes texts[2] after adding to the description and
  // texts[3] after adding to the action taken. It differs from the order in which the controls are
  // declared.
  form.texts = {&subject, &person, &complaint, &resolution};
  form.finalised = &f.check(&R::FINALISED, "Finalised");
  f.okCancel(form, {.tips = true});
  form.setFirstField(form.code);
  form.run();
}

void BrowseCUSTFILE_COMP(std::string_view clientCode) {
  // The client look-up reads through the CUSTFILE buffer, which the caller may hold.
  const dict::CUSTFILE_Record callersClient = CUSTFILE;
  std::array<table::RelationAccess*, 1> relations{&RELATE_CUSTFILE};
  table::OpenRelations open(relations);

  Window w("Client Complaints", {0, 0, 520, 260});
  w.designedHeight = 260;
  Control& client = ui::CriteriaFields(w).entry(
      {"SELECTED_CLIENT:Prompt", "Client Code", "SELECTED_CLIENT", Binding(), "@s10"});
  Control& finalised = w.check("INCLUDE_FINALISED", "Include Finalised Complaints", Binding());
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_CUSTFILE_COMP, "CCOMP");
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::CUSTFILE_COMP_Record::CLIENT_CODE,
                                     dict::CUSTFILE_COMP_Record::CLIENT_CODE_KEY),
                 "@s10", 40);
  rows.addColumn("Lodged by", rows.addSelectField(&dict::CUSTFILE_COMP_Record::NAME_OF_PERSON), "@s20", 80);
  rows.addColumn("Date", rows.addSelectField(&dict::CUSTFILE_COMP_Record::COMP_DATE), "@d6", 40);
  rows.addColumn("Time", rows.addSelectField(&dict::CUSTFILE_COMP_Record::COMP_TIME), "@t1", 24);
  rows.addColumn("Created by", rows.addSelectField(&dict::CUSTFILE_COMP_Record::CREATED_BY), "@s12", 48);
  rows.addColumn("Subject", rows.addSelectField(&dict::CUSTFILE_COMP_Record::SUBJECT), "@s30", 100);
  rows.addColumn(
      "Finalised",
      rows.addSelectField(&dict::CUSTFILE_COMP_Record::FINALISED, dict::CUSTFILE_COMP_Record::FINALISED_KEY),
      "@s1", 16, 'C');
  rows.setSort(0);
  rows.setLocator(locator, &clear);
  ComplaintList browse(w, rows, list, client, finalised);
  browse.selectedClient = clip(clientCode);
  // The controls had to exist before the list object, so they were declared with empty bindings
  // and are tied to its strings here, before run().
  client.binding = Binding::local(browse.selectedClient);
  finalised.binding = Binding::local(browse.includeFinalised);
  // Same condition as getRecords() builds with a blank finalised flag, but set without loading the
  // rows.
  if (browse.selectedClient.empty())
    rows.setWhere(table::ne(&dict::CUSTFILE_COMP_Record::FINALISED, "Y"));
  else
    rows.setWhere(table::eq(&dict::CUSTFILE_COMP_Record::CLIENT_CODE, browse.selectedClient) &&
                  table::ne(&dict::CUSTFILE_COMP_Record::FINALISED, "Y"));
  browse.setButtons(buttons);
  // Captured by reference, so a client chosen after the window opened is the one passed to the
  // form.
  browse.setForm([&browse] { UpdateCUSTFILE_COMP(browse.selectedClient); });
  browse.run();
  // Puts back the client the caller had, after any look-ups made in the list or the form.
  CUSTFILE = callersClient;
}

void BROWSECUSTFILE_COMP(std::string_view clientCode) { BrowseCUSTFILE_COMP(clientCode); }
