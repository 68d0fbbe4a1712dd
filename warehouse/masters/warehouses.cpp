// BrowseWAREHOUSE, UpdateWAREHOUSE, BrowseWH_LOCATION, UpdateWH_LOCATION,
// SelectWH_LOCATION and AddWarehouseLocations: the warehouses, their locations by row,
// bay and shelf, and the generator of a block of locations.
#include "dictionary/library/glo.h"
#include "dictionary/reads/warehouse_location.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/stock_item.h"
#include "dictionary/tables/warehouse.h"
#include "dictionary/tables/warehouse_location.h"
#include "platform/base/clock_time.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/locations/location_generator.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/masters/references.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

// Maintains warehouses and their locations through list windows, entry forms, a selection window
// and a generator of many locations at once. BrowseWAREHOUSE opens UpdateWAREHOUSE as its form and
// hands the selected warehouse's code to BrowseWH_LOCATION, which passes it on to
// UpdateWH_LOCATION and AddWarehouseLocations. Forms and generator work on the shared records
// WAREHOUSE and WAREHOUSE_LOCATION, so the fields must be set there before a row is stored. A
// location's code is never typed in the form but built from row, bay and shelf, and guards stop
// changes that would leave stock naming a code that is gone.
void ViewWarehouseLayout(const std::string& warehouse, const std::string& client,
                         const std::string& clientsClient, const std::string& deliveryPoint);

namespace {

// The form behind UpdateWH_LOCATION: it presets the fields the operator cannot fill in and
// rebuilds the location code whenever one of its parts is accepted.
class LocationForm : public vok::wh::GuardedForm {
 public:
  // The parts are the ids of the row, bay and shelf entries. The client look-up is also asked for
  // on OK, so a code is checked there too and not just when its entry is accepted.
  LocationForm(Window& w, std::string warehouse, Control& client, std::initializer_list<int> parts)
      : GuardedForm("UpdateWH_LOCATION", w, RELATE_WAREHOUSE_LOCATION, FormStyle::A,
                    "|WAREHOUSE_LOCATION|WAREHOUSE_LOCATION|"),
        warehouse_(std::move(warehouse)),
        parts_(parts) {
    addLookUp(client, vok::wh::warehouseClientLookUp(false), LookUpWhen::AlsoOnOk);
  }

 protected:
  // The warehouse code is read-only on the window, so this is where the form gives a location its
  // warehouse. The "Y" makes it usable from the start; SelectWH_LOCATION offers no location
  // without it.
  void primeFields() override {
    WAREHOUSE_LOCATION.WAREHOUSE_CODE = warehouse_;
    WAREHOUSE_LOCATION.ENABLE_FLAG = "Y";
    WAREHOUSE_LOCATION.CREATED_DATE = Date::today();
    WAREHOUSE_LOCATION.CREATED_TIME = Time::now();
    WAREHOUSE_LOCATION.CREATED_BY = GLO.LOGIN_ID.view();
  }

  // Runs before the base handling, so the base form already finds the rebuilt code in the record
  // when it takes the same entry.
  int takeAccepted(Control& c) override {
    if (std::find(parts_.begin(), parts_.end(), c.id) != parts_.end()) {
      // The parts are joined with no separator, each cut of its trailing blanks, which would
      // otherwise end up inside the code: row "A", bay "12" and shelf "C" give "A12C". Three parts
      // of three characters fill the nine the code's entry shows.
      WAREHOUSE_LOCATION.LOCATION_CODE =
          WAREHOUSE_LOCATION.X.clip() + WAREHOUSE_LOCATION.Y.clip() + WAREHOUSE_LOCATION.Z.clip();
      // The code's entry is read-only and changes only through the record, so the window is drawn
      // again to show it.
      window().display();
    }
    return GuardedForm::takeAccepted(c);
  }

