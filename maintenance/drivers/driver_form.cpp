// UpdateDRIVFILE: the driver form. Three tabs of the driver's own fields (general, pay
// parameters, vehicle and device details) and four tabs listing his pay history, daily
// log, extra payments and extra deductions, with the forms of those rows behind their
// buttons; a button opens the driver's jobs.
#include <array>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/ratedates.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "services/settings/company_row.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace {

// One list tab: the rows of one table under the form's driver, and the buttons that
// open the form of a row (none for the log).
struct DriverRows {
  // The browse is a local variable of UpdateDRIVFILE, so this pointer is good only until that
  // function returns.
  KeyBrowse* rows = nullptr;
  // Gives loadList the table's record buffer, and its address tells setDriverCode which table's
  // driver code to fill.
  table::FileAccess* access = nullptr;
  // When null, the list is for looking only: callRowForm returns at once.
  void (*form)() = nullptr;
  // The three buttons may be null, as they are for the log, so loops over them test the pointer
  // first.
  Control* insert = nullptr;
  Control* change = nullptr;
  Control* remove = nullptr;
};

// The base class handles the driver's own record. This class adds the four lists, which depend on
// the driver code in DRIVFILE, and the checks on single fields. The row forms and selection
// windows share global record buffers with it, so it copies DRIVFILE before such a call and puts
// it back afterwards.
class DriverForm : public RecordForm {
 public:
  DriverForm(Window& w)
      : RecordForm("UpdateDRIVFILE", w, RELATE_DRIVFILE, FormStyle::B, maint::kDriverRefreshList) {
    setActionWords("Adding a Driver Record", "Changing a Driver Record");
  }

  // The order matters for the first place only: findPayPeriod sends the typed date to lists[0],
  // which has to be the pay history.
  std::array<DriverRows, 4> lists;  // pay history, log, extra payments, extra deductions
  // This and the control pointers below are filled in by UpdateDRIVFILE before run(). Set
  // voluntary and taxRate together, because clearTaxRateUnlessVoluntary uses taxRate without
  // testing it.
  Control* voluntary = nullptr;
  Control* taxRate = nullptr;
  Control* startDate = nullptr;
  Control* rateDate1 = nullptr;
  Control* rateDate2 = nullptr;
  Control* vipPercent = nullptr;
  Control* commission = nullptr;
  Control* jobs = nullptr;
  Control* historyLocator = nullptr;
  // The locator entry is bound to this member, so the typed date lands here and not in the
  // driver's record.
  Date historyFrom;  // the pay period typed into "Search for Date"

 protected:
  // The lists are loaded only after the base class has started up well, since they take their
  // driver code from DRIVFILE. Any other level goes straight back to the caller with nothing
  // loaded.
  int init() override {
    const int level = RecordForm::init();
    if (level != Level::Benign) return level;
    if (request() == request::View) {
      for (auto& l : lists)
        for (Control* b : {l.insert, l.change, l.remove})
          if (b) window().hide(*b);
      // Set after RecordForm::init, so that this setting has the last word on the entry.
      if (historyLocator) historyLocator->readOnly = false;  // finding a period is no change
    }
    loadLists();
    // The mark is taken after loading, so that later refresh checks compare against the data now
    // on screen.
    ThisNetRefresh.markNow(mark_);
    return level;
  }

