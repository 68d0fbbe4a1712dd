// BrowseTIMEZONE, UpdateTIMEZONE and UpdateTZSCHEDULE: each branch's current offset in
// minutes and the planned changes of it; closing the window applies the changes due.
#include <array>

#include "dictionary/tables/branches.h"
#include "dictionary/tables/timezone.h"
#include "dictionary/tables/tzschedule.h"
#include "maintenance/places/place_lookups.h"
#include "maintenance/places/places_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/settings/timezone_schedule.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace {

// A form of one branch's row: the action message names the branch; the branch code
// is typed in capitals and looked up among the branches.
template <typename Record>
class TimeZoneBranchForm : public RecordForm {
 public:
  // Both forms pass the global buffer of their table as `record`, so the title reads the live row.
  // `required` names one more entry that may not be blank; it stays null when there is none.
  TimeZoneBranchForm(std::string procedure, Window& w, table::RelationAccess& relation, std::string refresh,
                     Record& record, Control& branch, Control* required = nullptr)
      : RecordForm(std::move(procedure), w, relation, FormStyle::A, std::move(refresh)),
        record_(record),
        branch_(branch),
        required_(required) {
    addLookUp(branch, svc::branchLookUp(), LookUpWhen::AlsoOnOk);
  }

 protected:
  // A new row shows "(New)" because its branch is not entered yet; a change shows the branch from
  // the buffer, such as "(SYD)". Other requests keep the plain words.
  std::string actionMessage() const override {
    const std::string words = RecordForm::actionMessage();
    if (request() == request::Insert) return words + "  (New)";
    if (request() == request::Change) return words + "  (" + std::string(record_.BRANCH.view()) + ")";
    return words;
  }

  // The branch is put in capitals before the base class takes it, and a refusal stops there. The
  // required entry is checked only while every entry is being accepted, so the operator may leave
  // it blank while moving about.
  int takeAccepted(Control& c) override {
    if (c.id == branch_.id) {
      if (!places::toCapitals(*this, c)) return Level::Notify;
    } else if (required_ && c.id == required_->id && acceptingAll() &&
               c.value.find_first_not_of(' ') == std::string::npos) {
      return refuseBlank(c);
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  Record& record_;
  Control& branch_;
  Control* required_;
};

// The buttons and the first field must be set before run(), which returns when the form is
// finished.
void runBranchForm(RecordForm& form, const FormButtons& buttons, Control& first) {
  buttons.handTo(form);
  form.setFirstField(&first);
  form.run();
}

}  // namespace

void UpdateTIMEZONE() {
  Window w("Time Zone", {0, 0, 200, 80});
  using R = dict::TIMEZONE_Record;
  FormFields f(w, ACCESS_TIMEZONE, TIMEZONE);
  Control& branch = f.entry(&R::BRANCH, "@s3", "Branch code");
  // The offset is signed: an hour and a half is entered as 90 or -90.
  f.entry(&R::OFFSET, "@n-5b", "Offset (in minutes)",
          "Enter minutes offset for this branch as + or - minutes");
  const FormButtons buttons =
      declareFormButtons(w, {.tips = true, .okIsDefault = false, .escCancels = false});
  // BRANCHES is opened along with the form's own table because the branch code is looked up there.
  std::array<table::RelationAccess*, 2> tables{&RELATE_BRANCHES, &RELATE_TIMEZONE};
  table::OpenRelations open(tables);
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  // No required entry is passed, so a blank offset is not refused by this class.
  TimeZoneBranchForm form("UpdateTIMEZONE", w, RELATE_TIMEZONE, "|TIMEZONE|", TIMEZONE, branch);
  runBranchForm(form, buttons, branch);
}

void UpdateTZSCHEDULE() {
  Window w("Time Zone Schedule", {0, 0, 200, 110});
  using R = dict::TZSCHEDULE_Record;
  FormFields f(w, ACCESS_TZSCHEDULE, TZSCHEDULE);
  Control& branch = f.entry(&R::BRANCH, "@s3", "Branch code:");
  Control& date = f.entry(&R::CHANGE_DATE, "@d6b", "Change Date:");
  f.entry(&R::CHANGE_TIME, "@t1b", "Change Time:");
  f.entry(&R::OFFSET, "@n-5b", "Offset ( in minutes ): ");
  const FormButtons buttons =
      declareFormButtons(w, {.tips = true, .okIsDefault = false, .escCancels = false});
  std::array<table::RelationAccess*, 2> tables{&RELATE_BRANCHES, &RELATE_TZSCHEDULE};
  table::OpenRelations open(tables);
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  // The change date is passed as the required entry: a planned change cannot be saved without its
  // day. The time is not checked here.
  TimeZoneBranchForm form("UpdateTZSCHEDULE", w, RELATE_TZSCHEDULE, "|TZSCHEDULE|", TZSCHEDULE, branch,
                          &date);
  runBranchForm(form, buttons, branch);
}

namespace {

// The window of both lists: the current offsets run as the window's own list, the
// planned changes beside them with buttons of their own. Close (or Esc on a chosen
// current offset) applies the changes that are due before the window closes.
class TimeZoneWindow : public ListWindow {
 public:
  // References to the second list and its buttons, all owned by BrowseTIMEZONE, which must keep
  // them alive while the window runs. The four controls are filled by position and share one type,
  // so the compiler would not notice a swap.
  struct Schedule {
    SqlList& rows;
    Control& list;
    Control& insert;
    Control& change;
    Control& remove;
  };
  TimeZoneWindow(Window& w, SqlList& offsets, Control& list, Control& close, Schedule schedule)
      : ListWindow("BrowseTIMEZONE", w, RELATE_TIMEZONE, offsets, list),
        offsets_(offsets),
        list_(list),
        close_(close),
        s_(schedule) {}

