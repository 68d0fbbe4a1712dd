// UpdatePJOB and UpdatePJOB_FOJ: the permanent job form with its list of follow-on
// legs, and the form of one leg.
#include <array>
#include <string>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pjob_foj.h"
#include "dictionary/tables/service.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "services/settings/counters.h"
#include "services/windows/look_up_tables.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

// Edits a permanent job together with its follow-on legs, each leg in a form of its own. A new job
// gets its number as the form opens, so legs can be stored under it at once; if the job is then
// not saved, UpdatePJOB deletes them. The forms talk through the PJOB and PJOB_FOJ buffers and the
// global request and response, so callLegForm() saves and restores the job around each call. The
// parity shown beside the frequency is worked out here: days 0 to 6 give 0, EVEN; days 7 to 13
// give 1, ODD; day 14 gives EVEN again.
const char* weekParity(Date day) {
  // Day 0 was a Sunday, so whole weeks from it run Sunday to Saturday.
  return (day.value() / 7) % 2 != 0 ? "ODD" : "EVEN";
}

}  // namespace vok::maint

namespace {

// Keeps the leg list in step with the job in the PJOB buffer: the legs are loaded at opening,
// after each leg form and on a reset, and a refresh mark records when that was last done.
class PjobForm : public RecordForm {
 public:
  explicit PjobForm(Window& w)
      : RecordForm("UpdatePJOB", w, RELATE_PJOB, FormStyle::B, maint::kPjobRefreshList) {
    setActionWords("Adding a Permanent Job", "Changing a Permanent Job");
  }

  // Holds the parity of the current week for display; it is not part of the job record.
  std::string evenOdd;  // EVEN_ODD
  // The list and the controls below are owned by UpdatePJOB, which must set these pointers before
  // run().
  KeyBrowse* legs = nullptr;
  Control* legInsert = nullptr;
  Control* legChange = nullptr;
  Control* legDelete = nullptr;
  Control* channel = nullptr;

 protected:
  int init() override {
    evenOdd = maint::weekParity(Date::today());
    const int level = RecordForm::init();
    if (level != Level::Benign) return level;
    // A viewed job still lists its legs but offers no way to change them.
    if (request() == request::View)
      for (Control* b : {legInsert, legChange, legDelete}) window().hide(*b);
    loadLegs();
    // Marked after the legs are loaded, so later refresh checks are measured from this state.
    ThisNetRefresh.markNow(mark_);
    return level;
  }

  // A new job takes its number as the form opens, so legs can be added before it is saved.
  void primeFields() override {
    // The legs are tied to the job by this number, so it has to exist before the first one is
    // added.
    PJOB.REC_NO = GET_NEXT_NUMBER("PJOB");
    // "D" is the Delivery choice of the action buttons.
    PJOB.TO_ACTION = "D";
  }

  int takeEvent(const Event& e) override {
    // A reset happens when the window is told to refresh or regains focus, and then just if
    // something the job depends on has changed since the mark.
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, maint::kPjobDependencies))
      reset(true);
    // The leg list sees each event first. What it handles stops here, except a new selection,
    // which the form gets to see as well.
    if (legs->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return RecordForm::takeEvent(e);
  }

  void reset(bool force) override {
    RecordForm::reset(force);
    // During a save that runs through all controls the legs are left alone and the mark is not
    // moved.
    if (!acceptingAll()) {
      loadLegs();
      ThisNetRefresh.markNow(mark_);
    }
  }

