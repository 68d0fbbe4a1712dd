/*
 * Shows and saves one container through the shared INV_CONT record, to which the window's controls
 * are bound. UpdateINV_CONT opens the container type table, builds the window and runs
 * ContainerForm on it. For a new container the form primes the record, lets the job number be
 * typed if none was given, and checks it on completion. The write guard then asks the job rules
 * about that job as part of the write itself.
 */
#include "jobs/subrecords/container_form.h"

#include "dictionary/tables/container_type.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_cont.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/choice_lists.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/table/row_read.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"

namespace {

using namespace vok::ui;

bool jobExists(std::uint32_t jobNo) {
  return vok::table::rowExists(ACCESS_INV, vok::dict::INV_Record::JOB_NO_KEY, {jobNo}).found;
}

class ContainerForm : public RecordForm {
 public:
  ContainerForm(Window& w, std::uint32_t jobNo)
      : RecordForm("UpdateINV_CONT", w, RELATE_INV_CONT, FormStyle::A, "|INV_CONT|INV_CONT|CONTAINER_TYPE|"),
        jobNo_(jobNo) {
    // The container is written only while its job, as stored, takes lines (one of no job
    // has no rule to follow).
    setWriteGuard([](vok::db::Work& work) {
      // Reads the record when the guard runs, not when it is set, so a job number typed on the
      // form is the one checked.
      return INV_CONT.JOB_NO == 0 ||
             vok::jobrules::allowDesktopLine(work, vok::jobrules::Action::Details, INV_CONT.JOB_NO);
    });
  }

 protected:
  void primeFields() override {
    // Clearing the record also wipes its job number, which the tracking list reads to call this
    // form. It is therefore restored from jobNo_, and last, so that the primed defaults cannot
    // replace it.
    INV_CONT = vok::dict::INV_CONT_Record{};
    access().primeFields();
    INV_CONT.JOB_NO = jobNo_;
  }
  int open() override {
    int level = RecordForm::open();
    Control& job = window()["CONT:JOB_NO"];
    // The number can be typed only for a new container that came without a job; an existing
    // container cannot be moved to another job here.
    job.readOnly = !(request() == request::Insert && jobNo_ == 0);
    if (!job.readOnly) select(job);
    if (request() == request::View)
      window().disable(window()["CONT:CONTAINER_TYPE"], "The record is only viewed.");
    return level;
  }
  int takeCompleted() override {
    // Runs before the base class completes the form, so a refused number never gets that far. A
    // container opened with a job skips these checks, as its number is read-only.
    if (request() == request::Insert && jobNo_ == 0) {
      const char* refusal = nullptr;
      // Zero is tested first: it gets its own message and needs no lookup.
      if (INV_CONT.JOB_NO == 0)
        refusal = "A container must belong to a job. Please enter its job number.";
      else if (!jobExists(INV_CONT.JOB_NO))
        refusal = "There is no job with this number. Please enter the job the container belongs to.";
      if (refusal) {
        message(refusal, "Job Number", vok::Icon::Exclamation);
        // Puts the user back on the field to correct, with the form still open.
        select(window()["CONT:JOB_NO"]);
        return vok::Level::Notify;
      }
    }
    return RecordForm::takeCompleted();
  }

 private:
  // The caller's number, kept apart from the record; 0 means the job has to be asked for.
  std::uint32_t jobNo_;
};

}  // namespace

void UpdateINV_CONT(std::uint32_t jobNo) {
  // Opened before the drop list is read from this table. The inner block destroys the form and the
  // window before the table is closed again.
  RELATE_CONTAINER_TYPE.open();
  {
    Window w("Form INV_CONT", {0, 0, 360, 320});
    using R = vok::dict::INV_CONT_Record;
    FormFields f(w, ACCESS_INV_CONT, INV_CONT);
    // A string and not an entry: the ID is shown but cannot be typed.
    Control& id = w.string("CONT:ID", "");
    id.binding = f.bind(&R::ID);
    id.picture = "@n_10";
    f.entry(&R::JOB_NO, "@n_10b", "Job Number");
    Control& position = f.entry(&R::POSITION, "@n3b", "Position in List");
    f.entry(&R::VESSEL_NAME, "@s30", "Vessel Name");
    // The last argument of each radio is the value stored, "IMP" or "EXP", which the tracking
    // list's filter compares with. The same goes for "FCL" and "LCL" below.
    Control& impExp = w.option(f.name(&R::IMP_EXP), "", f.bind(&R::IMP_EXP));
    w.radio(impExp, "IMPORT", "IMPORT", "IMP");
    w.radio(impExp, "EXPORT", "EXPORT", "EXP");
    Control& fclLcl = w.option(f.name(&R::FCL_LCL), "", f.bind(&R::FCL_LCL));
    w.radio(fclLcl, "FCL", "FCL", "FCL");
    w.radio(fclLcl, "LCL", "LCL", "LCL");
    f.entry(&R::PORT, "@s20", "Port");
    f.entry(&R::FORWARDER, "@s20", "Forwarder");
    w.group("ContainerDetails", "Container Details");
    f.entry(&R::CONTAINER_NO, "@s20", "Container Number");
    // The types are read once, while the window is built, so one added meanwhile shows only when
    // the form is next opened.
    f.dropList(&R::CONTAINER_TYPE, vok::jobs::containerTypes(), "Container Type");
    f.entry(&R::BILL_OF_LADING, "@s20", "Bill Of Lading");
    f.entry(&R::SEAL_NO, "@s20", "Seal Number");
    f.entry(&R::WEIGHT, "@n_10b", "Weight");  // whole units, up to 10 digits
    w.group("DatesAndTimes", "Dates and Times");
    w.string("DateHead", "Date");
    w.string("TimeHead", "Time");
    f.entry(&R::DOCS_RECEIVED_DATE, "@d6b", "Docs. Received");
    f.entry(&R::FIRST_AVAILABLE_DATE, "@d6b", "First Available");
    f.entry(&R::LAST_AVAILABLE_DATE, "@d6b", "Last Available");
    f.entry(&R::SLOT_DATE, "@d6b", "Slot Date");
    // Carries no prompt because it completes the slot date declared just before it; the two other
    // times below work the same way.
    f.entry(&R::SLOT_TIME, "@t1b");
    f.entry(&R::DATE_AT_CLIENT, "@d6b", "Date At Client");
    f.entry(&R::EMPTY_PU_ADV_DATE, "@d6b", "Advised Empty is Ready");
    f.entry(&R::EMPTY_PU_ADV_TIME, "@t1b");
    f.entry(&R::EMPTY_PU_DATE, "@d6b", "Empty Picked Up");
    f.entry(&R::EMPTY_PU_TIME, "@t1b");
    f.entry(&R::HIRE_DEHIRE_DATE, "@d6b", "Hire / Dehire");
    f.entry(&R::HIRE_DEHIRE_DEPOT, "@s20", "Hire / Dehire Depot Name");
    f.entry(&R::EXPORT_REC_ADV, "@d6b", "ERA - Exp.Rec.Adv.");
    f.entry(&R::DESCRIPTION, "@s60", "Description");
    f.text(&R::NOTES, "Notes");
    ContainerForm form(w, jobNo);
    f.okCancel(form, {.tips = true});
    // The usual starting field; open() selects the job number instead when that must be typed.
    form.setFirstField(&position);
    form.run();
  }
  RELATE_CONTAINER_TYPE.close();
}
