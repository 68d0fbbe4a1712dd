// BrowseDRIVRATES and UpdateDRIVRATES: what the company pays a driver for a job of one
// service between two places, from one rate date on.
#include <array>

#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_date_list.h"
#include "maintenance/rates/rate_lookups.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

class DriverRateForm : public RecordForm {
 public:
  explicit DriverRateForm(Window& w)
      : RecordForm("UpdateDRIVRATES", w, RELATE_DRIVRATES, FormStyle::B, "|DRIVRATES|") {
    setActionWords("Adding a DRIVRATES Record", "Changing a DRIVRATES Record");
  }

 protected:
  void primeFields() override {
    DRIVRATES.WEIGHT_BRK_USAGE = "S";
    DRIVRATES.ITEM_BRK_USAGE = "S";
  }

  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (!acceptingAll() &&
        (n == "DR:RATE_DATE" || n == "DR:SERVICE" || n == "DR:FR_LOC" || n == "DR:TO_LOC")) {
      const bool viewing = request() == request::View;
      LookUp outcome;
      if (n == "DR:RATE_DATE") {
        outcome = maintenance::lookUpRateDate(DRIVRATES.RATE_DATE, viewing);
        if (outcome == LookUp::Chosen) DRIVRATES.RATE_DATE = RATEDATES.RATE_DATE;
      } else if (n == "DR:SERVICE") {
        outcome = maintenance::lookUpService(DRIVRATES.SERVICE.clip(), viewing);
        if (outcome == LookUp::Chosen) DRIVRATES.SERVICE = SERVICE.SERVICE.view();
      } else {
        auto& town = n == "DR:FR_LOC" ? DRIVRATES.FR_LOC : DRIVRATES.TO_LOC;
        outcome = maintenance::lookUpLocation(town.clip(), viewing);
        if (outcome == LookUp::Chosen) town = LOCFILE.LOC.view();  // its first 20 characters
      }
      window().display();
      if (outcome == LookUp::Cancelled) {
        select(c);
        return Level::Notify;
      }
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // The database numbers a new rate, a copied one included.
    if (request() == request::Insert && mayWrite()) DRIVRATES.REC_ID = 0;
    return RecordForm::takeCompleted();
  }
};

void entry(Window& w, const char* field, const char* prompt, const char* picture) {
  w.prompt(std::string("DR:") + field + ":Prompt", prompt);
  w.entry(std::string("DR:") + field, Binding::field(ACCESS_DRIVRATES, field), picture);
}

void usage(Window& w, const char* field) {
  w.prompt(std::string("DR:") + field + ":Prompt", "Breakpoint Usage:");
  Control& option = w.option(std::string("DR:") + field, "", Binding::field(ACCESS_DRIVRATES, field));
  w.radio(option, std::string(field) + "S", "Scaled", "S");
  w.radio(option, std::string(field) + "L", "Linear", "L");
  w.radio(option, std::string(field) + "R", "Range", "R");
}

class DriverRatesList : public maintenance::RateDateList {
 public:
  DriverRatesList(Window& w, SqlList& rows, Control& list)
      : RateDateList("BrowseDRIVRATES", w, RELATE_DRIVRATES, rows, list, "DR", "DRIVER_CODE") {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.name == "CopyRate") {
      // The form opens as a new rate holding the selected rate's values; the list shows
      // the new row at the next "&Get Records".
      if (rows_.fetchSelected()) {
        GLOBALREQUEST = request::Insert;
        UpdateDRIVRATES();
      }
      return Level::Notify;
    }
    return RateDateList::takeAccepted(c);
  }
};

}  // namespace

