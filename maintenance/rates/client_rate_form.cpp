// UpdateRATES: one client charge rate, and the list of its weight breaks.
#include <array>

#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_lookups.h"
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

class RateForm : public RecordForm {
 public:
  explicit RateForm(Window& w)
      : RecordForm("UpdateRATES", w, RELATE_RATES, FormStyle::B, "|RATES|RATES_WBREAK|RATES_WBREAK|") {
    setActionWords("Adding a RATES Record", "Changing a RATES Record");
  }
  SqlList* breaks = nullptr;
  Control* breakAdd = nullptr;
  std::uint32_t inserted = 0;
  // The check box's own value: ticking it stores 'Y' and clearing it '0' in the rate,
  // and a rate left alone keeps what it holds.
  std::string wtimeDisc;

 protected:
  void primeFields() override {
    RATES.WEIGHT_BRK_USAGE = "S";
    RATES.ITEM_BRK_USAGE = "S";
  }

  int open() override {
    // The breaks belong to the rate as the form opened it; a rate not yet saved has none
    // of its own, so none can be added to it.
    breaks->setWhere("RWB.REC_ID = ?", {static_cast<long long>(RATES.REC_ID)});
    if (request() == request::Insert) window().disable(*breakAdd);
    wtimeDisc = RATES.WTIME_DISC.clip() == "Y" ? "Y" : "0";
    const int level = RecordForm::open();
    breaks->load();
    return level;
  }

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
    if (n == "RAT:WTIME_DISC" && !acceptingAll()) RATES.WTIME_DISC = wtimeDisc;
    if (!acceptingAll()) {
      const bool viewing = request() == request::View;
      LookUp outcome = LookUp::Kept;
      if (n == "RAT:RATE_DATE") {
        outcome = maintenance::lookUpRateDate(RATES.RATE_DATE, viewing);
        if (outcome == LookUp::Chosen) RATES.RATE_DATE = RATEDATES.RATE_DATE;
      } else if (n == "RAT:SERVICE") {
        outcome = maintenance::lookUpService(RATES.SERVICE.clip(), viewing);
        if (outcome == LookUp::Chosen) RATES.SERVICE = SERVICE.SERVICE.view();
      } else if (n == "RAT:FR_LOC" || n == "RAT:TO_LOC") {
        auto& town = n == "RAT:FR_LOC" ? RATES.FR_LOC : RATES.TO_LOC;
        outcome = maintenance::lookUpLocation(town.clip(), viewing);
        if (outcome == LookUp::Chosen) town = LOCFILE.LOC.view();
      }
      if (n == "RAT:RATE_DATE" || n == "RAT:SERVICE" || n == "RAT:FR_LOC" || n == "RAT:TO_LOC") {
        window().display();
        if (outcome == LookUp::Cancelled) {
          select(c);
          return Level::Notify;
        }
      }
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // The database numbers a new rate (a copied rate must not keep its source's id).
    if (request() == request::Insert && mayWrite()) RATES.REC_ID = 0;
    const int level = RecordForm::takeCompleted();
    if (request() == request::Insert && mayWrite() && response() == response::Completed)
      inserted = RATES.REC_ID;
    return level;
  }

 private:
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
      GLOBALREQUEST = n == "BreakEdit" ? request::Change : request::Delete;
    }
    UpdateRATES_WBREAK(id);
    RATES = rate;
    breaks->load();
    window().display();
  }
};

void entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("RAT:") + field + ":Prompt", prompt);
  w.entry(std::string("RAT:") + field, Binding::field(ACCESS_RATES, field), picture);
}

void usage(Window& w, const char* field) {
  w.prompt(std::string("RAT:") + field + ":Prompt", "Breakpoint Usage:");
  Control& option = w.option(std::string("RAT:") + field, "", Binding::field(ACCESS_RATES, field));
  w.radio(option, std::string(field) + "S", "Scaled", "S");
  w.radio(option, std::string(field) + "L", "Linear", "L");
  w.radio(option, std::string(field) + "R", "Range", "R");
}

}  // namespace

