// UpdateINVzenta: the site edition's job form. It books the same job as the standard
// form, laid out for freight forwarding: customs dates and broker, a cross-reference
// number, shipment lines, pack IDs and an agent. The driver lines stay on the form until
// the save writes them with the job, in one transaction; shipment lines and pack IDs are
// written at once by their forms, after which the job must be saved (Cancel goes).
#include <algorithm>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_detail.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/tables/agent.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/customsf.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/servtype.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/booking_sql.h"
#include "jobs/booking/driver_lines.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_cancel.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_pricing.h"
#include "jobs/booking/job_save.h"
#include "jobs/booking/site_fields.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/booking/windows/external_documents.h"
#include "jobs/booking/windows/job_form_window.h"
#include "jobs/booking/windows/job_lookups.h"
#include "jobs/rules/job_holders.h"
#include "jobs/subrecords/detail_line_form.h"
#include "jobs/subrecords/pack_ids.h"
#include "jobs/subrecords/partner_document_view.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/pricing/pricing.h"
#include "services/settings/company_row.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::booking;

namespace {

// The form is constructed with this list, and takeCompleted sends the same one after a save.
constexpr const char* kSiteRefreshList =
    "|INV|INV_DETAIL|INV_DRIV|INV_PACKID|INV_DETAIL|INV_DRIV|INV_PACKID|SERVTYPE|CUSTOMSF|";
// The full form's rights: "Access", "Costing Information", "Delete Pack ID"; the short
// form's: "Access", "Delete Pack ID".
constexpr int kCostingRight = 1;
// These numbers are zero-based places in the lists given to protect(). "Delete Pack ID" is third
// in the full form and second in the short one, hence 2 and 1. A right inserted into a list shifts
// the numbers behind it.
constexpr int kDeletePackRight = 2;
constexpr int kShortDeletePackRight = 1;

// Each prefix has two characters because init cuts the stored number after the second one. A
// longer prefix would not come back whole when the job is opened again.
const std::vector<std::string> kXrefPrefixes = {"AE", "AI", "AT", "BJ", "CJ", "DC", "DD", "DE", "DJ", "DP",
                                                "DS", "JC", "JS", "LE", "LI", "LU", "LT", "LW", "MF", "MI",
                                                "MJ", "NH", "SB", "SE", "SI", "SJ", "SN", "ST", "TP"};

// Ties the agent table, its primary key and the selection window together for lookUpCode. The
// typed text is handed on to SELECTAGENT.
LookUpTable agentLookUp() {
  return {.access = ACCESS_AGENT, .key = AGENT.PRIMARY, .selection = [](const std::string& typed) {
            SELECTAGENT(typed);
          }};
}

// The declare functions fill these pointers while they build the window, and the form reads them
// later through a reference. A control that a form does not have stays null, as driverList does on
// the short form.
struct SiteControls {
  Control *clientCode = nullptr, *jobDate = nullptr, *xrefPre = nullptr, *reference = nullptr;
  Control *costCentre = nullptr, *costCentrePrompt = nullptr, *contact = nullptr, *contactPrompt = nullptr;
  Control *arrivalTime = nullptr, *clearedTime = nullptr;
  Control *lineList = nullptr, *lineAdd = nullptr, *lineEdit = nullptr, *lineDelete = nullptr;
  Control *packList = nullptr, *packAdd = nullptr, *packEdit = nullptr, *packDelete = nullptr;
  Control *driverList = nullptr, *serviceType = nullptr, *customs = nullptr, *preAlert = nullptr;
  Control *ok = nullptr, *cancel = nullptr;
};

// Serves both the full and the short form; the flag picks the procedure name and the rights, while
// the declare functions decide which controls exist. Fields live in INV, and the values that are
// not plain INV fields are members bound to the window.
class SiteJobForm : public JobFormWindow {
 public:
  // The short form shows no drivers, audit, partner values or extra charges, and has no
  // costing right of its own.
  SiteJobForm(Window& w, SiteControls& c, bool shortForm)
      : JobFormWindow(shortForm ? "UpdateINVzenta_short" : "UpdateINVzenta", w, kSiteRefreshList,
                      "You have decided not to create the job. No details of this job were ever recorded in "
                      "the database."),
        c_(c) {
    protect(shortForm ? rightNameList({"Access", "Delete Pack ID"})
                      : rightNameList({"Access", "Costing Information", "Delete Pack ID"}));
  }

  // The two halves of the cross-reference number are edited apart. init splits INV.XREF_JOB_NO
  // into them, and takeCompleted joins them before the save.
  std::string xrefPre, xrefPost, trucksMsg;
  // Set by runSiteJobForm before run(). init uses the lists and drops without a test; only reset
  // checks, and it checks lines alone.
  SqlList *lines = nullptr, *packs = nullptr;
  FileDrop *serviceTypes = nullptr, *customsForms = nullptr;

