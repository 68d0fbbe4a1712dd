// BrowseDISTFILE and UpdateDISTFILE: the kilometre grid between grid numbers. The form
// keeps a saved row's reverse pair alike, in the same transaction as the row.
#include "dictionary/reads/distfile.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/distfile.h"
#include "maintenance/places/place_lookups.h"
#include "maintenance/places/places_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

class KilometreForm : public RecordForm {
 public:
  explicit KilometreForm(Window& w)
      : RecordForm("UpdateDISTFILE", w, RELATE_DISTFILE, FormStyle::B, "|DISTFILE|") {
    // The row and its reverse pair (to-grid to from-grid, the same kilometres) are
    // written together or not at all, in the form's own work; a pair that could not be
    // written is told, and the form stays open with what was typed, to be saved again.
    setAfterWrite([](db::Work& work) { return writeReverse(work); });
  }

 private:
  // A row from a grid to itself is its own pair; a grid number 0 on either side has none.
  static bool writeReverse(db::Work& work) {
    const std::uint32_t from = DISTFILE.FR_GRID_NO;
    const std::uint32_t to = DISTFILE.TO_GRID_NO;
    const std::int16_t km = DISTFILE.KM;
    if (from == 0 || to == 0 || from == to) return true;
    db::Connection& c = work.connection();
    if (c.execute("INSERT INTO distfile (FR_GRID_NO, TO_GRID_NO, KM) VALUES (?, ?, ?) "
                  "ON DUPLICATE KEY UPDATE KM = ?",
                  {to, from, static_cast<int>(km), static_cast<int>(km)}))
      return true;
    return work.step(false, "Error",
                     "The kilometre record and its reverse could not be saved. Please try again.\n\n" +
                         db::plainReason(c.lastError()));
  }
};

}  // namespace

void UpdateDISTFILE() {
  Window w("Kilometre Record", {0, 0, 200, 100});
  using R = dict::DISTFILE_Record;
  FormFields f(w, ACCESS_DISTFILE, DISTFILE);
  Control& from = f.entry(&R::FR_GRID_NO, "@n_6b", "From Grid No.");
  f.entry(&R::TO_GRID_NO, "@n_6b", "To Grid No.");
  f.entry(&R::KM, "@n_4b", "Kilometres");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  KilometreForm form(w);
  form.setActionWords("Adding a Kilometre Record", "Changing a Kilometre Record");
  buttons.handTo(form);
  form.setFirstField(&from);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, false);
  form.run();
}

namespace {

// The list of one location's kilometre rows: GET_RECORDS turns the From location into
// the list's filter; the From entry looks the location up.
class KilometreList : public ListWindow {
 public:
  KilometreList(Window& w, SqlList& rows, Control& list, Control& fromEntry, Control& getRecords,
                std::string& fromText)
      : ListWindow("BrowseDISTFILE", w, RELATE_DISTFILE, rows, list),
        rows_(rows),
        fromEntry_(fromEntry),
        getRecords_(getRecords),
        from_(fromText) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == fromEntry_.id) {
      if (!clip(from_).empty() && !places::lookUpLocation(from_)) {
        select(fromEntry_);
        return Level::Notify;
      }
      window().display();
      rows_.load();  // with the filter it has: only the From name changes
      return Level::Benign;
    }
    if (c.id == getRecords_.id) {
      if (!takeEntries()) return Level::Notify;
      getRecords();
      return Level::Benign;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  void getRecords() {
    const std::string from = clip(from_);
    if (from.empty()) return;
    dict::LOCFILE_Record town;
    if (!table::Rows<dict::LOCFILE_Record>().where(table::eq(&dict::LOCFILE_Record::LOC, from)).first(town))
      return;
    const long long grid = town.GRID_NO;
    if (grid <= 0) return;
    rows_.setWhere(table::eq(&dict::DISTFILE_Record::FR_GRID_NO, grid) &&
                   table::gt(&dict::DISTFILE_Record::TO_GRID_NO, 0));
    rows_.load();
  }

  SqlList& rows_;
  Control& fromEntry_;
  Control& getRecords_;
  std::string& from_;
};

// The names of the locations with grid number `grid`, in name order.
std::string namesOfGrid(std::uint32_t grid) {
  using R = dict::LOCFILE_Record;
  std::string names;
  table::Rows<R> rows;
  rows.where(table::eq(&R::GRID_NO, grid)).orderBy(&R::LOC);
  for (R town; rows.next(town);) names += (names.empty() ? "" : ", ") + town.LOC.clip();
  return names;
}

}  // namespace

void BrowseDISTFILE() {
  std::string fromText;
  Window w("Kilometre File", {0, 0, 330, 230});
  Control& fromEntry = ui::CriteriaFields(w).entry(
      {"FromPrompt", "From City/Town/Suburb", "From", Binding::local(fromText), "@s30"});
  Control& getRecords = w.button("GetRecords", "&Get  Records");
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  auto [locator, clear] = declareLocator(w);
  SqlList rows(w, list, ACCESS_DISTFILE, "DIS");
  const int fromGrid =
      rows.addSelectField(&dict::DISTFILE_Record::FR_GRID_NO, dict::DISTFILE_Record::FR_GRID_KEY);
  const int toGrid =
      rows.addSelectField(&dict::DISTFILE_Record::TO_GRID_NO, dict::DISTFILE_Record::TO_GRID_KEY);
  const int km = rows.addSelectField(&dict::DISTFILE_Record::KM);
  rows.addColumn("Grid 1", fromGrid, "@n6", 30, 'R');
  rows.addComputedColumn("From Name", 112);
  rows.addColumn("Grid 2", toGrid, "@n6", 30, 'R');
  rows.addComputedColumn("To Name", 112);
  rows.addColumn("Klms", km, "@n4", 24, 'R');
  rows.onRow = [&fromText](ListRow& row, const void* record) {
    const auto* r = static_cast<const dict::DISTFILE_Record*>(record);
    row.cells[1].text = clip(fromText);
    row.cells[3].text = namesOfGrid(r->TO_GRID_NO);
  };
  rows.setWhere(table::eq(&dict::DISTFILE_Record::FR_GRID_NO, 0) &&
                table::eq(&dict::DISTFILE_Record::TO_GRID_NO, 0));
  rows.setLocator(locator, &clear);
  KilometreList browse(w, rows, list, fromEntry, getRecords, fromText);
  browse.setButtons(buttons);
  browse.setForm(&UpdateDISTFILE);
  browse.run();
}

void BROWSEDISTFILE() { BrowseDISTFILE(); }
