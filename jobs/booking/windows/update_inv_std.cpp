// UPDATEINVSTD: the standard job form. The window only routes events; the work is done
// by the booking functions over the thread's buffers.
#include <algorithm>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_foj.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_cancel.h"
#include "jobs/booking/job_channel.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_pricing.h"
#include "jobs/booking/job_save.h"
#include "jobs/booking/positions.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/external_documents.h"
#include "jobs/booking/windows/job_form_layout.h"
#include "jobs/booking/windows/job_form_window.h"
#include "jobs/booking/windows/job_lookups.h"
#include "jobs/booking/windows/job_related_windows.h"
#include "jobs/booking/windows/job_status_column.h"
#include "jobs/booking/windows/quote_printer.h"
#include "jobs/rules/job_holders.h"
#include "platform/base/picture.h"
#include "platform/table/field_value.h"
#include "platform/ui/patterns/field_history.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::booking;

namespace {

// Declared ahead of the class because driverCells calls it and the body stands below the class.
std::string driverMobilePhone(std::int16_t driver);

// Runs one job through the INV buffer: init fills the buffer and the window, takeAccepted sends
// each control to its booking function, and takeCompleted hands the job to okJob. UPDATEINVSTD
// owns the window, the layout and the leg list; the form holds them by reference or pointer, so
// they must outlive run().
class JobForm : public JobFormWindow {
 public:
  JobForm(Window& w, JobFormLayout& layout)
      : JobFormWindow("UpdateINVstd", w, kJobRefreshList,
                      "You have decided not to create the job. No details of this have been recorded in the "
                      "database."),
        c_(layout) {}

  // Null until UPDATEINVSTD has built the list, which needs the finished layout. init uses it
  // without a test, so it must be set before run().
  SqlList* legs = nullptr;
  long long legHighest = 0;  // the highest position met while the leg list filled

 protected:
  // The order matters: the request decides whether a new job is primed, the opening copy is taken
  // once INV holds the job, and the lists are read last, because their filter needs the final job
  // number.
  int init() override {
    if (takeRequest() != Level::Benign) return Level::Notify;
    if (state.request == Request::Insert) {
      // A failed prime leaves job number 0, so the refuseWithoutJobNumber check further down can
      // end the form before the window opens.
      if (primeNewJob(state))
        holdNewJob();
      else
        INV.JOB_NO = 0;
    }
    // This copy is made before mirrorJobTimes works on INV, so takeOpeningCopy receives the record
    // as it was read next to the buffer as the form will use it.
    const dict::INV_Record asRead = INV;
    mirrorJobTimes(INV);
    takeOpeningCopy(state, asRead);
    showCharges();
    statusText = jobStatusText(INV);
    (void)fetchClient(INV.CLIENT_CODE.clip());
    (void)readCompanyRow();
    if (refuseWithoutJobNumber() != Level::Benign) return Level::Fatal;
    applyStates();
    window().alerts.insert(Key::CtrlApostrophe);
    useDesignAsMinimum();
    addFormToolbar();
    const int level = WindowManager::open();
    // The filter is set once here, and each later loadLegs runs with it. That holds because the
    // form stays on one job number for its whole life.
    legs->setWhere(table::eq(&dict::INV_FOJ_Record::JOB_NO, INV.JOB_NO));
    loadLegs();
    loadDriverRows();
    markShown();
    return level;
  }