  // Events are tried in a fixed order: refresh check, date locator, the four lists, then the base
  // class. A step that returns Notify ends the handling, so the later ones never see that event.
  int takeEvent(const Event& e) override {
    // Coming back to the window counts as well as an explicit refresh, but the reload happens only
    // if needReset finds that something in kDriverDependencies calls for it.
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, maint::kDriverDependencies))
      reset(true);
    // Caught before the lists see it, because the history browse has this entry as its locator and
    // needs the date in key form, which findPayPeriod prepares.
    if (historyLocator && e.kind == EventKind::Accepted && e.control == historyLocator->id) {
      findPayPeriod(e);
      return Level::Notify;
    }
    // A list that handles an event normally ends it here. NewSelection is the exception: the list
    // takes it and the other lists and the base class still get it.
    for (auto& l : lists)
      if (l.rows->takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return RecordForm::takeEvent(e);
  }

  void reset(bool force) override {
    RecordForm::reset(force);
    // While the form is accepting all its fields, the lists are left alone and the mark stays old,
    // so a needed reload is still noticed later.
    if (!acceptingAll()) {
      loadLists();
      ThisNetRefresh.markNow(mark_);
    }
  }

  int takeSelected(Control& c) override {
    // Passing through the unticked box clears the rate as unticking it does.
    if (voluntary && c.id == voluntary->id) clearTaxRateUnlessVoluntary();
    return RecordForm::takeSelected(c);
  }

  // Handles the fields with rules of their own and the buttons. A branch that returns Notify keeps
  // the base class from going on with the control; the others fall through to it.
  int takeAccepted(Control& c) override {
    if (voluntary && c.id == voluntary->id) {
      // No return here: after the rate is settled, the tick box still gets the base class's normal
      // handling.
      clearTaxRateUnlessVoluntary();
    } else if ((vipPercent && c.id == vipPercent->id) || (commission && c.id == commission->id)) {
      // Both percentages share one check, and the control decides which column name is looked up.
      // The index found is raised by one to give the number validateField takes, so index 0 is
      // passed as 1. Any result but 0 puts the user back on the field.
      const char* field = c.id == vipPercent->id ? "TT_VIP_PER" : "COMM_RATE";
      if (ACCESS_DRIVFILE.validateField(ACCESS_DRIVFILE.meta().fieldIndex(field) + 1) != 0) {
        select(c);
        return Level::Notify;
      }
    } else if ((rateDate1 && c.id == rateDate1->id) || (rateDate2 && c.id == rateDate2->id)) {
      // Checked as it is entered; a date kept after a cancelled selection still saves.
      if (!acceptingAll() &&
          !knownRateDate(c.id == rateDate1->id ? DRIVFILE.RATE_DATE1 : DRIVFILE.RATE_DATE2)) {
        // Redraws before returning to the date, since a selection window may have been open in
        // between.
        window().display();
        select(c);
        return Level::Notify;
      }
      // Shows the date chosen in the selection, which knownRateDate wrote into DRIVFILE and not to
      // the screen.
      window().display();
    } else if (jobs && c.id == jobs->id) {
      openDriverJobs();
      return Level::Notify;
    } else {
      // Finds the list that owns the pressed button. The same pointer then tells callRowForm
      // whether to insert, change or delete.
      for (auto& l : lists)
        for (Control* b : {l.insert, l.change, l.remove})
          if (b && c.id == b->id) {
            callRowForm(l, *b);
            return Level::Notify;
          }
    }
    return RecordForm::takeAccepted(c);
  }

  // Runs before the record is saved. A blank start date on a new driver becomes today's date,
  // while on an existing driver it stops the save and sends the user to the field. Deleting and
  // viewing skip the test.
  int takeCompleted() override {
    if ((request() == request::Insert || request() == request::Change) && DRIVFILE.START_DATE.empty()) {
      if (request() == request::Insert) {
        DRIVFILE.START_DATE = Date::today();
        window().display();
      } else {
        message("Please enter a driver start date.", "Information", Icon::Information);
        if (startDate) select(*startDate);
        return Level::Notify;
      }
    }
    return RecordForm::takeCompleted();
  }

 private:
  // The date is read through the entry's picture; the list is positioned on it as a
  // value of the key, then the entry shows the date as typed again.
  void findPayPeriod(const Event& e) {
    std::string why;
    // setValue turns the typed text into a date through the entry's picture. On refusal the entry
    // is redrawn and the list stays where it was.
    if (e.hasValue && !window().setValue(*historyLocator, e.value, &why)) {
      window().display(*historyLocator);
      message(why, "Invalid Entry", Icon::Exclamation);  // a refused entry always says why
      return;
    }
    // A copy of the event carries the date as the SQL text of historyFrom, in place of what was
    // typed. A blank date is sent as an empty string.
    Event located = e;
    located.hasValue = true;
    located.value = historyFrom.empty() ? std::string() : historyFrom.toSql();
    lists[0].rows->takeEvent(located);
    // The list may have changed the entry's text while using it as locator, so it is redrawn from
    // historyFrom.
    window().display(*historyLocator);
  }

  void clearTaxRateUnlessVoluntary() {
    // The tick is copied from the screen into DRIVFILE first; otherwise the test below would see
    // the old value. For example, with a rate of 20.00, unticking the box stores 0 in the field
    // and the rate becomes 0.
    window().update(*voluntary);
    if (DRIVFILE.VOLUNTARY_AGREEMENT != 0) return;
    DRIVFILE.TAX_RATE = Decimal(0);
    window().display(*taxRate);
  }

  // A blank date, or one of RATEDATES, passes; another opens the rate-date selection,
  // whose choice replaces it. False when the selection was cancelled.
  bool knownRateDate(Date& date) {
    // The date is passed by reference to the driver's own field, so a choice made in the selection
    // changes the record directly. A blank date needs no lookup.
    if (date.empty()) return true;
    RATEDATES.RATE_DATE = date;
    if (ACCESS_RATEDATES.tryFetch(RATEDATES.RATE_DATE_KEY) == Level::Benign) return true;
    // A form that is only being viewed never opens the selection; an unknown date simply fails.
    if (request() == request::View) return false;
    GLOBALREQUEST = request::Select;
    SELECTRATEDATES();
    // The response is tested before the date is copied, so a cancelled selection leaves the
    // entered date untouched.
    if (GLOBALRESPONSE != response::Completed) return false;
    date = RATEDATES.RATE_DATE;
    return true;
  }

  // The driver's jobs, for the code on screen; the driver's buffer is kept as it is.
  void openDriverJobs() {
    // Stops if the entries can't be taken. Otherwise DRIVFILE now holds what is on screen, and the
    // code passed on below is the one the user sees.
    if (!takeEntries()) return;
    const dict::DRIVFILE_Record driver = DRIVFILE;
    // The procedure takes its argument as text: driver 412 is passed as "412". The cast picks the
    // integer overload of to_string.
    const std::string code = std::to_string(static_cast<int>(DRIVFILE.DRIVER_CODE));
    // GLO.SYSTEM_VERSION, clipped of padding, chooses between two job lists that are called by
    // name with the same argument.
    ui::callProcedure(GLO.SYSTEM_VERSION.clip() == "ZENTA" ? "BROWSEINVDRIVER_ZENTA" : "BROWSEINVDRIVER_STD",
                      code);
    // Puts back the buffer, including edits not yet saved, in case the job list read other drivers
    // into it.
    DRIVFILE = driver;
    window().display();
  }

  // Opens the row form for one list, then restores the driver and reloads the list. It runs in
  // this order: take the screen entries, copy DRIVFILE, prepare the row, call the form, read its
  // response, put DRIVFILE back.
  void callRowForm(DriverRows& l, Control& button) {
    if (request() == request::View || !l.form) return;
    // Has to come before the copy, or entries typed but not yet taken would be lost when the copy
    // is put back.
    window().updateAll();
    const dict::DRIVFILE_Record driver = DRIVFILE;
    int req = request::Insert;
    if (&button == l.insert) {
      (void)l.access->primeRecord();  // a failed numbering has shown its message
      // Set after priming, so the new row belongs to this driver whatever priming left in the
      // field.
      setDriverCode(*l.access, driver.DRIVER_CODE);
    } else {
      // With no row selected, as in an empty list, there is nothing to change or delete and the
      // form is not opened.
      if (!l.rows->fetchSelected()) return;
      req = &button == l.change ? request::Change : request::Delete;
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    l.form();
    // Kept in a local at once, because GLOBALRESPONSE is shared and the calls below could
    // overwrite it.
    const bool done = GLOBALRESPONSE == response::Completed;
    // Needed because the payment and deduction forms look up driver codes in this same DRIVFILE
    // buffer and may leave another driver there.
    DRIVFILE = driver;
    // The row just saved is still in the table's buffer, so the list can go to it. After a delete
    // there is no such row.
    if (done && req != request::Delete) l.rows->reselectBuffer();
    loadList(l);
    window().display();
  }

  // Tables are told apart by the address of their access object. A new list tab needs a line here,
  // since an unmatched table is passed over silently and its list would get no driver code.
  static void setDriverCode(table::FileAccess& access, std::int16_t code) {
    if (&access == &ACCESS_DRIVHIST) DRIVHIST.DRIVER_CODE = code;
    if (&access == &ACCESS_DRIVLOG) DRIVLOG.DRIVER_CODE = code;
    if (&access == &ACCESS_AUXPAY) AUXPAY.DRIVER_CODE = code;
    if (&access == &ACCESS_AUXDED) AUXDED.DRIVER_CODE = code;
  }

  // Each list shows the rows under the driver code of the form as it stands.
  void loadList(DriverRows& l) {
    // The buffer is only borrowed to hand the driver code to setRange, so its contents are saved
    // first and put back before loading. This matters after callRowForm, which leaves the saved
    // row in it.
    const auto keep = table::RecordCopy(l.access->buffer(), l.access->meta().recordSize);
    setDriverCode(*l.access, DRIVFILE.DRIVER_CODE);
    // Reads the driver code from the buffer, so it must follow setDriverCode. The browses are
    // built on DRIVER_KEY, and the range covers its first part.
    l.rows->setRange(1);
    keep.copyTo(l.access->buffer());
    l.rows->load();
  }

  void loadLists() {
    for (auto& l : lists) loadList(l);
  }

  // Records when the lists were last loaded; init and reset renew it and takeEvent compares
  // against it.
  RefreshMark mark_;
};

