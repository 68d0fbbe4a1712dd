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
#include "maintenance/places/place_lookups.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "services/settings/counters.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

const char* weekParity(Date day) {
  // Day 0 was a Sunday, so whole weeks from it run Sunday to Saturday.
  return (day.value() / 7) % 2 != 0 ? "ODD" : "EVEN";
}

}  // namespace vok::maint

namespace {

// The look-ups shared by both forms. Each answers false when the operator cancelled
// the selection: the entry then keeps what was typed and takes the focus back.
template <std::size_t N>
bool lookUpLocationField(Text<N>& field) {
  std::string name = field.clip();
  if (!places::lookUpLocation(name)) return false;
  field = name;
  return true;
}

template <std::size_t N>
bool lookUpServiceField(Text<N>& field) {
  switch (maintenance::lookUpService(field.clip(), false)) {
    case maintenance::LookUp::Chosen:
      field = SERVICE.SERVICE.clip();
      return true;
    case maintenance::LookUp::Cancelled:
      return false;
    default:
      return true;
  }
}

template <std::size_t N>
bool lookUpClientField(Text<N>& field) {
  std::string code = field.clip();
  if (!places::lookUpClient(code)) return false;
  field = code;
  return true;
}

class PjobForm : public RecordForm {
 public:
  explicit PjobForm(Window& w)
      : RecordForm("UpdatePJOB", w, RELATE_PJOB, FormStyle::B, maint::kPjobRefreshList) {
    setActionWords("Adding a PJOBS Record", "Changing a PJOBS Record");
  }

  std::string evenOdd;  // EVEN_ODD
  KeyBrowse* legs = nullptr;
  Control* legInsert = nullptr;
  Control* legChange = nullptr;
  Control* legDelete = nullptr;
  Control* client = nullptr;
  Control* service = nullptr;
  Control* from = nullptr;
  Control* to = nullptr;
  Control* channel = nullptr;

 protected:
  int init() override {
    evenOdd = maint::weekParity(Date::today());
    const int level = RecordForm::init();
    if (level != Level::Benign) return level;
    if (request() == request::View)
      for (Control* b : {legInsert, legChange, legDelete}) window().hide(*b);
    loadLegs();
    ThisNetRefresh.markNow(mark_);
    return level;
  }

  // A new job takes its number as the form opens, so legs can be added before it is saved.
  void primeFields() override {
    PJOB.REC_NO = GET_NEXT_NUMBER("PJOB");
    PJOB.TO_ACTION = "D";
  }

  int takeEvent(const Event& e) override {
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, maint::kPjobDependencies))
      reset(true);
    if (legs->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return RecordForm::takeEvent(e);
  }

  void reset(bool force) override {
    RecordForm::reset(force);
    if (!acceptingAll()) {
      loadLegs();
      ThisNetRefresh.markNow(mark_);
    }
  }