 protected:
  int init() override {
    // Set before anything else reads state, so that priming and the booking functions called later
    // know which edition they serve.
    state.siteEdition = true;
    if (takeRequest() != Level::Benign) return Level::Notify;
    if (state.request == Request::Insert) {
      if (primeNewJob(state)) {
        holdNewJob();
        // These defaults go in before takeOpeningCopy, so the opening copy already contains them
        // and they do not stand out as the operator's changes.
        INV.TIME_READY = Time::now();
        INV.CUSTOM_CLEARED_BY = "VTL";
      } else {
        // Number 0 marks the failed prime for refuseWithoutJobNumber below, which ends the form
        // before it opens.
        INV.JOB_NO = 0;
      }
    }
    takeOpeningCopy(state);
    // "AE12345" becomes "AE" and "12345". A value of two characters or fewer gives an empty second
    // half; the size test also keeps substr from being called past the end of a shorter value.
    xrefPre = clip(left(INV.XREF_JOB_NO.view(), 2));
    xrefPost = INV.XREF_JOB_NO.view().size() > 2 ? clip(INV.XREF_JOB_NO.view().substr(2)) : std::string();
    showCharges();
    statusText = jobStatusText(INV);
    (void)fetchClient(INV.CLIENT_CODE.clip());
    trucksMsg = requestedTrucksLine(INV.JOB_NO);
    (void)readCompanyRow();
    if (refuseWithoutJobNumber() != Level::Benign) return Level::Fatal;
    applyStates();
    // Both drops are attached before the window opens, so their lists belong to the form from its
    // first display.
    serviceTypes->attach(*this);
    customsForms->attach(*this);
    useDesignAsMinimum();
    addFormToolbar();
    // The result of open is kept and returned at the end, because the lists are filtered and
    // filled only after the window is open.
    const int level = WindowManager::open();
    lines->setWhere(table::eq(&dict::INV_DETAIL_Record::JOB_NO, INV.JOB_NO));
    packs->setWhere(table::eq(&dict::INV_PACKID_Record::JOB_NO, INV.JOB_NO));
    loadLists();
    return level;
  }

  // An accept from a control the rights or the job's state disabled does nothing.
  int takeEvent(const Event& e) override {
    // Control number 0 means the event has no control, so it is ruled out before the window is
    // asked for one.
    if (e.kind == EventKind::Accepted && e.control != 0 && !window().control(e.control).usable())
      return Level::Notify;
    return WindowManager::takeEvent(e);
  }

