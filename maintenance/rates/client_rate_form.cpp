// UpdateRATES: one client charge rate, and the list of its weight breaks.
#include <array>

#include "dictionary/reads/rates_wbreak.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_form.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

// Edits one RATES record together with the RATES_WBREAK rows that carry its REC_ID. runRateForm()
// builds the window, hands the form its break list and Add button, and returns the id of a rate it
// inserted. An accepted control comes first to ClientRateForm, which handles the break buttons
// itself, stores the check box and leaves the key look-ups to RateForm. RATES is a global buffer,
// so it is saved and put back around the nested weight break form.
class ClientRateForm : public maintenance::RateForm<dict::RATES_Record> {
 public:
  explicit ClientRateForm(Window& w)
      : maintenance::RateForm<dict::RATES_Record>("UpdateRATES", w, RELATE_RATES,
                                                  "|RATES|RATES_WBREAK|RATES_WBREAK|", RATES, "Rate") {}
  SqlList* breaks = nullptr;
  Control* breakAdd = nullptr;
  // Stays 0 unless an insert completes, so 0 tells the caller of runRateForm() that no new rate
  // was made.
  std::uint32_t inserted = 0;
  // The check box's own value: ticking it stores 'Y' and clearing it '0' in the rate,
  // and a rate left alone keeps what it holds.
  std::string wtimeDisc;

 protected:
  // The order matters: the filter and the check box value are taken from RATES first, the base
  // form opens next, and the list is loaded last, when its filter is already in place.
  // runRateForm() must have set both pointers by then, as they are used here without a null test.
  int open() override {
    // The breaks belong to the rate as the form opened it; a rate not yet saved has none
    // of its own, so none can be added to it.
    breaks->setWhere(table::eq(&dict::RATES_WBREAK_Record::REC_ID, static_cast<long long>(RATES.REC_ID)));
    if (request() == request::Insert)
      window().disable(*breakAdd, "Save the rate first: its breaks belong to it.");
    wtimeDisc = RATES.WTIME_DISC.clip() == "Y" ? "Y" : "0";
    const int level = RecordForm::open();
    breaks->load();
    return level;
  }

  // A pass that accepts all controls skips the reload; the null test lets reset() run before the
  // list has been handed over.
  void reset(bool force) override {
    if (breaks && !acceptingAll()) breaks->load();
    RecordForm::reset(force);
  }

  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (n == "BreakAdd" || n == "BreakEdit" || n == "BreakDelete") {
      breakButton(n);
      return Level::Notify;
    }
    // A rate holding a blank opens with wtimeDisc "0". When all controls are accepted in one pass,
    // copying that value would turn the blank into "0" though nobody touched the box, hence the
    // acceptingAll() test.
    if (n == "RAT:WTIME_DISC" && !acceptingAll()) RATES.WTIME_DISC = wtimeDisc;
    return maintenance::RateForm<dict::RATES_Record>::takeAccepted(c);
  }

  // The base class goes first: RateForm::takeCompleted() sets REC_ID to 0 for an insert and the
  // save then brings the new number, so the id is worth reading only afterwards. An insert that
  // has not completed leaves inserted as it was.
  int takeCompleted() override {
    const int level = maintenance::RateForm<dict::RATES_Record>::takeCompleted();
    if (request() == request::Insert && mayWrite() && response() == response::Completed)
      inserted = RATES.REC_ID;
    return level;
  }

 private:
  // Runs the weight break form in the middle of editing a rate. RATES is copied after updateAll()
  // and restored after the call, so unsaved entries survive whatever the nested form does to the
  // buffer.
  void breakButton(const std::string& n) {
    window().updateAll();
    const dict::RATES_Record rate = RATES;
    const std::uint32_t id = RATES.REC_ID;
    if (n == "BreakAdd") {
      if (request() == request::Insert) return;
      // Defaults only; the weight break form reports its own write.
      (void)ACCESS_RATES_WBREAK.tryPrimeRecord();
      GLOBALREQUEST = request::Insert;
    } else {
      if (!breaks->fetchSelected()) return;
      // takeAccepted() passes in just three names and Add is handled above, so anything but
      // BreakEdit means Delete here; a further button would need its own branch.
      GLOBALREQUEST = n == "BreakEdit" ? request::Change : request::Delete;
    }
    UpdateRATES_WBREAK(id);
    RATES = rate;
    breaks->load();
    window().display();
  }
};