 protected:
  // The base class starts only its own list, so the planned changes are loaded here, and only
  // after a good start with the tables open.
  int init() override {
    const int level = ListWindow::init();
    if (level == Level::Benign && opened()) s_.rows.load();
    return level;
  }

  int takeEvent(const Event& e) override {
    // The schedule list is offered each event first. What it handles ends here, except a new
    // selection, which goes on to the base class as well.
    if (s_.rows.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return ListWindow::takeEvent(e);
  }

  void reset(bool force) override {
    // The planned changes are read again with every reset, but not while all entries are being
    // accepted.
    if (!acceptingAll()) s_.rows.load();
    ListWindow::reset(force);
  }

  int takeAccepted(Control& c) override {
    if (c.id == s_.insert.id) return callSchedule(request::Insert);
    if (c.id == s_.change.id) return callSchedule(request::Change);
    if (c.id == s_.remove.id) return callSchedule(request::Delete);
    // Runs before the base class takes the button, because that is what closes the window. There
    // is no return here on purpose: Close must still reach the base class.
    if (c.id == close_.id) CHECKTIMEZONESCHEDULE();
    return ListWindow::takeAccepted(c);
  }

  // The base class knows only the offsets list, so keys pressed on the schedule list are turned
  // into requests here before it can apply them to the wrong row.
  int takeAlertKey(Key key, Control* focus) override {
    const bool onSchedule = focus && focus->id == s_.list.id;
    if (onSchedule) {
      // A key works only while its button is usable, so a right that disables a button also blocks
      // the matching key.
      auto press = [&](Control& b) { return b.usable() ? callSchedule(keyRequest(key)) : Level::Notify; };
      switch (key) {
        case Key::Insert:
          return press(s_.insert);
        case Key::Delete:
          return press(s_.remove);
        case Key::Enter:
        case Key::MouseLeft2:
          return press(s_.change);
        default:
          break;
      }
    }
    // Esc counts as Close when the focus is on the offsets list, or nowhere, and a row is
    // selected. With the focus on the schedule list, or with no offset selected, it goes to the
    // base class and the schedule check is not run from here.
    if (key == Key::Esc && (!focus || focus->id == list_.id) && offsets_.hasSelection()) {
      takeAccepted(close_);
      return Level::Notify;
    }
    return ListWindow::takeAlertKey(key, focus);
  }

 private:
  // Any key but Insert and Delete gives Change, so callers must pass only the keys they mean; here
  // those others are Enter and MouseLeft2.
  static int keyRequest(Key key) {
    return key == Key::Insert ? request::Insert : key == Key::Delete ? request::Delete : request::Change;
  }

  // Opens the schedule form on a new or the selected row, then brings the list up to date. Every
  // path returns Notify, so the key or button is not handled a second time by the base class.
  int callSchedule(int req) {
    if (req == request::Insert) {
      (void)ACCESS_TZSCHEDULE.primeRecord();  // a failed numbering has shown its message
    } else if (!s_.rows.fetchSelected()) {
      return Level::Notify;
    }
    // Set just before the call, since UpdateTZSCHEDULE takes its request from this global and its
    // row from the TZSCHEDULE buffer.
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UpdateTZSCHEDULE();
    if (GLOBALRESPONSE == response::Completed) {
      // A change needs only its own row refreshed. An insert or a delete alters which rows there
      // are, so the list is loaded again; for an insert the new row is picked from the buffer
      // first, while it is still there. A cancelled form leaves the list as it was.
      if (req == request::Change) {
        s_.rows.refreshSelected();
      } else {
        if (req == request::Insert) s_.rows.reselectBuffer();
        s_.rows.load();
      }
    }
    return Level::Notify;
  }

  SqlList& offsets_;
  Control& list_;
  Control& close_;
  Schedule s_;
};

}  // namespace

void BrowseTIMEZONE() {
  Window w("Time Zones", {0, 0, 300, 260});
  Control& currentGroup = w.group("Current", "Current Time Zone Offset");
  Control& list = w.list("List");
  list.parent = currentGroup.id;
  // The planned changes, with a list and buttons of their own, stand between the
  // current offsets' buttons and Close.
  Control* scheduleList = nullptr;
  // These pointers are filled by the callback below and dereferenced from then on, so the callback
  // must have run before the schedule list is built.
  Control* scheduleInsert = nullptr;
  Control* scheduleChange = nullptr;
  Control* scheduleRemove = nullptr;
  const ListWindow::Buttons buttons =
      declareListButtons(w, {.add = "Add", .edit = "Edit", .remove = "Delete"}, [&] {
        Control& futureGroup = w.group("Future", "Future Time Zone Offset Changes");
        scheduleList = &w.list("ScheduleList");
        scheduleInsert = &w.button("ScheduleInsert", "Add");
        scheduleChange = &w.button("ScheduleChange", "Edit");
        scheduleRemove = &w.button("ScheduleDelete", "Delete");
        for (Control* c : {scheduleList, scheduleInsert, scheduleChange, scheduleRemove})
          c->parent = futureGroup.id;
      });
  Control& insert = *buttons.insert;
  Control& change = *buttons.change;
  Control& remove = *buttons.remove;
  Control& close = *buttons.close;
  // The offsets' buttons exist only after declareListButtons() returns, so they are put into their
  // group here rather than beside the list.
  for (Control* b : {&insert, &change, &remove}) b->parent = currentGroup.id;

  SqlList offsets(w, list, ACCESS_TIMEZONE, "TZ");
  offsets.addColumn(
      "Branch", offsets.addSelectField(&dict::TIMEZONE_Record::BRANCH, dict::TIMEZONE_Record::USER_ID_KEY),
      "@s3", 30);
  offsets.addColumn("Offset", offsets.addSelectField(&dict::TIMEZONE_Record::OFFSET), "@n-5", 30, 'R');
  // A second, independent list on its own table; TimeZoneWindow loads it and passes it events, as
  // the base class is given only the offsets.
  SqlList schedule(w, *scheduleList, ACCESS_TZSCHEDULE, "TZS");
  schedule.addColumn(
      "Branch",
      schedule.addSelectField(&dict::TZSCHEDULE_Record::BRANCH, dict::TZSCHEDULE_Record::USER_ID_KEY), "@s3",
      30);
  schedule.addColumn("Offset", schedule.addSelectField(&dict::TZSCHEDULE_Record::OFFSET), "@n-5", 30, 'R');
  schedule.addColumn("Change Date", schedule.addSelectField(&dict::TZSCHEDULE_Record::CHANGE_DATE), "@d6",
                     50);
  schedule.addColumn("Change Time", schedule.addSelectField(&dict::TZSCHEDULE_Record::CHANGE_TIME), "@t1",
                     40);

  // Only the schedule table is opened here; the relation of the offsets goes to ListWindow through
  // the constructor.
  std::array<table::RelationAccess*, 1> tables{&RELATE_TZSCHEDULE};
  table::OpenRelations open(tables);
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  TimeZoneWindow window(w, offsets, list, close,
                        {schedule, *scheduleList, *scheduleInsert, *scheduleChange, *scheduleRemove});
  window.setButtons(buttons);
  // This form serves the offsets list only; the schedule buttons open UpdateTZSCHEDULE through
  // callSchedule().
  window.setForm(&UpdateTIMEZONE);
  window.protect(rightNameList({"Access", "Update"}));
  // All six buttons get the same restriction, so offsets and planned changes are guarded alike. A
  // button added to either list must be added here too.
  for (Control* b : {&insert, &change, &remove, scheduleInsert, scheduleChange, scheduleRemove})
    window.restrictControl(1, *b, true);
  window.run();
}

// Plain forwards, so the names used from outside behave exactly like the procedures above.
void BROWSETIMEZONE() { BrowseTIMEZONE(); }
void UPDATETIMEZONE() { UpdateTIMEZONE(); }
void UPDATETZSCHEDULE() { UpdateTZSCHEDULE(); }