void UpdateDRIVRATES() {
  Window w("Driver Cost Record", {0, 0, 440, 300});
  using R = dict::DRIVRATES_Record;
  FormFields f(w, ACCESS_DRIVRATES, DRIVRATES);
  w.group("KeyGroup", "Rate Key");
  Control& date = f.entry(&R::RATE_DATE, "@d6", "Rate Date");
  entry(w, "SERVICE", "Service Code", "@s10");
  entry(w, "DRIVER_CODE", "Driver Code", "@n5b");
  entry(w, "FR_LOC", "Pickup From", "@s20");
  entry(w, "TO_LOC", "Delivery To", "@s20");
  w.group("CommonGroup", "Common Costs");
  entry(w, "MIN_COST", "Minimum Cost", "@n9.2");
  entry(w, "BASIC_COST", "Basic Cost", "@n9.2");
  entry(w, "HIRE_COST", "Hourly Hire Cost", "@n5.2");
  entry(w, "WTIME_COST", "Waiting Time Cost", "@n5.2");
  entry(w, "FREE_WTIME", "Pay Waiting time after", "@t1");
  w.string("HHMM", "HH:MM");
  w.group("KmGroup", "Kilometre Breakpoints");
  entry(w, "KM_COST1", "Per Km cost", "@n5.2");
  entry(w, "KM_BRK", "up to (Klm)", "@n4b");
  entry(w, "KM_COST2", "and then", "@n5.2");
  w.group("WeightGroup", "Weight Block Breakpoints");
  w.string("WeightCost", "Cost");
  w.string("WeightUpTo", "up to # blocks");
  entry(w, "WEIGHT_BLOCK", "Weight is measured in Block Size (Kgs)", "@n5.1");
  entry(w, "WEIGHT_FREE", "Free weight included in Basic Charge (Kgs)", "@n5.1");
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    entry(w, ("WEIGHT_COST" + n).c_str(), ("Cost per block " + n).c_str(), "@n-10.4");
    if (i < 4) entry(w, ("WEIGHT_BRK" + n).c_str(), "", "@n6b");
  }
  w.string("WeightThereafter", "thereafter");
  usage(w, "WEIGHT_BRK_USAGE");
  w.group("ItemGroup", "Item/Parcel Breakpoints");
  w.string("ItemCost", "Cost");
  w.string("ItemUpTo", "up to # units");
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    entry(w, ("ITEM_COST" + n).c_str(), ("Cost per item " + n).c_str(), "@n9.2");
    if (i < 5) entry(w, ("ITEM_BRK" + n).c_str(), "", "@n5b");
  }
  w.string("ItemThereafter", "thereafter");
  usage(w, "ITEM_BRK_USAGE");
  w.entry("DR:REC_ID", Binding::field(ACCESS_DRIVRATES, "REC_ID"), "@n10").readOnly = true;
  entry(w, "LAST_REVIEW", "Last Reviewed", "@d6");
  entry(w, "NEXT_REVIEW", "Next Review", "@d6");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 3> lookups{&RELATE_LOCFILE, &RELATE_RATEDATES, &RELATE_SERVICE};
  table::OpenRelations opened(lookups);
  DriverRateForm form(w);
  buttons.handTo(form);
  form.setFirstField(&date);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, false);
  form.run();
}

void BrowseDRIVRATES() {
  Window w("Driver Rates File", {0, 0, 520, 300});
  w.prompt("SEL_RATE_DATE:Prompt", "Select Driver Rates with \"Rate Date\"");
  Control& dateEntry = w.entry("SEL_RATE_DATE", Binding(), "@d6");
  w.prompt("SEL_SERVICE:Prompt", "Service begins with");
  Control& serviceEntry = w.entry("SEL_SERVICE", Binding(), "@s6");
  w.prompt("SEL_RATE_CODE:Prompt", "Rate Code begins with");
  Control& driverEntry = w.entry("SEL_RATE_CODE", Binding(), "@s10");
  w.button("GetRecords", "&Get Records");
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  w.button("CopyRate", "Copy Selected Rate");
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_DRIVRATES, "DR");
  rows.addColumn("Rate Date", rows.addSelectField("RATE_DATE"), "@d6");
  rows.addColumn("Service", rows.addSelectField("SERVICE", "BY_SERVICE"), "@s10");
  rows.addColumn("Driver", rows.addSelectField("DRIVER_CODE"), "@n5b", 0, 'R');
  rows.addColumn("From", rows.addSelectField("FR_LOC"), "@s20");
  rows.addColumn("To", rows.addSelectField("TO_LOC"), "@s20");
  rows.addColumn("Minimum", rows.addSelectField("MIN_COST"), "@n-11.2", 0, 'R');
  rows.addColumn("Basic", rows.addSelectField("BASIC_COST"), "@n10.2", 0, 'R');
  rows.addColumn("Km Cost", rows.addSelectField("KM_COST1"), "@n-7.2", 0, 'R');
  rows.addColumn("up to", rows.addSelectField("KM_BRK"), "@n4", 0, 'R');
  rows.addColumn("and then", rows.addSelectField("KM_COST2"), "@n-7.2", 0, 'R');
  rows.addColumn("Rec ID", rows.addSelectField("REC_ID", "REC_ID_KEY"), "@n10", 0, 'R');
  rows.setSort(1);
  rows.setLocator(locator, &clear);

  std::array<table::RelationAccess*, 1> dates{&RELATE_RATEDATES};
  table::OpenRelations opened(dates);
  DriverRatesList browse(w, rows, list);
  dateEntry.binding = Binding::local(browse.date);
  serviceEntry.binding = Binding::local(browse.service);
  driverEntry.binding = Binding::local(browse.code);
  browse.date = maintenance::newestRateDate();
  browse.applySelection();
  browse.setButtons(buttons);
  browse.setForm([] { UpdateDRIVRATES(); });
  browse.run();
}

void BROWSEDRIVRATES() { BrowseDRIVRATES(); }