 private:
  std::string warehouse_;
  // A copy of the ids: the initializer list given to the constructor does not outlive that call,
  // while the ids are needed as long as the form runs.
  std::vector<int> parts_;
};

// The columns shared by BrowseWH_LOCATION and SelectWH_LOCATION, so a change here shows in both
// lists. The filter is left to the caller, since the two windows show different rows.
void locationColumns(SqlList& rows) {
  // Selected without a column of its own: each row carries its primary key though the list does
  // not show it.
  rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::ID, dict::WAREHOUSE_LOCATION_Record::PRIMARY_KEY);
  rows.addColumn("WH",
                 rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::WAREHOUSE_CODE,
                                     dict::WAREHOUSE_LOCATION_Record::WH_KEY),
                 "@s4", 24);
  rows.addColumn("Location", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::LOCATION_CODE), "@s9", 40);
  rows.addColumn("Row", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::X), "@s3", 20);
  rows.addColumn("Bay", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::Y), "@s3", 20);
  rows.addColumn("Shelf", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::Z), "@s3", 20);
  rows.addColumn("Height", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::HEIGHT), "@n5", 28, 'R');
  rows.addColumn("Width", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::WIDTH), "@n5", 28, 'R');
  rows.addColumn("Depth", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::DEPTH), "@n5", 28, 'R');
  rows.addColumn("Used", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::ENABLE_FLAG), "@s1", 20, 'C');
  rows.addColumn("Used by client", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::CUSTFILE_CODE),
                 "@s10", 50);
  rows.addColumn("Excl.", rows.addSelectField(&dict::WAREHOUSE_LOCATION_Record::EXCLUSIVE_USE_FLAG), "@s1",
                 20);
}

}  // namespace

// Adds, changes or deletes one warehouse, as GLOBALREQUEST says. It has to be set before the call,
// because it decides below whether the code can be typed.
void UpdateWAREHOUSE() {
  Window w("Warehouse", {0, 0, 260, 150});
  FormFields f(w, ACCESS_WAREHOUSE, WAREHOUSE);
  using R = dict::WAREHOUSE_Record;
  Control& code = f.entry(&R::WAREHOUSE_CODE, "@s4", "Warehouse Code");
  Control& name = f.entry(&R::WAREHOUSE_NAME, "@s30", "Warehouse Name");
  f.check(&R::ENABLE_FLAG, "Warehouse Enabled (In Use)");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created");
  f.entry(&R::CREATED_TIME, "@t1b", "Time created");
  f.entry(&R::CREATED_BY, "@s12", "Created By");
  // Differs from the plain guarded form only in stamping a new warehouse with the moment and the
  // login that creates it.
  struct WarehouseForm : vok::wh::GuardedForm {
    using GuardedForm::GuardedForm;
    void primeFields() override {
      WAREHOUSE.CREATED_DATE = Date::today();
      WAREHOUSE.CREATED_TIME = Time::now();
      WAREHOUSE.CREATED_BY = GLO.LOGIN_ID.view();
    }
  } form("UpdateWAREHOUSE", w, RELATE_WAREHOUSE, FormStyle::A, "|WAREHOUSE|WAREHOUSE|");
  // The code is fixed once the warehouse exists; a warehouse that locations, orders or
  // stock name cannot be deleted.
  form.deleteGuard = [] { return vok::wh::warehouseInUse(WAREHOUSE.WAREHOUSE_CODE.clip()); };
  form.addCapitals(code);
  if (GLOBALREQUEST != request::Insert) {
    code.readOnly = true;
    code.skip = true;
  }
  f.okCancel(form, {.tips = true});
  // Outside an insert the code is read-only and skipped, so the work starts at the name instead.
  form.setFirstField(GLOBALREQUEST == request::Insert ? &code : &name);
  form.run();
}