using ClientRateRow = dict::RATES_Record;

}  // namespace

// Callers set GLOBALREQUEST beforehand, as copySelected() does. The result is the new REC_ID after
// a completed insert, and 0 after a change, a delete or a cancel.
std::uint32_t vok::maintenance::runRateForm() {
  Window w("Rate Record", {0, 0, 460, 330});
  FormFields f(w, ACCESS_RATES, RATES);
  w.group("KeyGroup", "Rate Key");
  // Look-ups go by control name: RateForm drops everything up to the colon, so "RAT:RATE_DATE"
  // gives "RATE_DATE" and starts the rate date look-up.
  Control& date = f.entry(&ClientRateRow::RATE_DATE, "@d6", "Rate Date");
  f.entry(&ClientRateRow::SERVICE, "@s10", "Service Code");
  f.entry(&ClientRateRow::FR_LOC, "@s30", "Pickup From");
  f.entry(&ClientRateRow::TO_LOC, "@s30", "Delivery To");
  f.entry(&ClientRateRow::RATE_CODE, "@s10", "Rate Code");
  w.group("ValidGroup", "Rate is valid for ");
  f.entry(&ClientRateRow::VALID_FROM_KM, "@n4b", "From Kilometres");
  w["RAT:VALID_FROM_KM"].tip =
      "This rate record is valid for trips from this kilometres to \"To\". Zero in both fields means ALL "
      "kilometres.";
  f.entry(&ClientRateRow::VALID_TO_KM, "@n4b", "To Kilometres");
  w["RAT:VALID_TO_KM"].tip = "This rate record is valid for trips up to Kilometres entered here";
  w.string("ZeroKms", "Zero means ALL kilometres").beside = true;
  f.entry(&ClientRateRow::VALID_TO_LENGTH, "@n4b", "Max. Length");
  w["RAT:VALID_TO_LENGTH"].tip = "of the goods does not exceed the length specified here.";
  w.string("Cms", "cms.").beside = true;
  w.group("KmGroup", "Kilometre Breakpoints");
  f.entry(&ClientRateRow::KM_RATE1, "@n5.3", "Rate 1");
  f.beside([&] {
    f.entry(&ClientRateRow::KM_BRK, "@n4", "up to (Klm)");
    f.entry(&ClientRateRow::KM_RATE2, "@n5.3", "and then");
  });
  w["RAT:KM_RATE2"].tip = "Klm rate after the number of kilometres entered above";
  w.group("CommonGroup", "Common Charges");
  f.entry(&ClientRateRow::MIN_CHG, "@n9.2", "Minimum Charge");
  f.entry(&ClientRateRow::BASIC_CHG, "@n9.2", "Basic Charge");
  f.entry(&ClientRateRow::FREE_WTIME, "@t1", "Waiting time applies after the first");
  f.entry(&ClientRateRow::WTIME_RATE, "@n5.2", "Waiting Time Charge");
  // Bound to nothing yet, because the form that owns the value does not exist; "Y" and "0" must
  // match the values open() sets.
  Control& discount = w.check("RAT:WTIME_DISC", "Discount waiting time if applicable ", Binding(), "Y", "0");
  f.entry(&ClientRateRow::HIRE_RATE, "@n5.2", "Hourly Hire Charge");
  w.group("WeightGroup", "Weight Block Breakpoints");
  f.entry(&ClientRateRow::WEIGHT_BLOCK, "@n5.1", "Weight is measured in Block Size (Kgs)");
  f.entry(&ClientRateRow::WEIGHT_FREE, "@n5.1", "Free weight included in Basic Charge (Kgs)");
  // Four rates share three breaks: Rate 1 to Rate 3 each get a limit in their row, and Rate 4 has
  // none, so "thereafter" closes the group.
  maintenance::breakpoints(
      f,
      std::array{&ClientRateRow::WEIGHT_RATE1, &ClientRateRow::WEIGHT_RATE2, &ClientRateRow::WEIGHT_RATE3,
                 &ClientRateRow::WEIGHT_RATE4},
      std::array{&ClientRateRow::WEIGHT_BRK1, &ClientRateRow::WEIGHT_BRK2, &ClientRateRow::WEIGHT_BRK3},
      "Rate ", "@n-10.4", "up to # blocks", "@n6b");
  w.string("WeightThereafter", "thereafter");
  maintenance::breakpointUsage(f, &ClientRateRow::WEIGHT_BRK_USAGE);
  w.group("ItemGroup", "Item/Parcel Breakpoints");
  maintenance::breakpoints(
      f,
      std::array{&ClientRateRow::ITEM_RATE1, &ClientRateRow::ITEM_RATE2, &ClientRateRow::ITEM_RATE3,
                 &ClientRateRow::ITEM_RATE4, &ClientRateRow::ITEM_RATE5},
      std::array{&ClientRateRow::ITEM_BRK1, &ClientRateRow::ITEM_BRK2, &ClientRateRow::ITEM_BRK3,
                 &ClientRateRow::ITEM_BRK4},
      "Rate ", "@n9.2", "up to # units", "@n5b");
  w.string("ItemThereafter", "thereafter");
  maintenance::breakpointUsage(f, &ClientRateRow::ITEM_BRK_USAGE);
  f.entry(&ClientRateRow::LAST_REVIEW, "@d6", "Last Reviewed");
  f.entry(&ClientRateRow::NEXT_REVIEW, "@d6", "Next Review");
  f.entry(&ClientRateRow::REC_ID, "@n10", "Record Id").readOnly = true;

  Control& list = w.list("BreakList");
  Control& add = w.button("BreakAdd", "Add");
  w.button("BreakEdit", "Edit");
  w.button("BreakDelete", "Delete");
  SqlList breaks(w, list, ACCESS_RATES_WBREAK, "RWB");
  breaks.addColumn(
      "From Kg",
      breaks.addSelectField(&dict::RATES_WBREAK_Record::FR_WEIGHT, dict::RATES_WBREAK_Record::REC_ID_KEY),
      "@n8.1b");
  breaks.addColumn("To Kg", breaks.addSelectField(&dict::RATES_WBREAK_Record::TO_WEIGHT), "@n8.1b");
  breaks.addColumn("U.M.", breaks.addSelectField(&dict::RATES_WBREAK_Record::UM), "@n6.1");
  breaks.addColumn("UM Rate", breaks.addSelectField(&dict::RATES_WBREAK_Record::WEIGHT_RATE), "@n-11.4");
  // A break's REC_ID is that of its rate, the value open() filters by, so it is the same in each
  // row shown.
  breaks.addColumn("Rec ID", breaks.addSelectField(&dict::RATES_WBREAK_Record::REC_ID), "@n10");

  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 3> lookups{&RELATE_LOCFILE, &RELATE_RATEDATES, &RELATE_SERVICE};
  table::OpenRelations opened(lookups);
  ClientRateForm form(w);
  // The binding refers to a member of form, so it can be made only now, and it must be in place
  // before run().
  discount.binding = Binding::local(form.wtimeDisc);
  form.breaks = &breaks;
  form.breakAdd = &add;
  buttons.handTo(form);
  form.setFirstField(&date);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, true);
  form.run();
  return form.inserted;
}

void UpdateRATES() { vok::maintenance::runRateForm(); }