using R = dict::DRIVFILE_Record;

// A field of the driver on `tab`, after its prompt when it has one.
template <typename T>
Control& field(FormFields<R>& f, Control& tab, T R::*member, const char* prompt, const char* picture) {
  // Lasts until the function returns, so both the prompt and the entry are made under the tab. The
  // helpers below create a single control and set its parent by hand.
  Holding on(f.window(), tab);
  return f.entry(member, picture, prompt);
}

// A tick box of the driver on `tab`, "1" ticked and "0" not.
template <typename T>
Control& tick(FormFields<R>& f, Control& tab, T R::*member, const char* text) {
  Control& c = f.check(member, text, "1", "0");
  c.parent = tab.id;
  return c;
}

Control& group(Window& w, Control& tab, const char* name, const char* text) {
  Control& g = w.group(name, text);
  g.parent = tab.id;
  return g;
}

}  // namespace

// Builds the window, points the form at its controls, and then runs it. Declaration order matters:
// the relations are opened first and so closed last, after the lists and the form that use them
// are gone.
void UpdateDRIVFILE() {
  std::array<table::RelationAccess*, 7> relations{&RELATE_AUXDED,    &RELATE_BRANCHES, &RELATE_CONTROL,
                                                  &RELATE_RATEDATES, &RELATE_DRIVLOG,  &RELATE_DRIVHIST,
                                                  &RELATE_AUXPAY};
  table::OpenRelations open(relations);
  (void)readCompanyRow();  // the deduction names; none: blank

  Window w("Driver Record", {0, 0, 460, 300});
  FormFields f(w, ACCESS_DRIVFILE, DRIVFILE);
  w.designedHeight = 300;
  // Created before the controls, so that their addresses can be stored in it as they are made.
  DriverForm form(w);
  Control& sheet = w.sheet("Sheet");

  Control& general = w.tab(sheet, "GeneralTab", "General");
  w.prompt("DRV:BRANCH:Prompt", "Company/Branch").parent = general.id;
  // The choices are empty here and come from BRANCHES through the FileDrop attached near the end.
  Control& branch = f.dropList(&R::BRANCH, {});
  branch.parent = general.id;
  Control& code = field(f, general, &R::DRIVER_CODE, "Driver Number", "@n_6b");
  field(f, general, &R::TRADE_NAME, "Trade Name", "@s35");
  field(f, general, &R::NAME, "Name", "@s30");
  field(f, general, &R::ADDR1, "Address 1", "@s30");
  field(f, general, &R::ADDR2, "", "@s30").tip = "Address, line 2";
  field(f, general, &R::PCODE, "Postcode", "@s4");
  field(f, general, &R::PHONE, "Phone No.", "@s14");
  field(f, general, &R::MOBILE_PHONE, "Mobile Phone", "@s14");
  field(f, general, &R::TAXFILE_NO, "Taxfile No.", "@s12");
  field(f, general, &R::ABN, "ABN", "@s15");
  tick(f, general, &R::GST_REGISTERED, "GST Registered");
  tick(f, general, &R::RCTI, "Recipient Created Tax Invoice");
  w.prompt("DRV:NOTES:Prompt", "Notes").parent = general.id;
  f.text(&R::NOTES).parent = general.id;
  field(f, general, &R::DOB, "Date of Birth", "@d6");
  form.startDate = &field(f, general, &R::START_DATE, "Date Started", "@d6");

  Control& pay = w.tab(sheet, "PayTab", "Pay Parameters");
  // The letters stored here are the ones the driver list spells out in its Pay Code column.
  Control& payCode = w.option(f.name(&R::PAY_CODE), "Pay Code", f.bind(&R::PAY_CODE));
  payCode.parent = pay.id;
  w.radio(payCode, "PayAward", "Award", "A");
  w.radio(payCode, "PayCommission", "Commission", "C");
  w.radio(payCode, "PayHourly", "Hourly", "H");
  w.radio(payCode, "PayWage", "Wage", "W");
  form.vipPercent = &field(f, pay, &R::TT_VIP_PER, "% on VIP Taxi Truck", "@n7.2b");
  form.vipPercent->tip = "This is only used if Driver is paid Award";
  form.voluntary = &tick(f, pay, &R::VOLUNTARY_AGREEMENT, "Voluntary Agreement");
  form.taxRate = &field(f, pay, &R::TAX_RATE, "Tax Rate (%)", "@n7.2b");
  form.taxRate->tip = "Only applies if \"Recipient Created Tax Invoice\" is ticked";
  field(f, pay, &R::FUEL_RATE, "Fuel Levy %", "@n7.2b");
  group(w, pay, "PayRatesGroup", "Pay Rates related to Pay Code ");
  form.commission = &field(f, pay, &R::COMM_RATE, "Commission Rate Percentage (%)", "@n7.2b");
  form.commission->tip = "This is also used for jobs that do not fall under the Award";
  field(f, pay, &R::PAY_RATE, "Hourly Rate or Wage for the Period", "@n10.2b");
  field(f, pay, &R::MINIMUM_PAY, "Minimum Guaranteed for each period", "@n10.2b");
  group(w, pay, "CostsDatesGroup", "Costs Dates");
  // The next three dates read as one sentence: costs of the first date apply up to the change
  // date, then those of the second. The first and last must exist in RATEDATES; the change date
  // between them is not looked up.
  form.rateDate1 = &field(f, pay, &R::RATE_DATE1, "Costs Dated", "@d6");
  field(f, pay, &R::RATE_DATE_CHANGE, "are applicable up to", "@d6");
  form.rateDate2 = &field(f, pay, &R::RATE_DATE2, "and then use Costs Dated", "@d6");
  Control& hours = w.option(f.name(&R::LOGFILE_HOURS_TO_USE), "When paying a driver for hours worked use",
                            f.bind(&R::LOGFILE_HOURS_TO_USE));
  hours.parent = pay.id;
  w.radio(hours, "HoursLog", "Log ON and Log OFF times", "LOG");
  w.radio(hours, "HoursJobs", "From First Pickup to Last Delivery", "JOBS");
  group(w, pay, "DeductionsGroup", "Pay Period Deductions");
  w.string("DeductionCaption", "Deduction Description").parent = pay.id;
  w.string("AmountCaption", "Amount").parent = pay.id;
  using Company = dict::CONTROL_Record;
  // These names come from the company row, which is why readCompanyRow is called before the window
  // is built.
  FormFields company(w, ACCESS_CONTROL, CONTROL);
  const std::array names{&Company::DRIV_DED1, &Company::DRIV_DED2, &Company::DRIV_DED3,
                         &Company::DRIV_DED4, &Company::DRIV_DED5, &Company::DRIV_DED6,
                         &Company::DRIV_DED7, &Company::DRIV_DED8, &Company::DRIV_DED9};
  // The two arrays are matched by position and must keep the same length and order. Index 2, for
  // example, shows the name in DRIV_DED3 beside the amount in PER_DED3, with a tip that begins
  // "Deduction 3".
  const std::array perDeductions{&R::PER_DED1, &R::PER_DED2, &R::PER_DED3, &R::PER_DED4, &R::PER_DED5,
                                 &R::PER_DED6, &R::PER_DED7, &R::PER_DED8, &R::PER_DED9};
  for (std::size_t i = 0; i < perDeductions.size(); ++i) {
    company.shown(names[i], "@s30").parent = pay.id;
    Control& amount =
        f.entry(perDeductions[i], "@n-10.2b", {},
                "Deduction " + std::to_string(i + 1) + ": the amount deducted every pay period");
    amount.parent = pay.id;
    amount.beside = true;  // in the row of its deduction's name
  }

  Control& other = w.tab(sheet, "OtherTab", "Other Details");
  group(w, other, "VehicleGroup", "Vehicle Details");
  field(f, other, &R::VEH_REG_NO, "Registration", "@s7");
  field(f, other, &R::VEH_DESCR, "Description", "@s20");
  field(f, other, &R::VEH_TYPE, "Type", "@s3");
  Control& typeNote = w.string("VehTypeNote", "e.g. 2T, UTE etc.");
  typeNote.parent = other.id;
  typeNote.beside = true;
  group(w, other, "LicenceGroup", "Licence Details");
  field(f, other, &R::LICENCE_NO, "Licence No.", "@s10");
  field(f, other, &R::LICENCE_CLAS, "Class", "@s3");
  group(w, other, "BankGroup", "Bank Details");
  field(f, other, &R::BANK_BSB, "Bank BSB", "@n06");
  field(f, other, &R::BANK_ACCT, "Bank Account", "@n_11b");
  field(f, other, &R::CHANNEL_NO, "Default Login Channel", "@n3b").tip =
      "when a daily login record is created";
  group(w, other, "RadioGroup", "Radio Equipment");
  field(f, other, &R::RADIO_MAKE, "Make", "@s10");
  field(f, other, &R::RADIO_SER_NO, "Serial No.", "@s15");
  group(w, other, "CapacityGroup", "Carrying Capacity");
  field(f, other, &R::VEH_MAX_WEIGHT, "Max Weight", "@n_11b").tip = "In Kilograms";
  field(f, other, &R::VEH_MAX_CUB, "Max Cubic", "@n5.1b").tip = "in Tonnes, e.g.  3.5";
  field(f, other, &R::VEH_MAX_LENGTH, "Max Length", "@n5.1b").tip = "In metres, e.g. 2.5";
  field(f, other, &R::VEH_MAX_WIDTH, "Max Width", "@n5.1b").tip = "In metres, e.g. 2.5";
  field(f, other, &R::VEH_MAX_HEIGHT, "Max Height", "@n5.1b").tip = "In metres, e.g. 2.5";
  group(w, other, "MdtGroup", "MDT installed/ ID");
  w.prompt("DRV:MDT_TYPE:Prompt", "Type").parent = other.id;
  f.dropList(&R::MDT_TYPE, {"", "ASP"}).parent = other.id;
  Control& mdt = w.option(f.name(&R::MDT_FLAG), "", f.bind(&R::MDT_FLAG));
  mdt.parent = other.id;
  w.radio(mdt, "MdtYes", "Yes", "Y");
  w.radio(mdt, "MdtNo", "No", "N");
  w.radio(mdt, "MdtFaulty", "Faulty", "F");
  field(f, other, &R::MDT_ID, "Unit ID", "@s20");
  field(f, other, &R::MDT_SERIAL_NO, "Serial No.", "@s20");

  // The pay history.
  Control& histTab = w.tab(sheet, "HistoryTab", "Driver Pay History");
  Control& histList = w.list("HistoryList");
  histList.parent = histTab.id;
  KeyBrowse history(w, histList, ACCESS_DRIVHIST, DRIVHIST.DRIVER_KEY);
  history.addColumn("Driver", &dict::DRIVHIST_Record::DRIVER_CODE, "@n_6", 20, 'R');
  history.addColumn("Pay Period", &dict::DRIVHIST_Record::PAY_PERIOD, "@d5-", 36);
  history.addColumn("Gross Pay", &dict::DRIVHIST_Record::PER_GROSS, "@n-10.2", 40, 'R');
  history.addColumn("Tax Amt.", &dict::DRIVHIST_Record::PER_TAX, "@n-10.2", 40, 'R');
  history.addColumn("Tax %", &dict::DRIVHIST_Record::TAX_PER, "@n7.2", 24, 'R');
  history.addColumn("GST Paid", &dict::DRIVHIST_Record::GST_AMT, "@n-10.2", 40, 'R');
  history.addColumn("Fuel Amt", &dict::DRIVHIST_Record::FUEL_AMT, "@n-10.2b", 40, 'R');
  using Hist = dict::DRIVHIST_Record;
  int deduction = 0;
  // The counter is raised before use, so the headings run from "Deduction 1" to "Deduction 9", not
  // the company's own deduction names.
  for (auto member : {&Hist::PER_DED1, &Hist::PER_DED2, &Hist::PER_DED3, &Hist::PER_DED4, &Hist::PER_DED5,
                      &Hist::PER_DED6, &Hist::PER_DED7, &Hist::PER_DED8, &Hist::PER_DED9})
    history.addColumn("Deduction " + std::to_string(++deduction), member, "@n-10.2", 40, 'R');
  Control& histInsert = w.button("HistoryInsert", "&Insert");
  Control& histChange = w.button("HistoryChange", "&Change");
  Control& histDelete = w.button("HistoryDelete", "&Delete");
  // The entry starts without a binding; it gets historyFrom once the form's pointers are filled
  // in.
  Control& histLocator = ui::CriteriaFields(w).entry(
      {"HistoryLocator:Prompt", "Search for Date", "HistoryLocator", Binding(), "@d6"});
  // The prompt is a control of its own and needs its parent set separately, or it would not belong
  // to the history tab.
  ui::CriteriaFields(w).promptOf(histLocator).parent = histTab.id;
  for (Control* c : {&histInsert, &histChange, &histDelete, &histLocator}) c->parent = histTab.id;
  history.setLocator(histLocator);

  // The daily log, only to look at.
  Control& logTab = w.tab(sheet, "LogTab", "Log History");
  Control& logList = w.list("LogList");
  logList.parent = logTab.id;
  // Has no buttons, so its entry in form.lists carries null pointers for the form and buttons.
  KeyBrowse log(w, logList, ACCESS_DRIVLOG, DRIVLOG.DRIVER_KEY);
  log.addColumn("Driver", &dict::DRIVLOG_Record::DRIVER_CODE, "@n_6", 20, 'R');
  log.addColumn("Date", &dict::DRIVLOG_Record::LOG_DATE, "@d5-", 36);
  log.addColumn("Log On", &dict::DRIVLOG_Record::LOG_ON, "@t1", 24);
  log.addColumn("Log Off", &dict::DRIVLOG_Record::LOG_OFF, "@t1", 24);
  log.addColumn("First Desp.", &dict::DRIVLOG_Record::FIRST_DESPATCH, "@t1", 24);
  log.addColumn("Last Desp.", &dict::DRIVLOG_Record::LAST_DESPATCH, "@t1", 24);
  log.addColumn("First P/Up", &dict::DRIVLOG_Record::FIRST_PICKUP, "@t1", 24);
  log.addColumn("Last Del.", &dict::DRIVLOG_Record::LAST_DELIVERY, "@t1", 24);
  log.addColumn("Not Working", &dict::DRIVLOG_Record::TIME_NOT_WORKING, "@t1", 24);

  // Extra payments and extra deductions.
  Control& payTab = w.tab(sheet, "AuxPayTab", "Aux Payments");
  Control& payList = w.list("AuxPayList");
  payList.parent = payTab.id;
  KeyBrowse payments(w, payList, ACCESS_AUXPAY, AUXPAY.DRIVER_KEY);
  payments.addColumn("Amount", &dict::AUXPAY_Record::PAY_AMT, "@n-10.2", 40, 'R');
  payments.addColumn("Stat", &dict::AUXPAY_Record::STATUS, "@s1", 14, 'C');
  payments.addColumn("Period", &dict::AUXPAY_Record::PERIOD_PAID, "@d5-", 36);
  payments.addColumn("Description", &dict::AUXPAY_Record::PAY_DESCR, "@s40", 160);
  Control& payAdd = w.button("AuxPayAdd", "&Add");
  Control& payChange = w.button("AuxPayChange", "&Change");
  Control& payDelete = w.button("AuxPayDelete", "&Delete");
  for (Control* c : {&payAdd, &payChange, &payDelete}) c->parent = payTab.id;

  Control& dedTab = w.tab(sheet, "AuxDedTab", "Aux Deductions");
  Control& dedList = w.list("AuxDedList");
  dedList.parent = dedTab.id;
  KeyBrowse deductions(w, dedList, ACCESS_AUXDED, AUXDED.DRIVER_KEY);
  deductions.addColumn("Amount", &dict::AUXDED_Record::DED_AMT, "@n-10.2", 40, 'R');
  deductions.addColumn("Stat", &dict::AUXDED_Record::STATUS, "@s1", 14, 'C');
  deductions.addColumn("Period", &dict::AUXDED_Record::PERIOD_DEDUCTED, "@d5-", 36);
  deductions.addColumn("Description", &dict::AUXDED_Record::DED_DESCR, "@s40", 160);
  Control& dedAdd = w.button("AuxDedAdd", "&Add");
  Control& dedChange = w.button("AuxDedChange", "&Change");
  Control& dedDelete = w.button("AuxDedDelete", "&Delete");
  for (Control* c : {&dedAdd, &dedChange, &dedDelete}) c->parent = dedTab.id;

  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});
  form.jobs = &w.button("DriverJobs", "Driver Jobs");
  form.historyLocator = &histLocator;
  histLocator.binding = Binding::local(form.historyFrom);
  // Filled in before run(), because init loads the lists through these pointers.
  form.lists = {
      DriverRows{&history, &ACCESS_DRIVHIST, &UpdateDRIVHIST, &histInsert, &histChange, &histDelete},
      DriverRows{&log, &ACCESS_DRIVLOG, nullptr, nullptr, nullptr, nullptr},
      DriverRows{&payments, &ACCESS_AUXPAY, &UpdateAUXPAY, &payAdd, &payChange, &payDelete},
      DriverRows{&deductions, &ACCESS_AUXDED, &UpdateAUXDED, &dedAdd, &dedChange, &dedDelete}};
  buttons.handTo(form);
  form.setFirstField(&code);
  // Fills the branch drop list from BRANCHES in COMPANY_KEY order. It is attached before run() and
  // has to stay alive until run() returns.
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  branches.attach(form);
  form.run();
}

void UPDATEDRIVFILE() { UpdateDRIVFILE(); }