void BrowseWAREHOUSE() {
  Window w("Warehouses", {0, 0, 260, 200});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  Control& locations = w.button("BUTTON5", "Edit Warehouse Locations");
  Control& layout = w.button("BUTTON6", "View Warehouse Layout");
  SqlList rows(w, list, ACCESS_WAREHOUSE, "WH");
  rows.addColumn("Code",
                 rows.addSelectField(&dict::WAREHOUSE_Record::WAREHOUSE_CODE, dict::WAREHOUSE_Record::WH_KEY),
                 "@s4", 30);
  rows.addColumn("Warehouse Name", rows.addSelectField(&dict::WAREHOUSE_Record::WAREHOUSE_NAME), "@s30", 120);
  rows.addColumn("Enabled", rows.addSelectField(&dict::WAREHOUSE_Record::ENABLE_FLAG), "@s1", 30);
  // Adds the two buttons that lead from a warehouse to its locations and its layout; everything
  // else is left to ListWindow.
  struct Browse : ListWindow {
    Browse(Window& w, SqlList& rows, Control& list, Control& locations, Control& layout)
        : ListWindow("BrowseWAREHOUSE", w, RELATE_WAREHOUSE, rows, list),
          locations_(locations),
          layout_(layout) {}
    int takeAccepted(Control& c) override {
      if (c.id == locations_.id || c.id == layout_.id) {
        // Brings the selected row into WAREHOUSE, from which the code is read next. When that does
        // not succeed, neither window is opened, as there would be no warehouse to open it for.
        if (!rows().fetchSelected()) return Level::Notify;
        // Copied out of the shared record, so what is opened next does not depend on WAREHOUSE
        // still holding this row.
        const std::string code = WAREHOUSE.WAREHOUSE_CODE.clip();
        // The layout is asked for by warehouse alone: the client, the client's client and the
        // delivery point are passed empty.
        if (c.id == locations_.id)
          BrowseWH_LOCATION(code);
        else
          ViewWarehouseLayout(code, "", "", "");
        window().display();
        return Level::Notify;
      }
      return ListWindow::takeAccepted(c);
    }
    // References to controls declared on the window; browse is declared after w and so is
    // destroyed before it.
    Control& locations_;
    Control& layout_;
  } browse(w, rows, list, locations, layout);
  browse.setButtons(buttons);
  browse.setForm(&UpdateWAREHOUSE);
  browse.setDependencies("|WAREHOUSE|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

// The warehouse given here goes into the record when the form primes it; on an existing location
// the record's own code is what the window and the guards use.
void UpdateWH_LOCATION(const std::string& warehouse) {
  Window w("Warehouse Location", {0, 0, 300, 260});
  FormFields f(w, ACCESS_WAREHOUSE_LOCATION, WAREHOUSE_LOCATION);
  using R = dict::WAREHOUSE_LOCATION_Record;
  f.entry(&R::ID, "@n10b", "Location ID").readOnly = true;
  f.entry(&R::WAREHOUSE_CODE, "@s4", "Warehouse Code").readOnly = true;
  Control& row = f.entry(&R::X, "@s3", "Row");
  Control& bay = f.entry(&R::Y, "@s3", "Bay");
  Control& shelf = f.entry(&R::Z, "@s3", "Shelf");
  // Read-only because LocationForm derives it from the three entries above; typing here would let
  // the code and its parts drift apart.
  f.entry(&R::LOCATION_CODE, "@s9", "Location Code").readOnly = true;
  f.entry(&R::HEIGHT, "@n5", "Height");
  f.entry(&R::WIDTH, "@n5", "Width");
  f.entry(&R::DEPTH, "@n5", "Depth");
  f.check(&R::ENABLE_FLAG, "Location is useable");
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Used by Client");
  client.tip =
      "to reserve this location for the specific use by a client\nenter the warehouse client code here and "
      "tick\nthe checkbox if usage is exclusive";
  f.check(&R::EXCLUSIVE_USE_FLAG, "Exclusive use by client");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created");
  f.entry(&R::CREATED_TIME, "@t1b", "Time created");
  f.entry(&R::CREATED_BY, "@s12", "Created By");
  LocationForm form(w, warehouse, client, {row.id, bay.id, shelf.id});
  // Row and shelf are kept in capitals, as AddWarehouseLocations does with its ranges, so
  // locations made either way agree in case.
  form.addCapitals(row);
  form.addCapitals(shelf);
  form.addCapitals(client);
  // Stock names a location by its code: while stock of this warehouse is stored there the
  // location cannot be deleted, and while any stock item carries the code it keeps it.
  form.deleteGuard = [] {
    // An empty answer lets the deletion through; any other text is the reason against it.
    return vok::wh::locationHoldsStock(WAREHOUSE_LOCATION.WAREHOUSE_CODE.clip(),
                                       WAREHOUSE_LOCATION.LOCATION_CODE.clip());
  };
  // Only the code is compared, so sizes, client and flags can be changed while stock is there.
  // Case does not count: "a12c" to "A12C" passes. A real change, say "A12C" to "A13C", is checked
  // against the old code, since that is the one stock carries.
  form.changeGuard = [](const void* opened) -> std::string {
    const auto& was = *static_cast<const dict::WAREHOUSE_LOCATION_Record*>(opened);
    if (upper(was.LOCATION_CODE.clip()) == upper(WAREHOUSE_LOCATION.LOCATION_CODE.clip())) return {};
    return vok::wh::locationInUse(was.WAREHOUSE_CODE.clip(), was.LOCATION_CODE.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&row);
  form.run();
}

// The list is tied to one warehouse: the same code filters the rows, primes new locations in the
// form and is handed to the generator.
void BrowseWH_LOCATION(const std::string& warehouse) {
  Window w("Warehouse Locations", {0, 0, 420, 230});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& generate = w.button("ADDMULTIPLELOCATIONS", "Add Multiple Locations");
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_WAREHOUSE_LOCATION, "WHL");
  locationColumns(rows);
  rows.setWhere(table::eq(&dict::WAREHOUSE_LOCATION_Record::WAREHOUSE_CODE, clip(warehouse)));
  rows.setLocator(locator, &clear);
  struct Browse : ListWindow {
    Browse(Window& w, SqlList& rows, Control& list, Control& generate, std::string warehouse)
        : ListWindow("BrowseWH_LOCATION", w, RELATE_WAREHOUSE_LOCATION, rows, list),
          generate_(generate),
          warehouse_(std::move(warehouse)) {}
    int takeAccepted(Control& c) override {
      if (c.id == generate_.id) {
        AddWarehouseLocations(warehouse_);
        // The generator stores its rows without the list knowing, so they must be read again. This
        // also happens after a cancel, which just shows the same rows once more.
        rows().load();
        window().display();
        return Level::Notify;
      }
      return ListWindow::takeAccepted(c);
    }
    Control& generate_;
    std::string warehouse_;
  } browse(w, rows, list, generate, warehouse);
  browse.setButtons(buttons);
  // The form is called without arguments, so the lambda carries its own copy of the warehouse.
  browse.setForm([warehouse] { UpdateWH_LOCATION(warehouse); });
  browse.setDependencies("|WAREHOUSE_LOCATION|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

// Offers the locations a client's stock can go to, narrowed to codes that begin with the given
// prefix.
void SelectWH_LOCATION(const std::string& warehouse, const std::string& prefix, const std::string& client) {
  Window w("Select Warehouse Location", {0, 0, 420, 230});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_WAREHOUSE_LOCATION, "WHL");
  locationColumns(rows);
  // Usable locations of the warehouse that are free, this client's, or another client's
  // without exclusive use.
  using WHL = dict::WAREHOUSE_LOCATION_Record;
  // The first three conditions must all hold, and one of the last three. A location reserved for
  // client "ABC" with exclusive use "Y" is offered to "ABC" but not to "XYZ"; without the "Y" both
  // see it.
  rows.setWhere(
      table::eq(&WHL::WAREHOUSE_CODE, clip(warehouse)) &&
      table::startsWith(&WHL::LOCATION_CODE, clip(prefix)) && table::eq(&WHL::ENABLE_FLAG, "Y") &&
      table::anyOf({table::eq(&WHL::CUSTFILE_CODE, ""), table::eq(&WHL::CUSTFILE_CODE, clip(client)),
                    table::ne(&WHL::EXCLUSIVE_USE_FLAG, "Y")}));
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectWH_LOCATION", w, RELATE_WAREHOUSE_LOCATION, rows, list, *buttons.select,
                      *buttons.close);
  window.run();
}

// Asks for ranges of row, bay and shelf and stores a location for each combination the generator
// returns, all with the same sizes.
void AddWarehouseLocations(const std::string& warehouse) {
  Window w("Add Multiple Warehouse Locations", {0, 0, 300, 200});
  w.string("Note1", "The \"From\" and \"To\" ranges in Row and Shelf");
  w.string("Note2", "must have the same number of characters.");
  w.string("Note3", "E.g. AAA to AAZ. Only the last character is iterated.");
  w.string("Note4", "Bay range is purely numeric between 1 and 999.");
  // The window's entries write straight into these variables and the generate step reads them, so
  // they have to live until run() returns.
  std::string fromRow, toRow, fromShelf, toShelf;
  std::int16_t fromBay = 0, toBay = 0;
  std::uint32_t height = 0, width = 0, depth = 0;
  ui::CriteriaFields(w).entries({{"FR_X:Prompt", "From Row", "FR_X", Binding::local(fromRow, 3), "@s3"},
                                 {"TO_X:Prompt", "To Row", "TO_X", Binding::local(toRow, 3), "@s3"},
                                 {"FR_Y:Prompt", "From Bay", "FR_Y", Binding::local(fromBay), "@n3b"},
                                 {"TO_Y:Prompt", "To Bay", "TO_Y", Binding::local(toBay), "@n3b"},
                                 {"FR_Z:Prompt", "From Shelf", "FR_Z", Binding::local(fromShelf, 3), "@s3"},
                                 {"TO_Z:Prompt", "To Shelf", "TO_Z", Binding::local(toShelf, 3), "@s3"}});
  w.group("AssignGroup", "Assign to all locations");
  ui::CriteriaFields(w).entries({{"HEIGHT:Prompt", "Height", "HEIGHT", Binding::local(height), "@n5b"},
                                 {"WIDTH:Prompt", "Width", "WIDTH", Binding::local(width), "@n5b"},
                                 {"DEPTH:Prompt", "Depth", "DEPTH", Binding::local(depth), "@n5b"}});
  Control& ok = w.button("OKBUTTON", "&OK");
  Control& cancel = w.button("CANCELBUTTON", "&Cancel");
  // Ties OK to the generate step. Both members below must be set before run(), as takeAccepted
  // uses them without a check.
  struct Generator : WindowManager {
    using WindowManager::WindowManager;
    std::function<void()> generate;
    Control* okButton = nullptr;
    int takeAccepted(Control& c) override {
      if (c.id == okButton->id) {
        // When the entries are not accepted, the window stays open and nothing is stored.
        if (!takeEntries()) return Level::Notify;
        generate();
        // Reached whether or not generate stored anything, as it gives no result back; after
        // refused ranges the operator opens the window again.
        closeWindow(response::Completed);
        return Level::Notify;
      }
      return WindowManager::takeAccepted(c);
    }
  } window("AddWarehouseLocations", w);
  window.okButton = &ok;
  window.setCancelControl(&cancel);
  window.generate = [&] {
    std::vector<vok::wh::LocationParts> locations;
    // All combinations are worked out before the first row is stored, so inconsistent ranges leave
    // the table untouched.
    if (!vok::wh::generateLocations(
            {upper(fromRow), upper(toRow), fromBay, toBay, upper(fromShelf), upper(toShelf)}, locations)) {
      message("No locations created as parameters are not consistent.", "Warning", Icon::Exclamation);
      return;
    }
    // Kept open over the whole loop and closed after it; a location that cannot be stored does not
    // end the loop, so the rest still follow.
    RELATE_WAREHOUSE_LOCATION.open();
    for (const auto& l : locations) {
      (void)ACCESS_WAREHOUSE_LOCATION.primeRecord();  // numbering comes from the database
      // The fields are filled after primeRecord, and anew for every location, because all of them
      // pass through the one shared record.
      WAREHOUSE_LOCATION.WAREHOUSE_CODE = clip(warehouse);
      WAREHOUSE_LOCATION.X = l.row;
      WAREHOUSE_LOCATION.Y = l.bay;
      WAREHOUSE_LOCATION.Z = l.shelf;
      WAREHOUSE_LOCATION.LOCATION_CODE = l.code();
      WAREHOUSE_LOCATION.HEIGHT = height;
      WAREHOUSE_LOCATION.WIDTH = width;
      WAREHOUSE_LOCATION.DEPTH = depth;
      WAREHOUSE_LOCATION.ENABLE_FLAG = "Y";
      WAREHOUSE_LOCATION.CREATED_DATE = Date::today();
      WAREHOUSE_LOCATION.CREATED_TIME = Time::now();
      WAREHOUSE_LOCATION.CREATED_BY = GLO.LOGIN_ID.view();
      // A code the warehouse has already is reported by the access layer and skipped.
      (void)ACCESS_WAREHOUSE_LOCATION.insert();
    }
    RELATE_WAREHOUSE_LOCATION.close();
  };
  window.run();
}