  // Branches that reach the end of the chain share one redraw and return Benign; those that refuse
  // return Notify on the spot. A name that no branch knows goes on to WindowManager, so a new
  // button does nothing of its own until it gets a branch here.
  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (n == "Cancel") return cancel();
    if (n == "INV:CLIENT_CODE") return clientCode();
    const bool viewing = state.request == Request::View;
    if (n == "INV:SERVICE" || n == "INV:FR_LOC" || n == "INV:TO_LOC") {
      // The second argument of the town look-up picks the side: true for the pickup town, false
      // for the delivery town.
      const bool made = n == "INV:SERVICE" ? lookUpService(viewing) : lookUpTown(n == "INV:FR_LOC", viewing);
      window().display();
      // A look-up that yields nothing puts the cursor back in the field, so the operator has to
      // deal with the code before going on.
      if (!made) {
        select(c);
        return Level::Notify;
      }
      return Level::Benign;
    }
    if (n == "PU_CODE" || n == "DEL_CODE") {
      if (!lookUpAddressCode(n == "PU_CODE" ? puCode : delCode, viewing)) {
        select(c);
        window().display();
        return Level::Notify;
      }
      if (n == "PU_CODE")
        fillPickupFromCode(puCode);
      else
        fillDeliveryFromCode(delCode);
      // A code serves once, to fill the address lines. Both codes are emptied whichever was used,
      // so neither stays behind to fill its address again over later typing.
      puCode.clear();
      delCode.clear();
    } else if (n == "MovePickup") {
      // takeEntries comes first so that the move works on what is typed in the window; when it
      // refuses, nothing is moved.
      if (!takeEntries()) return Level::Notify;
      movePickupToDelivery();
    } else if (n == "INV:AIRFREIGHT_WEIGHT") {
      airfreightAccepted();
    } else if (n == "INV:WT_AT_PICKUP" || n == "INV:WT_AT_DELIVERY") {
      recomputeWaitingTime(state);
    } else if (n == "INV:WAIT_TIME") {
      totalWaitingTyped(state);
    } else if (n == "INV:TIME_DELIVERED") {
      timeDeliveredAccepted();
    } else if (n == "INV:JOB_DATE") {
      jobDateAccepted(state);
    } else if (n == "INV:QUOTED_JOB") {
      // The charge can be typed only while QUOTED_JOB is "Y"; applyStates and showJobAgain set the
      // same rule when a job is first shown or shown again.
      c_.jobCharge->readOnly = !(INV.QUOTED_JOB == "Y");
    } else if (n == "QuoteButton") {
      // Whether the job may become a quote is read from its despatch time as typed.
      if (!takeEntries()) return Level::Notify;
      c_.quote->text = switchQuote();
    } else if (n == "CheckChannel") {
      if (!takeEntries()) return Level::Notify;
      c_.checkChannel->text = "Normal Channel " + std::to_string(chooseJobChannel());
    } else if (n == "CreateTrigger") {
      window().updateAll();
      if (addDeliveryTrigger(INV.JOB_NO))
        tell("Trigger has been created", "Information");
      else
        tell("The DELIVERY trigger could not be created.", "Error");
    } else if (n == "Calculate") {
      if (!takeEntries()) return Level::Notify;
      // The two displayed charges are worked out again from INV only when the calculation reports
      // success; otherwise the old figures stay.
      if (calculateCharge(state, exFuel)) showCharges();
    } else if (n == "LegAdd" || n == "LegEdit" || n == "LegDelete") {
      legButton(n);
    } else if (n == "DriverAdd" || n == "DriverEdit" || n == "DriverDelete") {
      driverButton(n);
    } else if (n == "References" || n == "PodSignatures" || n == "Images" || n == "Containers" ||
               n == "Dimensions") {
      window().updateAll();
      openRelatedWindow(n);
      // The containers window may have changed the count. An empty result leaves the button's
      // caption as it was.
      if (n == "Containers")
        if (const auto caption = itemsFromContainers()) c_.containers->text = *caption;
    } else if (n == "PrintQuote") {
      // The quote is made from the job as stored, which must be held as a quote.
      window().updateAll();
      (void)booking::printQuoteOf(INV.JOB_NO, "Q");
    } else if (n == "AdditionalCharges") {
      window().updateAll();
      BrowseINV_ADDC(INV.JOB_NO);
    } else if (n == "ViewAudit") {
      window().updateAll();
      VIEWINVAUDIT(INV.JOB_NO);
    } else if (n == "CarrierDetails") {
      // The back-office library keeps the carrier invoices; it is opened by its name.
      window().updateAll();
      if (!callProcedure("BROWSEINV_CARRINV", std::to_string(INV.JOB_NO)))
        tell("The carrier invoices are not part of this program.", "Information");
    } else if (n == "EmailAddress") {
      window().updateAll();
      Get_INV_email_address();
    } else if (n == "JobNotes") {
      window().updateAll();
      JobNotes(INV.JOB_NO);
    } else if (n == "ExternalDocuments") {
      window().updateAll();
      externalDocuments();
    } else {
      return WindowManager::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

  // A resize (also the kept size the form opened at) reads both lists again.
  void reset(bool force) override {
    // Neither list is read again while the window is accepting all its fields, which spares the
    // queries in the middle of a save.
    if (legs && !acceptingAll()) loadLegs();
    if (!acceptingAll()) loadDriverRows();
    WindowManager::reset(force);
  }

  // A viewed job closes as Cancelled and never reaches okJob. Otherwise the form closes only on
  // SaveOutcome::Saved; any other outcome keeps it open, and Changed first reloads what the window
  // shows.
  int takeCompleted() override {
    if (state.request == Request::View) {
      checkJobDrivers(state, false);
      closeWindow(response::Cancelled);
      return Level::Benign;
    }
    // A job the save would take without a place to go, a weight or a reference is
    // saved only when the operator says so.
    if (const auto missing = missingJobDetails(state, INV);
        !isBilled(INV) && !missing.empty() && !askYesNo(missingDetailsQuestion(missing), "Confirm")) {
      // Reached when the operator answers No to the question. front() is valid here because the
      // condition has already ruled out an empty list.
      firstMissing(missing.front());
      return Level::Notify;
    }
    const SaveOutcome outcome = okJob(state, exFuel);
    if (outcome == SaveOutcome::Changed) showJobAgain();
    window().display();
    if (outcome != SaveOutcome::Saved) return Level::Notify;
    // The saved record is kept as this procedure's field history, the same store takeAlertKey
    // reads, so a later job can take single values from it.
    fieldHistory(procedure(), ACCESS_INV.meta()).assign(ACCESS_INV.buffer());
    ThisNetRefresh.send(kJobRefreshList);
    closeWindow(response::Completed);
    return Level::Benign;
  }

  // Ctrl+' in a job field puts back its value in the job last saved through the form.
  int takeAlertKey(Key key, Control* focus) override {
    // The key acts only on a writable field bound to the job buffer. Fields bound to form members,
    // such as the address codes, fall through to the base class.
    if (key != Key::CtrlApostrophe || !focus || focus->readOnly ||
        focus->binding.record() != ACCESS_INV.buffer())
      return JobFormWindow::takeAlertKey(key, focus);
    const auto& history = fieldHistory(procedure(), ACCESS_INV.meta());
    const table::FieldMeta* f = focus->binding.fieldMeta();
    // History and job buffer have the same record layout, so one field description serves as both
    // target and source.
    table::copyField(ACCESS_INV.buffer(), *f, history.get(), *f);
    window().display(*focus);
    return Level::Notify;
  }

 private:
  // The cursor to the entry of the first detail the operator chose to give.
  void firstMissing(const std::string& missing) {
    // The words are tested in order: a text with "delivery" goes to the town, one with "weight" to
    // the weight, and anything else to the reference. A new kind of missing detail needs its own
    // test, or the cursor lands on the reference.
    const char* name = missing.find("delivery") != std::string::npos ? "INV:TO_LOC"
                       : missing.find("weight") != std::string::npos ? "INV:WEIGHT"
                                                                     : "INV:REFERENCE";
    if (Control* c = window().find(name)) select(*c);
  }

  void showCharges() {
    exFuel = chargeExFuel(INV);
    clientChg = clientCharge(INV);
  }

  void applyStates() {
    Window& w = window();
    if (!(GLO.ENABLE_CONTAINERS == "Y")) w.hide(*c_.containers);
    if (!(GLO.ENABLE_DIMENSIONS == "Y")) w.hide(*c_.dimensions);
    c_.containers->text = containersCaption(jobContainerCount(INV.JOB_NO));
    c_.quote->text = quoteCaption(INV);
    // An empty status or "Q" leaves the quote button enabled; any other status disables it.
    if (!INV.STATUS.empty() && !(INV.STATUS == "Q"))
      w.disable(*c_.quote, "Only a job in operations or a quote changes between job and quote.");
    markRequiredReference(*c_.reference);
    c_.jobCharge->readOnly = !(INV.QUOTED_JOB == "Y");
    if (isBilled(INV))
      for (Control* b : {c_.ok, c_.legAdd, c_.legEdit, c_.legDelete}) w.disable(*b, kBilledJobWhy);
    // An invoiced job still in accounts takes and loses drivers; once the period end closed
    // it, its lines are only corrected.
    if (billedStatus(INV))
      for (Control* b : {c_.driverAdd, c_.driverDelete}) w.disable(*b, kBilledJobWhy);
    if (INV.STATUS == "Q" || isBilled(INV))
      w.disable(*c_.movePickup, INV.STATUS == "Q" ? "A quote keeps its addresses as quoted." : kBilledJobWhy);
    if (state.request != Request::Insert) {
      c_.clientCode->skip = true;
      c_.jobDate->skip = true;
    }
    w.title = state.request == Request::View     ? "View Record"
              : state.request == Request::Insert ? "Adding a Job Record"
                                                 : "Changing a Job Record";
    if (state.request == Request::View) w.subject = "Job Record " + std::to_string(INV.JOB_NO);
  }

  // An empty code is accepted as it is. Otherwise the look-up, clientAccepted and clientEvent run
  // in that order, and the first to fail sends the cursor back to the code.
  int clientCode() {
    if (INV.CLIENT_CODE.empty()) return Level::Benign;
    if (!lookUpClient(state.request == Request::View)) {
      select(*c_.clientCode);
      window().display();
      return Level::Notify;
    }
    // clientAccepted is left out while all fields are being accepted, so it answers the operator's
    // own entry and not OK; clientEvent below runs in both cases.
    if (!acceptingAll() && !clientAccepted(state)) {
      select(*c_.clientCode);
      window().display();
      return Level::Notify;
    }
    if (!clientEvent(state)) {
      select(*c_.clientCode);
      window().display();
      return Level::Notify;
    }
    window().display();
    return Level::Benign;
  }

  void legButton(const std::string& n) {
    window().updateAll();
    // The leg form works over the thread's shared buffers, so the job is copied before the call
    // and put back after it. Without this, entries not yet saved could be lost.
    const dict::INV_Record job = INV;
    if (n == "LegAdd") {
      const auto position = nextLegPosition(INV.JOB_NO);
      if (!position) return;
      // Defaults only: the leg's position is given above.
      (void)ACCESS_INV_FOJ.tryPrimeRecord();
      GLOBALREQUEST = request::Insert;
      UpdateINV_FOJ(INV.JOB_NO, *position);
    } else {
      // With no leg selected the button does nothing. For edit and delete the position is passed
      // as 0, since the fetched leg already has one.
      if (!legs->fetchSelected()) return;
      GLOBALREQUEST = n == "LegEdit" ? request::Change : request::Delete;
      UpdateINV_FOJ(INV.JOB_NO, 0);
    }
    INV = job;
    if (!isBilled(INV)) {
      const auto now = readLegs(INV.JOB_NO);
      state.legWaiting = legWaitingSum(now);
      // The count is compared with the legs the job opened with. A job opened with two legs and
      // given a third has 3 against 2, so Cancel is switched off. Removing that leg again does not
      // switch it back on here.
      if (now.size() != state.opening.legs.size()) {
        state.cancelAllowed = false;
        window().disable(*c_.cancel, kMustSaveJobWhy);
      }
      recomputeWaitingTime(state);
    }
    loadLegs();
  }

  void loadLegs() {
    // The highest position must start again at 0 for each load. If leg 3 of three were deleted
    // without this, the computed column would show 3 on both remaining rows.
    legHighest = 0;
    legs->load();
  }

  Control* driverList() override { return c_.driverList; }

  // The cells follow the header list in UPDATEINVSTD, from "Driver" to "Holds"; change both
  // together. The mobile phone costs one query for each row.
  std::vector<std::string> driverCells(const dict::INV_DRIV_Record& r) override {
    return {format(static_cast<long long>(r.DRIVER_CODE), "@n7"),
            format(r.PAY_OVERRIDE.value(), "@n-10.2"),
            format(r.JOB_REVENUE.value(), "@n-10.2b"),
            format(r.JOB_REVENUE_PERCENT.value(), "@n7.2b"),
            std::string(r.CASH_CODE_FLAG != 0 ? "Y" : ""),
            driverMobilePhone(r.DRIVER_CODE),
            format(static_cast<long long>(r.JOB_NO), "@n13"),
            std::string(jobrules::lineWord(r))};
  }

  // Only a job with an empty status is checked. The check may withdraw the right to cancel, and
  // the button then follows state.cancelAllowed.
  void driverLineWritten() override {
    if (!INV.STATUS.empty()) return;
    checkJobDrivers(state, true);
    if (!state.cancelAllowed) window().disable(*c_.cancel, kMustSaveJobWhy);
  }

  // After a save refused because another user changed the job: the form shows the job
  // as it is stored now.
  void showJobAgain() {
    markShown();
    showCharges();
    statusText = jobStatusText(INV);
    (void)fetchClient(INV.CLIENT_CODE.clip());
    c_.jobCharge->readOnly = !(INV.QUOTED_JOB == "Y");
    c_.quote->text = quoteCaption(INV);
    loadLegs();
    loadDriverRows();
  }

  JobFormLayout& c_;
};

std::string driverMobilePhone(std::int16_t driver) {
  // END_DATE IS NULL gives 1 for a row without an end date and 0 for one with it, so descending
  // order puts an open row first and an ended row is used only when there is no open one. A failed
  // query or no row gives an empty text.
  if (ACCESS_DRIVFILE.sendSql(
          "SELECT * FROM drivfile WHERE DRIVER_CODE = ? ORDER BY END_DATE IS NULL DESC LIMIT 1",
          {static_cast<int>(driver)}) != 0 ||
      ACCESS_DRIVFILE.nextRow() != 0)
    return "";
  return DRIVFILE.MOBILE_PHONE.clip();
}

}  // namespace

// The form is made on an empty layout, because build needs the form's members to bind to. The leg
// list comes after build, since it needs layout.legList.
void UPDATEINVSTD() {
  Window w("Job Record ", {0, 0, 640, 460});
  JobFormLayout layout;
  JobForm form(w, layout);
  layout.build(w, form.exFuel, form.clientChg, form.statusText, form.puCode, form.delCode);
  SqlList legs(w, *layout.legList, ACCESS_INV_FOJ, "FOJ");
  legs.addColumn(
      "Pos", legs.addSelectField(&dict::INV_FOJ_Record::POSITION, dict::INV_FOJ_Record::JOB_NO_KEY), "@n3");
  legs.addColumn("A", legs.addSelectField(&dict::INV_FOJ_Record::TO_ACTION), "@s1");
  booking::explainStopAction(legs.model().columns.back());
  legs.addColumn("Items", legs.addSelectField(&dict::INV_FOJ_Record::ITEMS), "@n7b");
  legs.addColumn("Weight", legs.addSelectField(&dict::INV_FOJ_Record::WEIGHT), "@n10.1b");
  legs.addColumn("Cubic", legs.addSelectField(&dict::INV_FOJ_Record::CUBIC), "@n10.3b");
  legs.addColumn("Town/Suburb", legs.addSelectField(&dict::INV_FOJ_Record::TO_LOC), "@s15");
  legs.addColumn("Details", legs.addSelectField(&dict::INV_FOJ_Record::TO_DET1), "@s25");
  legs.addColumn("", legs.addSelectField(&dict::INV_FOJ_Record::TO_DET2), "@s25");
  legs.addColumn("", legs.addSelectField(&dict::INV_FOJ_Record::TO_DET3), "@s25");
  legs.addColumn("Date", legs.addSelectField(&dict::INV_FOJ_Record::TO_DATE), "@d6");
  legs.addColumn("Time", legs.addSelectField(&dict::INV_FOJ_Record::TO_TIME), "@t1");
  legs.addColumn("Job No.", legs.addSelectField(&dict::INV_FOJ_Record::JOB_NO), "@n13");
  // This must stay the last column: onRow writes its figure into row.cells.back().
  legs.addComputedColumn("Pos", 0, 'R');
  legs.onRow = [&form](ListRow& row, const void* record) {
    const auto& leg = *static_cast<const dict::INV_FOJ_Record*>(record);
    // Keeps a running maximum in load order: positions 2, 1, 3 show 2, 2, 3 in the computed
    // column.
    form.legHighest = std::max<long long>(form.legHighest, leg.POSITION);
    row.cells.back().text = format(form.legHighest, "@n3");
  };
  for (const char* header : {"Driver", "Pay", "Revenue", "% Rev", "CC", "Mobile Phone", "Job No.", "Holds"})
    w.listOf(*layout.driverList).columns.push_back({header});
  form.legs = &legs;
  form.setOkControl(layout.ok);
  form.setFirstField(layout.clientCode);
  form.run();
}