  int takeAccepted(Control& c) override {
    if (request() != request::View) {
      if (c.id == channel->id) {
        // A non-zero result means the channel number was refused, and the cursor goes back to it.
        if (ACCESS_PJOB.validateField(c.binding.fieldNo()) != 0) {
          select(c);
          return Level::Notify;  // also stops a save in progress
        }
      } else if (c.id == legInsert->id || c.id == legChange->id || c.id == legDelete->id) {
        callLegForm(c);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

 private:
  void callLegForm(Control& button) {
    // Moves what has been typed into PJOB first, so the copy taken next holds the job as it stands
    // on screen, saved or not.
    window().updateAll();
    // The leg form and its look-ups may disturb shared buffers; this copy is put back once the
    // form returns.
    const dict::PJOB_Record job = PJOB;
    int req = request::Insert;
    if (&button == legInsert) {
      // Cleared with the table's defaults; the operator types the position.
      PJOB_FOJ = dict::PJOB_FOJ_Record{};
      ACCESS_PJOB_FOJ.primeFields();
      ACCESS_PJOB_FOJ.forgetPosition();
      // Set after the clearing and the defaults, which would otherwise wipe it, and the leg would
      // belong to no job.
      PJOB_FOJ.REC_NO = job.REC_NO;
    } else {
      // With no leg to fetch, Change and Delete do nothing.
      if (!legs->fetchSelected()) return;
      req = &button == legChange ? request::Change : request::Delete;
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UpdatePJOB_FOJ();
    // Read straight after the call, before other code can set the global response again.
    const bool done = GLOBALRESPONSE == response::Completed;
    PJOB = job;
    // Points the list at the leg just added or changed before it is reloaded. After a deletion
    // there is no such row to return to.
    if (done && req != request::Delete) legs->reselectBuffer();
    loadLegs();
    window().display();
  }

  // The legs of the job number on the form.
  void loadLegs() {
    // The range takes its value from the PJOB_FOJ buffer, so the job number is placed there for a
    // moment and the leg that was in it is put back. For job 120 the list is limited to legs whose
    // REC_NO is 120.
    const dict::PJOB_FOJ_Record keep = PJOB_FOJ;
    PJOB_FOJ.REC_NO = PJOB.REC_NO;
    legs->setRange(1);
    PJOB_FOJ = keep;
    legs->load();
  }

  RefreshMark mark_;
};

class LegForm : public RecordForm {
 public:
  explicit LegForm(Window& w)
      : RecordForm("UpdatePJOB_FOJ", w, RELATE_PJOB_FOJ, FormStyle::B, "|PJOB_FOJ|") {}

 protected:
  // New legs start as a delivery; the operator can switch to pick-up or both.
  void primeFields() override { PJOB_FOJ.TO_ACTION = "D"; }
};

// Pick-up, delivery or both at the leg's place.
template <typename Record, typename T>
Control& action(FormFields<Record>& f, T Record::*field) {
  Window& w = f.window();
  const std::string name = f.name(field);
  // The group is bound to the field and each button carries the letter stored in it: P, D or B.
  // Being a template, it serves both the job and the leg record.
  Control& a = w.option(name, "Action", f.bind(field));
  w.radio(a, name + ":Pickup", "Pickup", "P");
  w.radio(a, name + ":Delivery", "Delivery", "D");
  w.radio(a, name + ":Both", "Both", "B");
  return a;
}

}  // namespace

void UpdatePJOB() {
  std::array<table::RelationAccess*, 3> relations{&RELATE_CUSTFILE, &RELATE_LOCFILE, &RELATE_SERVICE};
  table::OpenRelations open(relations);

  Window w("Permanent Job Record", {0, 0, 520, 360});
  w.designedHeight = 360;
  using R = dict::PJOB_Record;
  FormFields f(w, ACCESS_PJOB, PJOB);
  PjobForm form(w);
  f.shown(&R::REC_NO, "@n_10", "Record No.");
  w.group("DaysGroup", "Days");
  // Remembers the first box made by the loop, Monday, which becomes the first field of the form.
  Control* firstDay = nullptr;
  for (auto [day, text] : {std::pair{&R::MON, "Monday"},
                           {&R::TUE, "Tuesday"},
                           {&R::WED, "Wednesday"},
                           {&R::THU, "Thursday"},
                           {&R::FRI, "Friday"},
                           {&R::SAT, "Saturday"},
                           {&R::SUN, "Sunday"}}) {
    Control& box = f.check(day, text);
    if (!firstDay) firstDay = &box;
  }
  form.channel = &f.entry(&R::DEFAULT_CHANNEL_NUM, "@n2", "Assign to channel number");
  form.channel->tip = "the channel number when the job is scheduled.";
  Control& frequency = w.option(f.name(&R::FREQUENCY), "Job Frequency", f.bind(&R::FREQUENCY));
  w.radio(frequency, "PJ:FREQUENCY:Weekly", "Weekly", "W");
  w.radio(frequency, "PJ:FREQUENCY:Even", "Even Weeks", "E");
  w.radio(frequency, "PJ:FREQUENCY:Odd", "Odd Weeks", "O");
  w.string("WeekCaption", "Week");
  // Shows the parity of the current week, so that the operator can tell which of Even Weeks and
  // Odd Weeks applies now.
  w.displayString("EVEN_ODD", Binding::local(form.evenOdd), "@s4");
  f.entry(&R::TIME_READY, "@t1b", "Job Ready Time");
  f.entry(&R::START_DATE, "@d6b", "Start Date");
  f.entry(&R::STOP_DATE, "@d6b", "Stop Date");
  w.string("StopNote", "blank or zero means indefinite");
  w.group("HaltGroup", "Temporary Halt");
  f.entry(&R::TEMP_HALT_START, "@d6b", "From");
  f.entry(&R::TEMP_HALT_STOP, "@d6b", "To");
  w.string("HaltNote", "e.g. Christmas period");
  Control& client = f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service Code");
  w.group("PickupGroup", "Pickup");
  Control& from = f.entry(&R::FR_LOC, "@s30", "Suburb/Town");
  f.entry(&R::FR_DET1, "@s30", "Company Name");
  f.entry(&R::FR_DET2, "@s30", "Address Line 1");
  f.entry(&R::FR_DET3, "@s30", "Address Line 2");
  w.group("DeliveryGroup", "Delivery");
  Control& to = f.entry(&R::TO_LOC, "@s30", "Suburb/Town");
  f.entry(&R::TO_DET1, "@s30", "Company Name");
  f.entry(&R::TO_DET2, "@s30", "Address Line 1");
  f.entry(&R::TO_DET3, "@s30", "Address Line 2");
  action(f, &R::TO_ACTION);
  f.entry(&R::REFERENCE, "@s20", "Reference");
  f.entry(&R::WEIGHT, "@n7.1b", "Weight");
  f.entry(&R::CUBIC, "@n7.3b", "Cubic Metres");
  f.entry(&R::ITEMS, "@n-6b", "Items #");
  f.entry(&R::INV_CHG, "@n10.2b", "Client Charge (ex GST)").tip = "Quoted charge, excludes GST amount";
  w.string("ChargeNote", "Leave charge as zero to let system perform calculation");
  f.entry(&R::COMMENT, "@s40", "Comment");
  f.text(&R::DRIVER_INSTR, "Driver Instr:");

  w.group("LegsGroup", "Follow On Legs");
  Control& legList = w.list("LegList");
  // Browses by the key that starts with the job number, which loadLegs() needs to limit the list
  // to one job.
  KeyBrowse legs(w, legList, ACCESS_PJOB_FOJ, PJOB_FOJ.REC_NO_KEY);
  legs.addColumn("Job No.", &dict::PJOB_FOJ_Record::REC_NO, "@n9", 36, 'R');
  legs.addColumn("Pos", &dict::PJOB_FOJ_Record::POSITION, "@n3", 16, 'R');
  legs.addColumn("Serv.", &dict::PJOB_FOJ_Record::SERVICE, "@s10", 40);
  legs.addColumn("Suburb/Town", &dict::PJOB_FOJ_Record::TO_LOC, "@s30", 100);
  legs.addColumn("Detail 1", &dict::PJOB_FOJ_Record::TO_DET1, "@s30", 100);
  legs.addColumn("Detail 2", &dict::PJOB_FOJ_Record::TO_DET2, "@s30", 100);
  legs.addColumn("Detail 3", &dict::PJOB_FOJ_Record::TO_DET3, "@s30", 100);
  legs.addColumn("TO DET 4", &dict::PJOB_FOJ_Record::TO_DET4, "@s30", 100);
  Control& legLocator =
      ui::CriteriaFields(w).entry({"LegLocator:Prompt", "Position", "LegLocator", Binding(), "@n3"});
  legs.setLocator(legLocator);
  // From here on the form can use the list; init() loads it, so this has to come before run().
  form.legs = &legs;
  form.legInsert = &w.button("LegInsert", "&Add");
  form.legChange = &w.button("LegChange", "&Change");
  form.legDelete = &w.button("LegDelete", "&Delete");
  form.addLookUp(client, svc::clientLookUp());
  form.addLookUp(service, svc::serviceLookUp());
  form.addLookUp(from, svc::locationLookUp());
  form.addLookUp(to, svc::locationLookUp());
  f.okCancel(form);
  form.setFirstField(firstDay);
  // Noted before the form runs, because callLegForm() overwrites GLOBALREQUEST with the request
  // for a leg.
  const bool inserting = GLOBALREQUEST == request::Insert;
  form.run();
  // Legs added under the number of a new job that was never saved belong to no job.
  if (inserting && GLOBALRESPONSE != response::Completed && PJOB.REC_NO != 0)
    db::Connection::forThread().execute(
        "DELETE FROM pjob_foj WHERE REC_NO = ? AND NOT EXISTS (SELECT 1 FROM pjob WHERE REC_NO = ?)",
        {PJOB.REC_NO, PJOB.REC_NO});
}

// Called from the job form with the request in GLOBALREQUEST and the leg in PJOB_FOJ. It opens the
// location and service tables for its two look-ups and answers through GLOBALRESPONSE.
void UpdatePJOB_FOJ() {
  std::array<table::RelationAccess*, 2> relations{&RELATE_LOCFILE, &RELATE_SERVICE};
  table::OpenRelations open(relations);

  Window w("Permanent Job Follow On Record", {0, 0, 360, 260});
  w.designedHeight = 260;
  using R = dict::PJOB_FOJ_Record;
  FormFields f(w, ACCESS_PJOB_FOJ, PJOB_FOJ);
  LegForm form(w);
  Control& position = f.entry(&R::POSITION, "@n3", "Position in List");
  // Displayed, not typed: the number is set by the job form and ties the leg to its job.
  f.shown(&R::REC_NO, "@n_10", "Permanent Job Number");
  w.group("AddressGroup", "Delivery or Pickup Details");
  Control& place = f.entry(&R::TO_LOC, "@s30", "Suburb/Town");
  f.entry(&R::TO_DET1, "@s30", "Company Name");
  f.entry(&R::TO_DET2, "@s30", "Address Line 1");
  f.entry(&R::TO_DET3, "@s30", "Address Line 2");
  f.entry(&R::TO_DET4, "@s30", "Address Line 3");
  action(f, &R::TO_ACTION);
  w.group("ServiceGroup", "Service Details");
  Control& service = f.entry(&R::SERVICE, "@s10", "Service");
  f.entry(&R::ITEMS, "@n4b", "Items/Parcels");
  f.entry(&R::WEIGHT, "@n7.1b", "Weight (Kgs)");
  f.entry(&R::CUBIC, "@n7.3b", "Cubic Metres");
  form.addLookUp(place, svc::locationLookUp());
  form.addLookUp(service, svc::serviceLookUp());
  f.okCancel(form);
  form.setFirstField(&position);
  form.run();
}
