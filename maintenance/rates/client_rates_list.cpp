// BrowseRATES: the client charge rates of one rate date, narrowed by service and rate
// code prefixes, with the copy of a rate and its weight breaks.
#include <array>

#include "dictionary/reads/rates.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_date_list.h"
#include "maintenance/rates/rate_lookups.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;
using vok::maintenance::LookUp;

namespace {

// Lists the client rates of a chosen date and lets one be copied along with its weight breaks.
// RateDateList handles the date look-up and "&Get Records", so RatesList adds only the copy.
// BrowseRATES() declares the controls and columns, opens the rate dates, and calls startWith()
// before run() so that the list begins with the newest date. The list and the form share the
// global RATES buffer.
class RatesList : public maintenance::RateDateList {
 public:
  RatesList(Window& w, SqlList& rows, Control& list)
      : RateDateList("BrowseRATES", w, RELATE_RATES, rows, list, &dict::RATES_Record::RATE_CODE) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.name == "CopyRate") {
      copySelected();
      return Level::Notify;
    }
    return RateDateList::takeAccepted(c);
  }

 private:
  // The source id is taken before the form opens, because RATES may hold the new rate afterwards.
  // With rate 120 selected and 345 inserted, copyWeightBreaks(120, 345) follows; a cancelled form
  // returns 0 and no breaks are copied.
  void copySelected() {
    if (!rows_.fetchSelected()) return;
    const std::uint32_t from = RATES.REC_ID;
    GLOBALREQUEST = request::Insert;
    const std::uint32_t made = maintenance::runRateForm();
    // A failed copy of the breaks only brings a warning: the new rate is already saved, and
    // nothing here removes it.
    if (made != 0 && !maintenance::copyWeightBreaks(from, made))
      message("The weight breaks of the copied rate could not be copied to the new rate.", "Warning",
              Icon::Exclamation);
    // The new id goes into the buffer first, as reselectBuffer() works from it; the load that
    // follows also runs after a cancel.
    if (made != 0) RATES.REC_ID = made, rows_.reselectBuffer();
    rows_.load();
  }
};

}  // namespace

void BrowseRATES() {
  Window w("Client Charge Rates File", {0, 0, 560, 300});
  const auto selection = maintenance::declareRateSelection(w, "Select Rates with \"Rate Date\"");
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  w.button("CopyRate", "Copy Selected Rate");
  auto buttons = declareListButtons(w, {.remove = "Delete"});

  SqlList rows(w, list, ACCESS_RATES, "RAT");
  rows.addColumn("Rate Date", rows.addSelectField(&dict::RATES_Record::RATE_DATE), "@d6");
  rows.addColumn("Service", rows.addSelectField(&dict::RATES_Record::SERVICE, dict::RATES_Record::BY_SERVICE),
                 "@s10");
  rows.addColumn("From", rows.addSelectField(&dict::RATES_Record::FR_LOC), "@s30");
  rows.addColumn("To", rows.addSelectField(&dict::RATES_Record::TO_LOC), "@s30");
  rows.addColumn("Rate Code", rows.addSelectField(&dict::RATES_Record::RATE_CODE), "@s10");
  // "From" and "To" here are kilometre limits, unlike the towns under the same headings; zero in
  // both means all kilometres.
  rows.addColumn("From", rows.addSelectField(&dict::RATES_Record::VALID_FROM_KM), "@n4b");
  rows.addColumn("To", rows.addSelectField(&dict::RATES_Record::VALID_TO_KM), "@n4b");
  rows.addColumn("Length", rows.addSelectField(&dict::RATES_Record::VALID_TO_LENGTH), "@n4b");
  rows.addColumn("Min.Chg", rows.addSelectField(&dict::RATES_Record::MIN_CHG), "@n10.2", 0, 'R');
  rows.addColumn("Basic", rows.addSelectField(&dict::RATES_Record::BASIC_CHG), "@n10.2", 0, 'R');
  rows.addColumn("Rate1", rows.addSelectField(&dict::RATES_Record::KM_RATE1), "@n6.3", 0, 'R');
  rows.addColumn("Rate 2", rows.addSelectField(&dict::RATES_Record::KM_RATE2), "@n6.3", 0, 'R');
  // "Rate" and "Free" concern waiting time: the charge, and the time that passes before it
  // applies.
  rows.addColumn("Rate", rows.addSelectField(&dict::RATES_Record::WTIME_RATE), "@n6.2", 0, 'R');
  rows.addColumn("Free", rows.addSelectField(&dict::RATES_Record::FREE_WTIME), "@t1");
  rows.addColumn("HH Rate", rows.addSelectField(&dict::RATES_Record::HIRE_RATE), "@n6.2", 0, 'R');
  rows.addColumn("Rec ID", rows.addSelectField(&dict::RATES_Record::REC_ID, dict::RATES_Record::REC_ID_KEY),
                 "@n10", 0, 'R');
  rows.setSort(1);
  rows.setLocator(locator, &clear);

  std::array<table::RelationAccess*, 1> dates{&RELATE_RATEDATES};
  table::OpenRelations opened(dates);
  RatesList browse(w, rows, list);
  browse.startWith(selection);
  browse.setButtons(buttons);
  // This path ignores the id of an inserted rate; only CopyRate needs it, and so calls
  // runRateForm() directly.
  browse.setForm([] { UpdateRATES(); });
  browse.run();
}

void BROWSERATES() { BrowseRATES(); }