  int takeAccepted(Control& c) override {
    if (request() != request::View) {
      if (c.id == channel->id) {
        if (ACCESS_PJOB.validateField(ACCESS_PJOB.meta().fieldIndex("DEFAULT_CHANNEL_NUM") + 1) != 0) {
          select(c);
          return Level::Notify;  // also stops a save in progress
        }
      } else if (c.id == client->id || c.id == service->id || c.id == from->id || c.id == to->id) {
        if (!acceptingAll()) {
          window().update(c);
          bool kept = true;
          if (c.id == client->id) kept = lookUpClientField(PJOB.CLIENT_CODE);
          if (c.id == service->id) kept = lookUpServiceField(PJOB.SERVICE);
          if (c.id == from->id) kept = lookUpLocationField(PJOB.FR_LOC);
          if (c.id == to->id) kept = lookUpLocationField(PJOB.TO_LOC);
          window().display();
          if (!kept) {
            select(c);
            return Level::Notify;
          }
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
    window().updateAll();
    const dict::PJOB_Record job = PJOB;
    int req = request::Insert;
    if (&button == legInsert) {
      // Cleared with the table's defaults; the operator types the position.
      PJOB_FOJ = dict::PJOB_FOJ_Record{};
      ACCESS_PJOB_FOJ.primeFields();
      ACCESS_PJOB_FOJ.forgetPosition();
      PJOB_FOJ.REC_NO = job.REC_NO;
    } else {
      if (!legs->fetchSelected()) return;
      req = &button == legChange ? request::Change : request::Delete;
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UpdatePJOB_FOJ();
    const bool done = GLOBALRESPONSE == response::Completed;
    PJOB = job;
    if (done && req != request::Delete) legs->reselectBuffer();
    loadLegs();
    window().display();
  }

  // The legs of the job number on the form.
  void loadLegs() {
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

  Control* service = nullptr;
  Control* place = nullptr;

 protected:
  void primeFields() override { PJOB_FOJ.TO_ACTION = "D"; }

  int takeAccepted(Control& c) override {
    if (request() != request::View && !acceptingAll() && (c.id == service->id || c.id == place->id)) {
      window().update(c);
      const bool kept =
          c.id == service->id ? lookUpServiceField(PJOB_FOJ.SERVICE) : lookUpLocationField(PJOB_FOJ.TO_LOC);
      window().display();
      if (!kept) {
        select(c);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }
};

Control& field(Window& w, const char* prefix, table::FileAccess& access, const char* name, const char* prompt,
               const char* picture) {
  const std::string control = std::string(prefix) + ":" + name;
  w.prompt(control + ":Prompt", prompt);
  return w.entry(control, Binding::field(access, name), picture);
}

Control& job(Window& w, const char* name, const char* prompt, const char* picture) {
  return field(w, "PJ", ACCESS_PJOB, name, prompt, picture);
}

Control& action(Window& w, const std::string& name, table::FileAccess& access) {
  Control& a = w.option(name, "Action", Binding::field(access, "TO_ACTION"));
  w.radio(a, name + ":Pickup", "Pickup", "P");
  w.radio(a, name + ":Delivery", "Delivery", "D");
  w.radio(a, name + ":Both", "Both", "B");
  return a;
}

Control& okCancel(Window& w, RecordForm& form) {
  const FormButtons buttons = declareFormButtons(w);
  buttons.handTo(form);
  return buttons.ok;
}

}  // namespace

void UpdatePJOB() {
  std::array<table::RelationAccess*, 3> relations{&RELATE_CUSTFILE, &RELATE_LOCFILE, &RELATE_SERVICE};
  table::OpenRelations open(relations);

  Window w("Permanent Job Record", {0, 0, 520, 360});
  w.designedHeight = 360;
  PjobForm form(w);
  w.prompt("PJ:REC_NO:Prompt", "Record No.");
  w.displayString("PJ:REC_NO", Binding::field(ACCESS_PJOB, "REC_NO"), "@n_10");
  w.group("DaysGroup", "Days");
  Control* firstDay = nullptr;
  for (auto [name, text] : {std::pair{"MON", "Monday"},
                            {"TUE", "Tuesday"},
                            {"WED", "Wednesday"},
                            {"THU", "Thursday"},
                            {"FRI", "Friday"},
                            {"SAT", "Saturday"},
                            {"SUN", "Sunday"}}) {
    Control& day = w.check(std::string("PJ:") + name, text, Binding::field(ACCESS_PJOB, name), "Y", "");
    if (!firstDay) firstDay = &day;
  }
  form.channel = &job(w, "DEFAULT_CHANNEL_NUM", "Assign to channel number", "@n2");
  form.channel->tip = "the channel number when the job is scheduled.";
  Control& frequency = w.option("PJ:FREQUENCY", "Job Frequency", Binding::field(ACCESS_PJOB, "FREQUENCY"));
  w.radio(frequency, "PJ:FREQUENCY:Weekly", "Weekly", "W");
  w.radio(frequency, "PJ:FREQUENCY:Even", "Even Weeks", "E");
  w.radio(frequency, "PJ:FREQUENCY:Odd", "Odd Weeks", "O");
  w.string("WeekCaption", "Week");
  w.displayString("EVEN_ODD", Binding::local(form.evenOdd), "@s4");
  job(w, "TIME_READY", "Job Ready Time", "@t1b");
  job(w, "START_DATE", "Start Date", "@d6b");
  job(w, "STOP_DATE", "Stop Date", "@d6b");
  w.string("StopNote", "balnk or zero means indefinite");
  w.group("HaltGroup", "Temporary Halt");
  job(w, "TEMP_HALT_START", "From", "@d6b");
  job(w, "TEMP_HALT_STOP", "To", "@d6b");
  w.string("HaltNote", "e.g. Christmas period");
  form.client = &job(w, "CLIENT_CODE", "Client Code", "@s10");
  form.service = &job(w, "SERVICE", "Service Code", "@s10");
  w.group("PickupGroup", "Pickup");
  form.from = &job(w, "FR_LOC", "Suburb/Town", "@s30");
  job(w, "FR_DET1", "Company Name", "@s30");
  job(w, "FR_DET2", "Address Line 1", "@s30");
  job(w, "FR_DET3", "Address Line 2", "@s30");
  w.group("DeliveryGroup", "Delivery");
  form.to = &job(w, "TO_LOC", "Suburb/Town", "@s30");
  job(w, "TO_DET1", "Company Name", "@s30");
  job(w, "TO_DET2", "Address Line 1", "@s30");
  job(w, "TO_DET3", "Address Line 2", "@s30");
  action(w, "PJ:TO_ACTION", ACCESS_PJOB);
  job(w, "REFERENCE", "Reference", "@s20");
  job(w, "WEIGHT", "Weight", "@n7.1b");
  job(w, "CUBIC", "Cubic Metres", "@n7.3b");
  job(w, "ITEMS", "Items #", "@n-6b");
  job(w, "INV_CHG", "Client Charge (ex GST)", "@n10.2b").tip = "Quoted charge, excludes GST amount";
  w.string("ChargeNote", "Leave charge as zero to let system perform calculation");
  job(w, "COMMENT", "Comment", "@s40");
  w.prompt("PJ:DRIVER_INSTR:Prompt", "Driver Instr:");
  w.text("PJ:DRIVER_INSTR", Binding::field(ACCESS_PJOB, "DRIVER_INSTR"));

  w.group("LegsGroup", "Follow On Legs");
  Control& legList = w.list("LegList");
  KeyBrowse legs(w, legList, ACCESS_PJOB_FOJ, PJOB_FOJ.REC_NO_KEY);
  legs.addColumn("Job No.", "REC_NO", "@n9", 36, 'R');
  legs.addColumn("Pos", "POSITION", "@n3", 16, 'R');
  legs.addColumn("Serv.", "SERVICE", "@s10", 40);
  legs.addColumn("Suburb/Town", "TO_LOC", "@s30", 100);
  legs.addColumn("Detail 1", "TO_DET1", "@s30", 100);
  legs.addColumn("Detail 2", "TO_DET2", "@s30", 100);
  legs.addColumn("Detail 3", "TO_DET3", "@s30", 100);
  legs.addColumn("TO DET 4", "TO_DET4", "@s30", 100);
  w.prompt("LegLocator:Prompt", "Position");
  Control& legLocator = w.entry("LegLocator", Binding(), "@n3");
  legs.setLocator(legLocator);
  form.legs = &legs;
  form.legInsert = &w.button("LegInsert", "&Add");
  form.legChange = &w.button("LegChange", "&Change");
  form.legDelete = &w.button("LegDelete", "&Delete");
  okCancel(w, form);
  form.setFirstField(firstDay);
  const bool inserting = GLOBALREQUEST == request::Insert;
  form.run();
  // Legs added under the number of a new job that was never saved belong to no job.
  if (inserting && GLOBALRESPONSE != response::Completed && PJOB.REC_NO != 0)
    db::Connection::forThread().execute(
        "DELETE FROM pjob_foj WHERE REC_NO = ? AND NOT EXISTS (SELECT 1 FROM pjob WHERE REC_NO = ?)",
        {PJOB.REC_NO, PJOB.REC_NO});
}

void UpdatePJOB_FOJ() {
  std::array<table::RelationAccess*, 2> relations{&RELATE_LOCFILE, &RELATE_SERVICE};
  table::OpenRelations open(relations);

  Window w("Permanent Job Follow On Record", {0, 0, 360, 260});
  w.designedHeight = 260;
  LegForm form(w);
  Control& position = field(w, "PJF", ACCESS_PJOB_FOJ, "POSITION", "Position in List", "@n3");
  w.prompt("PJF:REC_NO:Prompt", "Permanent Job Number");
  w.displayString("PJF:REC_NO", Binding::field(ACCESS_PJOB_FOJ, "REC_NO"), "@n_10");
  w.group("AddressGroup", "Delivery or Pickup Details");
  form.place = &field(w, "PJF", ACCESS_PJOB_FOJ, "TO_LOC", "Suburb/Town", "@s30");
  field(w, "PJF", ACCESS_PJOB_FOJ, "TO_DET1", "Company Name", "@s30");
  field(w, "PJF", ACCESS_PJOB_FOJ, "TO_DET2", "Address Line 1", "@s30");
  field(w, "PJF", ACCESS_PJOB_FOJ, "TO_DET3", "Address Line 2", "@s30");
  field(w, "PJF", ACCESS_PJOB_FOJ, "TO_DET4", "Address Line 3", "@s30");
  action(w, "PJF:TO_ACTION", ACCESS_PJOB_FOJ);
  w.group("ServiceGroup", "Service Details");
  form.service = &field(w, "PJF", ACCESS_PJOB_FOJ, "SERVICE", "Service", "@s10");
  field(w, "PJF", ACCESS_PJOB_FOJ, "ITEMS", "Items/Parcels", "@n4b");
  field(w, "PJF", ACCESS_PJOB_FOJ, "WEIGHT", "Weight (Kgs)", "@n7.1b");
  field(w, "PJF", ACCESS_PJOB_FOJ, "CUBIC", "Cubic Metres", "@n7.3b");
  okCancel(w, form);
  form.setFirstField(&position);
  form.run();
}
