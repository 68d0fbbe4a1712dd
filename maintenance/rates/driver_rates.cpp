// BrowseDRIVRATES and UpdateDRIVRATES: what the company pays a driver for a job of one
// service between two places, from one rate date on.
#include <array>

#include "dictionary/reads/drivrates.h"
#include "dictionary/tables/drivrates.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_date_list.h"
#include "maintenance/rates/rate_form.h"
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

using DriverRateRow = dict::DRIVRATES_Record;

// Lists and edits DRIVRATES records, the costs of a driver's job. The list takes its filter, date
// look-up and "&Get Records" from RateDateList and adds a copy button; the form is a plain
// RateForm with no class of its own. Both work on the global DRIVRATES buffer: for a copy, the
// list fetches the selected row into it, sets GLOBALREQUEST and calls UpdateDRIVRATES(), whose
// entries are bound to that buffer. The breakpoints are fields of the record itself, so a copy has
// no second table to follow.
class DriverRatesList : public maintenance::RateDateList {
 public:
  // The second prefix of the selection bar, typed in a control named SEL_RATE_CODE, narrows
  // DRIVER_CODE in this list.
  DriverRatesList(Window& w, SqlList& rows, Control& list)
      : RateDateList("BrowseDRIVRATES", w, RELATE_DRIVRATES, rows, list, &DriverRateRow::DRIVER_CODE) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.name == "CopyRate") {
      // The form opens as a new rate holding the selected rate's values; the list shows
      // the new row at the next "&Get Records".
      if (rows_.fetchSelected()) {
        // Set only once a row has been fetched, so a click with nothing selected leaves
        // GLOBALREQUEST alone.
        GLOBALREQUEST = request::Insert;
        UpdateDRIVRATES();
      }
      return Level::Notify;
    }
    return RateDateList::takeAccepted(c);
  }
};

}  // namespace

// Works on the DRIVRATES buffer and the GLOBALREQUEST its caller leaves. Controls are declared
// first, then the look-up tables are opened, and run() comes last, once the buttons, first field
// and rights are in place.
void UpdateDRIVRATES() {
  Window w("Driver Cost Record", {0, 0, 440, 300});
  FormFields f(w, ACCESS_DRIVRATES, DRIVRATES);
  w.group("KeyGroup", "Rate Key");
  Control& date = f.entry(&DriverRateRow::RATE_DATE, "@d6", "Rate Date");
  f.entry(&DriverRateRow::SERVICE, "@s10", "Service Code");
  // lookUpRateKey() knows no "DRIVER_CODE" column and returns nullopt, so this entry goes on to
  // RecordForm without a look-up, unlike the other four in the group.
  f.entry(&DriverRateRow::DRIVER_CODE, "@n5b", "Driver Code");
  f.entry(&DriverRateRow::FR_LOC, "@s20", "Pickup From");
  f.entry(&DriverRateRow::TO_LOC, "@s20", "Delivery To");
  w.group("CommonGroup", "Common Costs");
  f.entry(&DriverRateRow::MIN_COST, "@n9.2", "Minimum Cost");
  f.entry(&DriverRateRow::BASIC_COST, "@n9.2", "Basic Cost");
  f.entry(&DriverRateRow::HIRE_COST, "@n5.2", "Hourly Hire Cost");
  f.entry(&DriverRateRow::WTIME_COST, "@n5.2", "Waiting Time Cost");
  f.entry(&DriverRateRow::FREE_WTIME, "@t1", "Pay Waiting time after");
  w.string("HHMM", "HH:MM");
  w.group("KmGroup", "Kilometre Breakpoints");
  f.entry(&DriverRateRow::KM_COST1, "@n5.2", "Per Km cost");
  f.entry(&DriverRateRow::KM_BRK, "@n4b", "up to (Klm)");
  f.entry(&DriverRateRow::KM_COST2, "@n5.2", "and then");
  w.group("WeightGroup", "Weight Block Breakpoints");
  w.string("WeightCost", "Cost");
  w.string("WeightUpTo", "up to # blocks");
  // Going by the prompts, the breaks count blocks, not kilograms: with a block of 50 kg, a break
  // of 10 stands at 500 kg.
  f.entry(&DriverRateRow::WEIGHT_BLOCK, "@n5.1", "Weight is measured in Block Size (Kgs)");
  f.entry(&DriverRateRow::WEIGHT_FREE, "@n5.1", "Free weight included in Basic Charge (Kgs)");
  // With empty words for the breaks, breakpoints() puts a blank prompt before each and gives it a
  // tip, such as "Cost per block 2 applies up to this break"; the two headings above supply the
  // words instead. The fourth cost has no break.
  maintenance::breakpoints(
      f,
      std::array{&DriverRateRow::WEIGHT_COST1, &DriverRateRow::WEIGHT_COST2, &DriverRateRow::WEIGHT_COST3,
                 &DriverRateRow::WEIGHT_COST4},
      std::array{&DriverRateRow::WEIGHT_BRK1, &DriverRateRow::WEIGHT_BRK2, &DriverRateRow::WEIGHT_BRK3},
      "Cost per block ", "@n-10.4", "", "@n6b");
  w.string("WeightThereafter", "thereafter");
  maintenance::breakpointUsage(f, &DriverRateRow::WEIGHT_BRK_USAGE);
  w.group("ItemGroup", "Item/Parcel Breakpoints");
  w.string("ItemCost", "Cost");
  w.string("ItemUpTo", "up to # units");
  maintenance::breakpoints(
      f,
      std::array{&DriverRateRow::ITEM_COST1, &DriverRateRow::ITEM_COST2, &DriverRateRow::ITEM_COST3,
                 &DriverRateRow::ITEM_COST4, &DriverRateRow::ITEM_COST5},
      std::array{&DriverRateRow::ITEM_BRK1, &DriverRateRow::ITEM_BRK2, &DriverRateRow::ITEM_BRK3,
                 &DriverRateRow::ITEM_BRK4},
      "Cost per item ", "@n9.2", "", "@n5b");
  w.string("ItemThereafter", "thereafter");
  maintenance::breakpointUsage(f, &DriverRateRow::ITEM_BRK_USAGE);
  // Read only because the number is not the operator's to choose: RateForm::takeCompleted() sets
  // it to 0 on an insert and the database assigns one.
  f.entry(&DriverRateRow::REC_ID, "@n10", "Rec ID").readOnly = true;  // as its column in the list
  f.entry(&DriverRateRow::LAST_REVIEW, "@d6", "Last Reviewed");
  f.entry(&DriverRateRow::NEXT_REVIEW, "@d6", "Next Review");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 3> lookups{&RELATE_LOCFILE, &RELATE_RATEDATES, &RELATE_SERVICE};
  // Declared before the form and so destroyed after it: look-ups made while the form runs take
  // chosen values from LOCFILE, RATEDATES and SERVICE.
  table::OpenRelations opened(lookups);
  maintenance::RateForm<DriverRateRow> form("UpdateDRIVRATES", w, RELATE_DRIVRATES, "|DRIVRATES|", DRIVRATES,
                                            "Driver Cost Rate");
  buttons.handTo(form);
  form.setFirstField(&date);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, false);
  form.run();
}