  // Look-ups return through afterLookUp, while other branches fall through to one redraw at the
  // end. Unknown names, and the customs dates during a full accept, go on to WindowManager.
  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    const bool viewing = state.request == Request::View;
    if (n == "Cancel") return cancel();
    if (n == "INV:CLIENT_CODE") return clientCode();
    if (n == "INV:SERVICE" || n == "INV:FR_LOC" || n == "INV:TO_LOC") {
      const bool made = n == "INV:SERVICE" ? lookUpService(viewing) : lookUpTown(n == "INV:FR_LOC", viewing);
      return afterLookUp(c, made);
    }
    if (n == "INV:AGENT_CODE") {
      // The look-up works on a copy, and INV takes the code only when one was chosen. Cancelling
      // leaves the typed code in place and returns the cursor to it; any other result lets the
      // entry stand.
      std::string code = INV.AGENT_CODE.clip();
      const auto result = lookUpCode(agentLookUp(), code, viewing);
      if (result == LookUpResult::Chosen) INV.AGENT_CODE = code;
      return afterLookUp(c, result != LookUpResult::Cancelled);
    }
    if (n == "PU_CODE" || n == "DEL_CODE") {
      if (acceptingAll()) return Level::Benign;  // a typed code is taken when it is left, not on OK
      // A reference to the member, so a code picked in the look-up can replace the typed one
      // before the address is filled.
      std::string& code = n == "PU_CODE" ? puCode : delCode;
      if (!lookUpAddressCode(code, viewing)) return afterLookUp(c, false);
      // The code is passed on before both members are emptied; clearing first would leave nothing
      // to fill from.
      fillAddressFromCode(clip(code), n == "PU_CODE");
      puCode.clear();
      delCode.clear();
    } else if (n == "MovePickup") {
      if (!takeEntries()) return Level::Notify;
      movePickupToDelivery();
    } else if (n == "INV:JOB_DATE") {
      jobDateAccepted(state);
    } else if (n == "INV:CUSTOM_ARRIVAL_DATE" && !acceptingAll()) {
      // Leaving a customs date moves the cursor on to its time. During a full accept this must not
      // happen, or the cursor would jump while OK is being handled.
      select(*c_.arrivalTime);
    } else if (n == "INV:CUSTOM_CLEARED_DATE" && !acceptingAll()) {
      select(*c_.clearedTime);
    } else if (n == "INV:TIME_DELIVERED") {
      siteTimeDeliveredAccepted();
    } else if (n == "Calculate") {
      if (!takeEntries()) return Level::Notify;
      priceSiteJob();
    } else if (n == "LineAdd" || n == "LineEdit" || n == "LineDelete") {
      lineButton(n);
    } else if (n == "PackAdd" || n == "PackEdit" || n == "PackDelete") {
      packButton(n);
    } else if (n == "DriverAdd" || n == "DriverEdit" || n == "DriverDelete") {
      driverButton(n);
    } else if (n == "EmailAddress" || n == "ViewAudit" || n == "ViewQdex" || n == "JobNotes" ||
               n == "AdditionalCharges" || n == "ExternalDocuments" || n == "PreAlert") {
      // The entries are brought into the buffers first, because the windows opened next read the
      // job from there.
      window().updateAll();
      openRelated(n);
      (void)fetchClient(INV.CLIENT_CODE.clip());
      // The window just closed may have moved the shared buffers or changed rows, so the client is
      // fetched and the lists are read again before the redraw.
      loadLists();
    } else {
      return WindowManager::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

  // The client is fetched again because its name and phone are shown straight from the CUSTFILE
  // buffer. Nothing is read while all fields are being accepted.
  void reset(bool force) override {
    if (!acceptingAll()) {
      (void)fetchClient(INV.CLIENT_CODE.clip());
      if (lines) loadLists();
    }
    WindowManager::reset(force);
  }

  // okJob runs for a viewed job too, but its outcome is then ignored and the form closes as
  // Cancelled. Otherwise only Saved closes the form and sends the refresh.
  int takeCompleted() override {
    // Must come before okJob, since the two halves exist only in the form until they are joined in
    // INV.
    INV.XREF_JOB_NO = clip(xrefPre) + clip(xrefPost);
    const SaveOutcome outcome = okJob(state, exFuel);
    if (state.request == Request::View) {
      closeWindow(response::Cancelled);
      return Level::Benign;
    }
    // INV has been replaced under the form, so the figures and texts derived from it, and the
    // three lists, are made again.
    if (outcome == SaveOutcome::Changed) {
      showCharges();
      statusText = jobStatusText(INV);
      loadLists();
    }
    window().display();
    if (outcome != SaveOutcome::Saved) {
      // A save can fail for other reasons as well. The cursor goes to the reference only when it
      // is required and still empty.
      if (CONTROL.REFERENCE_REQUIRED == "Y" && INV.REFERENCE.empty()) select(*c_.reference);
      return Level::Notify;
    }
    ThisNetRefresh.send(kSiteRefreshList);
    closeWindow(response::Completed);
    return Level::Benign;
  }

 private:
  // Shared ending of the look-ups: the window is redrawn either way, and a failed one also puts
  // the cursor back in the control and answers Notify.
  int afterLookUp(Control& c, bool made) {
    window().display();
    if (made) return Level::Benign;
    select(c);
    return Level::Notify;
  }

  void showCharges() {
    // INV_CHG contains the fuel surcharge and the additional charges, so both are taken off:
    // 150.00 with 20.00 fuel and 10.00 additional shows 120.00.
    exFuel = INV.INV_CHG.value() - INV.FUEL_SURCHARGE_AMT.value() - INV.ADDITIONAL_CHGS.value();
    clientChg = clientCharge(INV);
  }

  // The client charge from the client's rates, then the job cost from the driver cost
  // rates over the lines the form holds.
  void priceSiteJob() {
    // A billed job keeps its charge and cost; the button then changes nothing.
    if (isBilled(INV)) return;
    // priceJob comes first, starting from the charge shown in the window. showCharges then derives
    // both displayed figures from INV again, so they agree with the record.
    priceJob(exFuel);
    showCharges();
    services::CALCULATEDRIVERCOST(INV.INV_COST.value().toDouble());
  }

  void applyStates() {
    Window& w = window();
    if (GLO.HIDE_COST_CENTRE == "Y") {
      w.hide(*c_.costCentre);
      w.hide(*c_.costCentrePrompt);
      // The entry is disabled as well as hidden, so takeEvent also drops an accept that still
      // arrives for it.
      w.disable(*c_.costCentre, "Cost centres are switched off for this company.");
    }
    markRequiredReference(*c_.reference);
    if (isBilled(INV))
      for (Control* b : {c_.ok, c_.lineAdd, c_.lineEdit, c_.lineDelete}) w.disable(*b, kBilledJobWhy);
    // The print is found by name at run time. Testing for it here means openRelated calls it only
    // where it is registered.
    if (!findProcedure("PRINTCLIENTPREALERTSEL_ZENTA"))
      w.disable(*c_.preAlert, "The pre-alert and delivery note print is not installed.");
    if (state.request != Request::Insert) {
      c_.clientCode->skip = true;
      c_.jobDate->skip = true;
    }
    // A request that is none of the three keeps the title the window was made with.
    w.title = state.request == Request::View     ? "View Record"
              : state.request == Request::Insert ? "Adding a Job Record"
              : state.request == Request::Change ? "Changing a Job Record"
                                                 : w.title;
    if (state.request == Request::View) w.subject = "Job Record " + std::to_string(INV.JOB_NO);
  }

  int clientCode() {
    if (INV.CLIENT_CODE.empty()) return Level::Benign;
    const bool viewing = state.request == Request::View;
    if (!lookUpClient(viewing)) return afterLookUp(*c_.clientCode, false);
    // These steps answer the operator's own entry and are left out when OK accepts every field.
    // siteClientEvent below runs either way, so it also sees a code accepted by OK.
    if (!acceptingAll()) {
      if (!siteClientAccepted()) return afterLookUp(*c_.clientCode, false);
      // With a job date already present the cursor skips it and goes to the cross-reference
      // prefix.
      if (!INV.JOB_DATE.empty()) select(*c_.xrefPre);
    }
    if (!siteClientEvent(state)) return afterLookUp(*c_.clientCode, false);
    window().display();
    return Level::Benign;
  }

  // Rows written at once: from now on the job must be saved.
  void mustSave() {
    // Both are needed: the flag carries the rule in state, and the disabled button shows it with
    // the reason.
    state.cancelAllowed = false;
    window().disable(*c_.cancel, kMustSaveJobWhy);
  }

  void lineButton(const std::string& n) {
    window().updateAll();
    // The line form shares the job's buffers, so afterShipmentChange puts this copy back when the
    // form returns.
    const dict::INV_Record job = INV;
    // Stays 0 for edit and delete, where the line fetched from the list already has its position.
    std::uint8_t position = 0;
    if (n == "LineAdd") {
      // The line form primes the new line under the job and writes it only when saved.
      position = nextShipmentLinePosition(INV.JOB_NO);
      GLOBALREQUEST = request::Insert;
    } else {
      // With no line selected the function ends before GLOBALREQUEST is touched.
      if (!lines->fetchSelected()) return;
      GLOBALREQUEST = n == "LineEdit" ? request::Change : request::Delete;
    }
    UpdateINV_DETAIL(position);
    afterShipmentChange(job);
  }

  void packButton(const std::string& n) {
    window().updateAll();
    const dict::INV_Record job = INV;
    if (n == "PackAdd") {
      (void)ACCESS_INV_PACKID.tryPrimeRecord();  // defaults only
      GLOBALREQUEST = request::Insert;
    } else {
      // As with shipment lines, a button pressed with no pack ID selected opens nothing.
      if (!packs->fetchSelected()) return;
      GLOBALREQUEST = n == "PackEdit" ? request::Change : request::Delete;
    }
    UpdateINV_PACKID();
    afterShipmentChange(job);
  }

  // Common ending of the line and pack ID buttons. A cancelled subform leaves the totals and the
  // Cancel button alone; a completed one changes both unless the job is billed. The lists are read
  // again in either case.
  void afterShipmentChange(const dict::INV_Record& job) {
    // The answer is read first, since GLOBALRESPONSE is shared and any later window or call may
    // set it again.
    const bool completed = GLOBALRESPONSE == response::Completed;
    // The job must be back in INV before the recount, or the new totals would be overwritten by
    // the older copy.
    INV = job;
    if (completed && !isBilled(INV)) {
      recountShipmentTotals();
      mustSave();
    }
    loadLists();
  }

  void openRelated(const std::string& n) {
    if (n == "EmailAddress") {
      Get_INV_email_address();
    } else if (n == "ViewAudit") {
      VIEWINVAUDIT(INV.JOB_NO);
    } else if (n == "ViewQdex") {
      ViewQDEX(INV.JOB_NO);
    } else if (n == "JobNotes") {
      JobNotes(INV.JOB_NO);
    } else if (n == "AdditionalCharges") {
      BrowseINV_ADDC(INV.JOB_NO);
    } else if (n == "ExternalDocuments") {
      externalDocuments();
    } else if (n == "PreAlert") {
      // "job|type|client", the buffer holding what the window shows.
      window().updateAll();
      // For job 1234 of type FCL and client ABC the parameter reads "1234|FCL|ABC". The called
      // procedure depends on this order, so the parts cannot be swapped here alone.
      callProcedure("PRINTCLIENTPREALERTSEL_ZENTA",
                    std::to_string(INV.JOB_NO) + "|" + INV.JOB_TYPE.clip() + "|" + INV.CLIENT_CODE.clip());
    }
  }

  void loadLists() {
    lines->load();
    packs->load();
    loadDriverRows();
  }

  // Null on the short form, which declares no driver list, so the base class must be ready for
  // that.
  Control* driverList() override { return c_.driverList; }

  // The cells follow the headers set in declareListsAndCharges, from "Driver" to "Holds"; a change
  // to one needs the same change in the other.
  std::vector<std::string> driverCells(const dict::INV_DRIV_Record& r) override {
    return {format(static_cast<long long>(r.DRIVER_CODE), "@n7"),
            r.TRUCK_REG.clip(),
            r.TRUCK_SIZE.clip(),
            r.SERVICE.clip(),
            format(static_cast<long long>(r.JOB_NO), "@n13"),
            std::string(jobrules::lineWord(r))};
  }

  SiteControls& c_;
};

// The order of the calls here and in the other declare functions gives the controls their numbers,
// and runSiteJobForm places them in columns by number. A control moved to another function
// therefore moves on the screen.
void declareHeader(Window& w, SiteControls& c, SiteJobForm& form) {
  using R = dict::INV_Record;
  FormFields f(w, ACCESS_INV, INV);
  // A second set of fields over the client record: these show whatever CUSTFILE holds at the time,
  // which is why the form fetches the client again after other windows have run.
  FormFields client(w, ACCESS_CUSTFILE, CUSTFILE);
  f.entry(&R::JOB_NO, "@n_10", "Job Number").readOnly = true;
  f.shown(&R::BOOKED_VIA, "@s1");
  f.shown(&R::BOOKED_BY, "@s12", "Booked by:");
  w.displayString("INV_STATUS", Binding::local(form.statusText), "@s20");
  f.shown(&R::INVOICE_BILLED, "@n_10b");
  c.clientCode = &f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  client.shown(&dict::CUSTFILE_Record::NAME, "@s35");
  client.shown(&dict::CUSTFILE_Record::MISC, "@s60");
  client.shown(&dict::CUSTFILE_Record::PHONE, "@s20", "Phone");
  c.jobDate = &f.entry(&R::JOB_DATE, "@d6", "Job Date");
  // Bound to the form's member and not to INV, so a chosen prefix reaches the record only when
  // takeCompleted joins the halves.
  c.xrefPre = &ui::CriteriaFields(w).entry(ui::Criterion::dropList(
      "XJOB_PRE:Prompt", "XREF Job No.", "XJOB_PRE", Binding::local(form.xrefPre), kXrefPrefixes));
  w.entry("XJOB_POST", Binding::local(form.xrefPost), "@s8");
  c.reference = &f.entry(&R::REFERENCE, "@s20", "Reference");
  c.costCentre = &f.entry(&R::COST_CENTRE, "@s20", "Cost Centre");
  // The prompt is made together with its entry and found by name, so this must follow the line
  // above. applyStates needs it to hide the two together.
  c.costCentrePrompt = w.find("INV:COST_CENTRE:Prompt");
  c.contact = &f.entry(&R::CONTACT, "@s20", "Client Contact");
}

void declareAddresses(Window& w, SiteJobForm& form) {
  using R = dict::INV_Record;
  FormFields f(w, ACCESS_INV, INV);
  const std::string codeTip = "Use . (full stop) to view ALL codes.";
  f.group("PickupGroup", "Pickup Details", [&] {
    w.entry("PU_CODE", Binding::local(form.puCode), "@s10").tip = codeTip;
    f.entry(&R::FR_LOC, "@s30").tip = "Pickup City/Town/Suburb";
    // The loop takes its type from the listed fields, so the four detail lines must have the same
    // field type.
    for (auto line : {&R::FR_DET1, &R::FR_DET2, &R::FR_DET3, &R::FR_DET4}) f.entry(line, "@s30");
  });
  w.iconButton("MovePickup", ui::icon::MoveDown, "Move Pickup Details to Delivery Details");
  f.group("DeliveryGroup", "Delivery Details", [&] {
    w.entry("DEL_CODE", Binding::local(form.delCode), "@s10").tip = codeTip;
    f.entry(&R::TO_LOC, "@s30").tip = "Delivery City/Town/Suburb";
    for (auto line : {&R::TO_DET1, &R::TO_DET2, &R::TO_DET3, &R::TO_DET4}) f.entry(line, "@s30");
  });
  f.group("ServiceGroup", "Service Parameters", [&] {
    f.entry(&R::SERVICE, "@s10", "Service Code");
    f.entry(&R::ITEMS, "@n4b", "Items/Parcels");
    f.entry(&R::WEIGHT, "@n10.1b", "Weight (Kgs)").tip =
        "This is the \"dead weight\" of the goods to be carried";
    f.entry(&R::CUBIC, "@n10.3b", "Cubic Metres");
  });
}

void declareFreight(Window& w, SiteControls& c) {
  using R = dict::INV_Record;
  FormFields f(w, ACCESS_INV, INV);
  f.group("LineGroup", "Shipment Lines", [&] {
    c.lineList = &w.list("LineList");
    c.lineAdd = &w.button("LineAdd", "Add");
    c.lineEdit = &w.button("LineEdit", "Edit");
    c.lineDelete = &w.button("LineDelete", "Delete");
  });
  f.dropList(&R::JOB_SOURCE, {"Local", "Import", "Export", "Transit"}, "Job Class");
  f.dropList(&R::JOB_TYPE, {"LCL", "FCL", "LTL", "FTL", "LD", "OTH"}, "Type");
  // Declared without choices: the FileDrop built in runSiteJobForm fills this one from SERVTYPE
  // and the next from CUSTOMSF.
  c.serviceType = &f.dropList(&R::SERVICE_TYPE, {}, "Service Type");
  c.customs = &f.dropList(&R::CUSTOMS_FORMALITY, {}, "Customs Formalities");
  f.entry(&R::AGENT_CODE, "@s10", "Agent Code");
  // Each pair is the text shown and the value stored. init stores "VTL", so a new job starts on
  // the first choice.
  f.option(&R::CUSTOM_CLEARED_BY, "Customs Broker", {{"DOV", "VTL"}, {"TBN", "AGENT"}});
  f.entry(&R::CUSTOM_ARRIVAL_DATE, "@d6b", "Arrival at Customs");
  c.arrivalTime = &f.entry(&R::CUSTOM_ARRIVAL_TIME, "@t1b");
  f.entry(&R::CUSTOM_CLEARED_DATE, "@d6b", "Released from Customs");
  c.clearedTime = &f.entry(&R::CUSTOM_CLEARED_TIME, "@t1b");
  f.group("TimesGroup", "Dates and Times", [&] {
    f.entry(&R::PUP_REQ_DATE, "@d6b", "Required Pickup");
    f.entry(&R::PUP_REQ_TIME, "@t1b");
    f.entry(&R::DEL_REQ_DATE, "@d6b", "Required Delivery");
    f.entry(&R::DEL_REQ_TIME, "@t1b");
    f.entry(&R::DO_VALIDITY_DATE, "@d6b", "DO Validity Date");
    // The job date is entered in the header; here it is only displayed beside the ready time.
    f.shown(&R::JOB_DATE, "@d6b", "Job Ready");
    f.entry(&R::TIME_READY, "@t1b");
    f.entry(&R::DATE_DESPATCHED, "@d6b", "Despatched");
    f.entry(&R::TIME_DESPATCHED, "@t1b");
    f.entry(&R::DATE_PICKED_UP, "@d6b", "Picked Up");
    f.entry(&R::TIME_PICKED_UP, "@t1b").tip = "time the job was picked up";
    f.entry(&R::OFFLOAD_DATE, "@d6b", "ATA Consignee");
    f.entry(&R::OFFLOAD_TIME, "@t1b");
    f.entry(&R::DATE_DELIVERED, "@d6b", "Delivered");
    f.entry(&R::TIME_DELIVERED, "@t1b").tip = "time the job was delivered";
    f.entry(&R::POD_NAME, "@s20", "POD Name");
  });
}

void declareListsAndCharges(Window& w, SiteControls& c, SiteJobForm& form, bool shortForm) {
  using R = dict::INV_Record;
  FormFields f(w, ACCESS_INV, INV);
  f.group("PackGroup", "Pack ID's", [&] {
    c.packList = &w.list("PackList");
    c.packAdd = &w.button("PackAdd", "Add");
    c.packEdit = &w.button("PackEdit", "Edit");
    c.packDelete = &w.button("PackDelete", "Delete");
  });
  // On the short form c.driverList stays null and the driver buttons do not exist, so driverButton
  // is never reached from there.
  if (!shortForm) {
    f.group("DriverGroup", "Drivers on this Job", [&] {
      c.driverList = &w.list("DriverList");
      w.button("DriverAdd", "Add");
      w.button("DriverEdit", "Edit");
      w.button("DriverDelete", "Delete");
      w.displayString("REQ_TRUCKS_MSG", Binding::local(form.trucksMsg), "@s32");
    });
    for (const char* header : {"Driver", "Truck Reg", "Truck Size", "Service", "Job No", "Holds"})
      w.listOf(*c.driverList).columns.push_back({header});
  }
  f.group("InstructionGroup", "Driver Instructions",
          [&] { f.text(&R::DRIVER_INSTR).tip = "Driver instructions"; });
  f.group("CommentGroup", "Job Comment (prints on Invoice/Statement)", [&] { f.text(&R::COMMENT); });
  Control& autoCost = f.check(&R::MANUALLY_COSTED, "Auto Cost", "", "Y");
  Control& cost = f.entry(&R::INV_COST, "@n-10.2", "Job Cost");
  if (!shortForm) {  // the short form shows the cost to every operator
    // The cost, its prompt and the Auto Cost tick fall under the same right, so an operator
    // without it does not meet a part of the three.
    form.restrictControl(kCostingRight, cost, true);
    form.restrictControl(kCostingRight, *w.find("INV:INV_COST:Prompt"), true);
    form.restrictControl(kCostingRight, autoCost, true);
  }
  f.check(&R::QUOTED_JOB, "Auto Rate", "", "Y");
  ui::CriteriaFields(w).entry(
      {"INV_CHG_EXFUEL:Prompt", "Job Charge", "INV_CHG_EXFUEL", Binding::local(form.exFuel), "@n-10.2"});
  f.entry(&R::ADDITIONAL_CHGS, "@n-10.2", "Add. Charges").readOnly = true;
  f.entry(&R::GST_AMT, "@n-10.2", "GST charged", "this is NOT included in INV_CHG amount").readOnly = true;
  ui::CriteriaFields(w)
      .entry({"CLIENT_CHG:Prompt", "Client Charge", "CLIENT_CHG", Binding::local(form.clientChg), "@n$-13.2"})
      .readOnly = true;
  // The place of "Delete Pack ID" differs between the two rights lists. On the full form, place 1
  // is the costing right, so using the short form's number there would tie the button to the wrong
  // one.
  form.restrictControl(shortForm ? kShortDeletePackRight : kDeletePackRight, *c.packDelete, false);
}

// Declared last, so that every control from here on falls into the button column. The short form
// has no Calculate button, so priceSiteJob runs only from the full form.
void declareButtons(Window& w, SiteControls& c, bool shortForm) {
  w.button("JobNotes", "Record and Email Job Notes");
  w.button("ExternalDocuments", "External Documents").tip =
      "Display documents that whose name begins with the Job Number";
  if (!shortForm) {
    w.button("ViewAudit", "View &Audit");
    w.button("ViewQdex", "View QDEX values");
  }
  w.button("EmailAddress", "Email Address");
  c.preAlert = &w.button("PreAlert", shortForm ? "Print/Email Pre-Alert and/or Delivery Note"
                                               : "Email/Print Pre-Alert and/or Delivery Note");
  if (!shortForm) {
    w.button("AdditionalCharges", "Additional Charges");
    w.button("Calculate", "Calc&ulate Charge");
  }
  c.ok = &w.button("OK", "&OK");
  c.cancel = &w.button("Cancel", "&Cancel");
}

// The position and the pack ID are added with a job key, and the pack list also carries ID with
// its primary key. The other columns are plain fields of the row.
void declareListColumns(SqlList& lines, SqlList& packs) {
  lines.addColumn(
      "Pos", lines.addSelectField(&dict::INV_DETAIL_Record::POSITION, dict::INV_DETAIL_Record::JOB_NO_KEY),
      "@n3");
  lines.addColumn("Description", lines.addSelectField(&dict::INV_DETAIL_Record::DESCRIPTION), "@s60");
  lines.addColumn("Equipment Type", lines.addSelectField(&dict::INV_DETAIL_Record::CONT_TYPE), "@s30");
  lines.addColumn("Container No.", lines.addSelectField(&dict::INV_DETAIL_Record::CONTAINER_NO), "@s20");
  lines.addColumn("Bill Of Lading", lines.addSelectField(&dict::INV_DETAIL_Record::BILL_OF_LADING), "@s20");
  lines.addColumn("Weight", lines.addSelectField(&dict::INV_DETAIL_Record::WEIGHT), "@n10.1b");
  lines.addColumn("Items", lines.addSelectField(&dict::INV_DETAIL_Record::ITEMS), "@n6b");
  lines.addColumn("Length", lines.addSelectField(&dict::INV_DETAIL_Record::LENGTH), "@n6b");
  lines.addColumn("Width", lines.addSelectField(&dict::INV_DETAIL_Record::WIDTH), "@n6b");
  lines.addColumn("Height", lines.addSelectField(&dict::INV_DETAIL_Record::HEIGHT), "@n6b");
  lines.addColumn("Cubic", lines.addSelectField(&dict::INV_DETAIL_Record::CUBIC), "@n10.3");
  lines.addColumn("Truck Reg", lines.addSelectField(&dict::INV_DETAIL_Record::TRUCK_REG), "@s10");
  lines.addColumn("Job No.", lines.addSelectField(&dict::INV_DETAIL_Record::JOB_NO), "@n13");
  packs.addColumn(
      "Pack ID",
      packs.addSelectField(&dict::INV_PACKID_Record::PACK_ID, dict::INV_PACKID_Record::JOB_PACK_KEY), "@s20");
  packs.addColumn("Items", packs.addSelectField(&dict::INV_PACKID_Record::ITEMS), "@n6");
  packs.addColumn("Weight", packs.addSelectField(&dict::INV_PACKID_Record::WEIGHT), "@n-10.1");
  packs.addColumn("Cubic", packs.addSelectField(&dict::INV_PACKID_Record::CUBIC), "@n-10.3");
  packs.addColumn("Length", packs.addSelectField(&dict::INV_PACKID_Record::LENGTH), "@n10.2");
  packs.addColumn("UoM", packs.addSelectField(&dict::INV_PACKID_Record::LENGTH_UOM), "@s3");
  packs.addColumn("Width", packs.addSelectField(&dict::INV_PACKID_Record::WIDTH), "@n10.2");
  packs.addColumn("UoM", packs.addSelectField(&dict::INV_PACKID_Record::WIDTH_UOM), "@s3");
  packs.addColumn("Height", packs.addSelectField(&dict::INV_PACKID_Record::HEIGHT), "@n10.2");
  packs.addColumn("UoM", packs.addSelectField(&dict::INV_PACKID_Record::HEIGHT_UOM), "@s3");
  packs.addColumn("Reason Code", packs.addSelectField(&dict::INV_PACKID_Record::REASON_CODE), "@s20");
  packs.addColumn("JOB_NO", packs.addSelectField(&dict::INV_PACKID_Record::JOB_NO), "@n_10");
  packs.addColumn("ID",
                  packs.addSelectField(&dict::INV_PACKID_Record::ID, dict::INV_PACKID_Record::PRIMARY_KEY),
                  "@n_10");
}

}  // namespace

namespace {

// Sequence matters here: the form needs the window, the declare functions need the form's members
// to bind to, and the lists and drops need the controls those functions made.
void runSiteJobForm(bool shortForm) {
  Window w("Job Record (ZENTA)", {0, 0, 720, 480});
  SiteControls c;
  SiteJobForm form(w, c, shortForm);
  declareHeader(w, c, form);
  declareAddresses(w, form);
  // Controls are numbered in the order they are made, so count() + 1 is the number of the next
  // one: with 40 controls declared, the freight part starts at 41.
  const int freightFrom = w.count() + 1;
  declareFreight(w, c);
  const int chargesFrom = w.count() + 1;
  declareListsAndCharges(w, c, form, shortForm);
  // The column test goes from the highest start downwards. With starts at 41, 80 and 120, control
  // 90 is below 120 but not below 80, so it goes to column 2; controls below 41 go to column 0.
  const int buttonsFrom = w.count() + 1;
  declareButtons(w, c, shortForm);
  // Laid out by the renderer: header and addresses; shipment lines, freight and times;
  // pack IDs, drivers, texts and charges; the button column.
  for (Control& k : w.controls())
    k.column = k.id >= buttonsFrom ? 3 : k.id >= chargesFrom ? 2 : k.id >= freightFrom ? 1 : 0;
  // The lists attach to controls already declared. They are locals, like the form, and stay alive
  // until run() returns.
  SqlList lines(w, *c.lineList, ACCESS_INV_DETAIL, "IDET");
  SqlList packs(w, *c.packList, ACCESS_INV_PACKID, "IPK");
  declareListColumns(lines, packs);
  FileDrop serviceTypes(*c.serviceType, ACCESS_SERVTYPE, dict::SERVTYPE_Record::DESCRIPTION_KEY,
                        "DESCRIPTION");
  FileDrop customsForms(*c.customs, ACCESS_CUSTOMSF, dict::CUSTOMSF_Record::DESCRIPTION_KEY, "DESCRIPTION");
  // All four pointers must be set before run(), because init attaches the drops and filters the
  // lists.
  form.lines = &lines;
  form.packs = &packs;
  form.serviceTypes = &serviceTypes;
  form.customsForms = &customsForms;
  form.setOkControl(c.ok);
  form.setFirstField(c.clientCode);
  form.run();
}

}  // namespace

// Both entry points share one builder; the flag alone decides which controls, rights and procedure
// name the form gets.
void UpdateINVzenta() { runSiteJobForm(false); }
void UpdateINVzenta_short() { runSiteJobForm(true); }