std::uint32_t vok::maintenance::runRateForm() {
  Window w("Rate Record", {0, 0, 460, 330});
  w.group("KeyGroup", "Rate Key");
  w.prompt("RAT:RATE_DATE:Prompt", "Rate Date");
  Control& date = w.entry("RAT:RATE_DATE", Binding::field(ACCESS_RATES, "RATE_DATE"), "@d6");
  entry(w, "SERVICE", "Service Code", "@s10");
  entry(w, "FR_LOC", "Pickup From", "@s30");
  entry(w, "TO_LOC", "Delivery To", "@s30");
  entry(w, "RATE_CODE", "Rate Code", "@s10");
  w.group("ValidGroup", "Rate is valid for ");
  entry(w, "VALID_FROM_KM", "From Kilometres", "@n4b");
  w["RAT:VALID_FROM_KM"].tip =
      "This rate record is valid for trips from this kilometres to \"To\". Zero in both fields means ALL "
      "kilometres.";
  entry(w, "VALID_TO_KM", "To Kilometres", "@n4b");
  w["RAT:VALID_TO_KM"].tip = "This rate record is valid for trips up to Kilometres entered here";
  w.string("ZeroKms", "Zero means ALL kilometres");
  entry(w, "VALID_TO_LENGTH", "Max. Length", "@n4b");
  w["RAT:VALID_TO_LENGTH"].tip = "of the goods does not exceed the length specified here.";
  w.string("Cms", "cms.");
  w.group("KmGroup", "Kilometre Breakpoints");
  entry(w, "KM_RATE1", "Rate 1", "@n5.3");
  entry(w, "KM_BRK", "up to (Klm)", "@n4");
  entry(w, "KM_RATE2", "and then", "@n5.3");
  w["RAT:KM_RATE2"].tip = "Klm rate after the number of kilometres entered above";
  w.group("CommonGroup", "Common Charges");
  entry(w, "MIN_CHG", "Minimum Charge", "@n9.2");
  entry(w, "BASIC_CHG", "Basic Charge", "@n9.2");
  entry(w, "FREE_WTIME", "Waiting time applies after the first", "@t1");
  entry(w, "WTIME_RATE", "Waiting Time Charge", "@n5.2");
  Control& discount = w.check("RAT:WTIME_DISC", "Discount waiting time if applicable ", Binding(), "Y", "0");
  entry(w, "HIRE_RATE", "Hourly Hire Charge", "@n5.2");
  w.group("WeightGroup", "Weight Block Breakpoints");
  entry(w, "WEIGHT_BLOCK", "Weight is measured in Block Size (Kgs)", "@n5.1");
  entry(w, "WEIGHT_FREE", "Free weight included in Basic Charge (Kgs)", "@n5.1");
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    entry(w, ("WEIGHT_RATE" + n).c_str(), ("Rate " + n).c_str(), "@n-10.4");
    if (i < 4) entry(w, ("WEIGHT_BRK" + n).c_str(), "up to # blocks", "@n6b");
  }
  w.string("WeightThereafter", "thereafter");
  usage(w, "WEIGHT_BRK_USAGE");
  w.group("ItemGroup", "Item/Parcel Breakpoints");
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    entry(w, ("ITEM_RATE" + n).c_str(), ("Rate " + n).c_str(), "@n9.2");
    if (i < 5) entry(w, ("ITEM_BRK" + n).c_str(), "up to # units", "@n5b");
  }
  w.string("ItemThereafter", "thereafter");
  usage(w, "ITEM_BRK_USAGE");
  entry(w, "LAST_REVIEW", "Last Reviewed", "@d6");
  entry(w, "NEXT_REVIEW", "Next Review", "@d6");
  w.entry("RAT:REC_ID", Binding::field(ACCESS_RATES, "REC_ID"), "@n10").readOnly = true;

  Control& list = w.list("BreakList");
  Control& add = w.button("BreakAdd", "Add");
  w.button("BreakEdit", "Edit");
  w.button("BreakDelete", "Delete");
  SqlList breaks(w, list, ACCESS_RATES_WBREAK, "RWB");
  breaks.addColumn("From Kg", breaks.addSelectField("FR_WEIGHT", "REC_ID_KEY"), "@n8.1b");
  breaks.addColumn("To Kg", breaks.addSelectField("TO_WEIGHT"), "@n8.1b");
  breaks.addColumn("U.M.", breaks.addSelectField("UM"), "@n6.1");
  breaks.addColumn("UM Rate", breaks.addSelectField("WEIGHT_RATE"), "@n-11.4");
  breaks.addColumn("Rec ID", breaks.addSelectField("REC_ID"), "@n10");

  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 3> lookups{&RELATE_LOCFILE, &RELATE_RATEDATES, &RELATE_SERVICE};
  table::OpenRelations opened(lookups);
  RateForm form(w);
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