void BrowseDRIVRATES() {
  Window w("Driver Rates File", {0, 0, 520, 300});
  const auto selection = maintenance::declareRateSelection(w, "Select Driver Rates with \"Rate Date\"");
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  w.button("CopyRate", "Copy Selected Rate");
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_DRIVRATES, "DR");
  rows.addColumn("Rate Date", rows.addSelectField(&dict::DRIVRATES_Record::RATE_DATE), "@d6");
  rows.addColumn("Service",
                 rows.addSelectField(&dict::DRIVRATES_Record::SERVICE, dict::DRIVRATES_Record::BY_SERVICE),
                 "@s10");
  rows.addColumn("Driver", rows.addSelectField(&dict::DRIVRATES_Record::DRIVER_CODE), "@n5b", 0, 'R');
  rows.addColumn("From", rows.addSelectField(&dict::DRIVRATES_Record::FR_LOC), "@s20");
  rows.addColumn("To", rows.addSelectField(&dict::DRIVRATES_Record::TO_LOC), "@s20");
  rows.addColumn("Minimum", rows.addSelectField(&dict::DRIVRATES_Record::MIN_COST), "@n-11.2", 0, 'R');
  rows.addColumn("Basic", rows.addSelectField(&dict::DRIVRATES_Record::BASIC_COST), "@n10.2", 0, 'R');
  rows.addColumn("Km Cost", rows.addSelectField(&dict::DRIVRATES_Record::KM_COST1), "@n-7.2", 0, 'R');
  // "up to" and "and then" continue "Km Cost": KM_COST1 runs up to KM_BRK kilometres and KM_COST2
  // after that.
  rows.addColumn("up to", rows.addSelectField(&dict::DRIVRATES_Record::KM_BRK), "@n4", 0, 'R');
  rows.addColumn("and then", rows.addSelectField(&dict::DRIVRATES_Record::KM_COST2), "@n-7.2", 0, 'R');
  rows.addColumn("Rec ID",
                 rows.addSelectField(&dict::DRIVRATES_Record::REC_ID, dict::DRIVRATES_Record::REC_ID_KEY),
                 "@n10", 0, 'R');
  rows.setSort(1);
  rows.setLocator(locator, &clear);

  std::array<table::RelationAccess*, 1> dates{&RELATE_RATEDATES};
  table::OpenRelations opened(dates);
  DriverRatesList browse(w, rows, list);
  // Binds the bar to members of browse, so the object must exist first, and sets the filter to the
  // newest date before run(). If that date is empty, the filter lets no rows through.
  browse.startWith(selection);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateDRIVRATES(); });
  browse.run();
}

void BROWSEDRIVRATES() { BrowseDRIVRATES(); }
