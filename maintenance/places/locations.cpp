// BrowseLOCFILE_SQL and UpdateLOCFILE: the locations (city, town or suburb) that jobs,
// addresses and rates name, and in the form the kilometre rows that start at the
// location's grid number.
#include <array>

#include "dictionary/tables/countries.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/states.h"
#include "maintenance/places/places_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The location form with a child list of kilometre rows. It works on two buffers at once: LOCFILE
// holds the location being edited, while DISTFILE serves both as the range of the child list and
// as the row handed to the kilometre form.
class LocationForm : public RecordForm {
 public:
  // References to objects that UpdateLOCFILE owns, so they must outlive the form. The last six
  // members have the same type and are filled by position: two swapped in the caller would still
  // compile and act on the wrong control.
  struct Parts {
    KeyBrowse& kilometres;
    Control& list;
    Control& insert;
    Control& change;
    Control& remove;
    Control& grid;
    Control& channel;
  };
  LocationForm(Window& w, Parts parts)
      : RecordForm("UpdateLOCFILE", w, RELATE_LOCFILE, FormStyle::B,
                   "|DISTFILE|DISTFILE|LOCFILE|STATES|COUNTRIES|"),
        p_(parts) {}

 protected:
  int init() override {
    const int level = RecordForm::init();
    // Without a good start and open tables the rows are not read and no refresh mark is taken.
    if (level != Level::Benign || !opened()) return level;
    readKilometres();
    ThisNetRefresh.markNow(mark_);
    window().focus = p_.list.id;  // the focus starts on the kilometre rows
    return level;
  }

  int takeEvent(const Event& e) override {
    // mark_ stands for the state of the tables when the rows were last read. When a refresh or a
    // regained focus shows that one of these tables has changed since, reset() reads the rows
    // again and takes a new mark.
    if ((e.kind == EventKind::Refresh || e.kind == EventKind::GainFocus) &&
        ThisNetRefresh.needReset(e, mark_, "|DISTFILE|LOCFILE|STATES|COUNTRIES|"))
      reset(true);
    // The kilometre list sees each event before the form. What it handles stops here, except a new
    // selection, which the base class must also see.
    if (p_.kilometres.takeEvent(e) && e.kind != EventKind::NewSelection) return Level::Notify;
    return RecordForm::takeEvent(e);
  }

  void reset(bool force) override {
    // The rows are left alone while every entry is being accepted; the base reset still runs.
    if (!acceptingAll()) {
      readKilometres();
      ThisNetRefresh.markNow(mark_);
    }
    RecordForm::reset(force);
  }

  int takeAccepted(Control& c) override {
    if (c.id == p_.channel.id) {
      // validateField() is given the field's index plus one, so an index of 8 is passed as 9. A
      // refused channel takes the focus back and ends the handling; an accepted one has its
      // background colour cleared and goes on to the base class.
      const int field = access().meta().fieldIndex("CHANNEL_NUM") + 1;
      if (access().validateField(field) != Level::Benign) {
        select(c);
        return Level::Notify;
      }
      c.background = kNoColor;
    } else if (c.id == p_.grid.id && !acceptingAll()) {
      // The list follows the grid number as soon as it is entered, before the location is saved.
      readKilometres();
    } else if (c.id == p_.insert.id) {
      return callKilometres(request::Insert);
    } else if (c.id == p_.change.id) {
      return callKilometres(request::Change);
    } else if (c.id == p_.remove.id) {
      return callKilometres(request::Delete);
    }
    return RecordForm::takeAccepted(c);
  }

  // These keys mean a kilometre row only while the focus is on that list; elsewhere they go to the
  // base class.
  int takeAlertKey(Key key, Control* focus) override {
    const bool onList = focus && focus->id == p_.list.id;
    if (onList && key == Key::Insert) return callKilometres(request::Insert);
    if (onList && key == Key::Delete) return callKilometres(request::Delete);
    if (onList && (key == Key::Enter || key == Key::MouseLeft2)) return callKilometres(request::Change);
    return RecordForm::takeAlertKey(key, focus);
  }

 private:
  // The rows whose from-grid is the location's grid number as the form now holds it.
  void readKilometres() {
    // The range is taken from the DISTFILE buffer, so the grid number must be there before
    // setRange(). For grid 120 the list shows the row 120 to 45 but not 45 to 120. The call
    // overwrites the buffer's from-grid, so it must not come between preparing a row and opening
    // its form.
    DISTFILE.FR_GRID_NO = LOCFILE.GRID_NO;
    p_.kilometres.setRange(1);
    p_.kilometres.load();
  }

  // The kilometre form on a row of the list; a location opened to view keeps its rows.
  int callKilometres(int req) {
    if (request() == request::View) return Level::Notify;
    // Brings a grid number still being typed into LOCFILE, so that a new kilometre row starts from
    // what the operator sees.
    window().update(p_.grid);
    if (req == request::Insert) {
      (void)ACCESS_DISTFILE.primeRecord();  // a failed numbering has shown its message
      // Set after priming, so the new row starts at this location's grid whatever priming leaves
      // in the field.
      DISTFILE.FR_GRID_NO = LOCFILE.GRID_NO;
    } else if (!p_.kilometres.fetchSelected()) {
      return Level::Notify;
    }
    // The kilometre form takes no arguments: it reads the request from here and its row from the
    // DISTFILE buffer, which the steps above have filled.
    GLOBALREQUEST = static_cast<std::uint8_t>(req);
    UpdateDISTFILE();
    if (GLOBALRESPONSE == response::Completed) {
      // Must come before the rows are read again: the buffer still holds the new row here, and
      // readKilometres() changes it. A row whose from-grid was altered in the form drops out of
      // the list, since the range stays on this location's grid.
      if (req == request::Insert) p_.kilometres.reselectBuffer();
      readKilometres();
    }
    window().display();
    return Level::Notify;
  }

  Parts p_;
  RefreshMark mark_;
};

}  // namespace

void UpdateLOCFILE() {
  Window w("City/Town/Suburb File", {0, 0, 330, 220});
  using R = dict::LOCFILE_Record;
  FormFields f(w, ACCESS_LOCFILE, LOCFILE);
  Control& name = f.entry(&R::LOC, "@s30", "Name");
  // Declared with no choices; the FileDrop objects further down supply states and countries from
  // their tables.
  Control& state = f.dropList(&R::STATE, {}, "State");
  f.entry(&R::PCODE, "@s4", "Postcode");
  Control& country = f.dropList(&R::COUNTRY, {}, "Country");
  f.entry(&R::IATA_CODE, "@s3", "IATA Code");
  f.entry(&R::REGION, "@s5", "Region",
          "This is a free format field used to group Suburbs/Towns\ninto logical areas.");
  Control& grid = f.entry(&R::GRID_NO, "@n_6b", "Grid No.");
  f.check(&R::SHORT_LIST, "Print on Short Price List");
  Control& channel = f.entry(&R::CHANNEL_NUM, "@n1", "Channel No.");
  w.string("ChannelNote", "Zero = All channels");
  Control& group = w.group("Kilometres", "Kilometres");
  Control& list = w.list("KilometreList");
  list.parent = group.id;
  w.string("LocatorPrompt", "Search for \"To Grid No.\"").parent = group.id;
  // The empty binding ties this entry to no record field: it only searches the list and is not
  // part of the location.
  Control& locator = w.entry("DIS:TO_GRID_NO", Binding(), "@n_6b");
  locator.parent = group.id;
  Control& insert = w.button("KmInsert", "&Add");
  Control& change = w.button("KmChange", "&Change");
  Control& remove = w.button("KmDelete", "&Delete");
  for (Control* b : {&insert, &change, &remove}) b->parent = group.id;
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});

  std::array<table::RelationAccess*, 4> tables{&RELATE_COUNTRIES, &RELATE_DISTFILE, &RELATE_LOCFILE,
                                               &RELATE_STATES};
  table::OpenRelations open(tables);
  // When a table cannot be opened the form never runs, so the caller is told Cancelled here.
  if (!open.ok()) {
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  // The browse runs on the from-grid key because readKilometres() limits the rows by that key's
  // first field.
  KeyBrowse kilometres(w, list, ACCESS_DISTFILE, DISTFILE.FR_GRID_KEY);
  kilometres.addColumn("From Grid", &dict::DISTFILE_Record::FR_GRID_NO, "@n_6", 40, 'R');
  kilometres.addColumn("To Grid", &dict::DISTFILE_Record::TO_GRID_NO, "@n_6", 40, 'R');
  kilometres.addColumn("Klms", &dict::DISTFILE_Record::KM, "@n_4", 30, 'R');
  kilometres.setLocator(locator);

  LocationForm form(w, {kilometres, list, insert, change, remove, grid, channel});
  form.setActionWords("Adding a City/Town/Suburb Record", "Changing a City/Town/Suburb Record");
  buttons.handTo(form);
  form.setFirstField(&name);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, buttons.ok, false);
  // Both drop lists must be attached before run(), and as locals they live until it has returned.
  FileDrop states(state, ACCESS_STATES, STATES.STATE_KEY, "STATE");
  FileDrop countries(country, ACCESS_COUNTRIES, COUNTRIES.COUNTRY_KEY, "COUNTRY");
  states.attach(form);
  countries.attach(form);
  form.run();
}

void BrowseLOCFILE_SQL() {
  Window w("City/Town/Suburb File", {0, 0, 420, 230});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_LOCFILE, "LOC");
  // Selected without a column, so the ID is read with the row but not shown.
  rows.addSelectField(&dict::LOCFILE_Record::ID, dict::LOCFILE_Record::ID_KEY);
  rows.addColumn("Name", rows.addSelectField(&dict::LOCFILE_Record::LOC, dict::LOCFILE_Record::LOC_KEY),
                 "@s30", 112);
  rows.addColumn("State", rows.addSelectField(&dict::LOCFILE_Record::STATE), "@s3", 22);
  rows.addColumn("P/Code", rows.addSelectField(&dict::LOCFILE_Record::PCODE), "@s4", 30);
  rows.addColumn("Country", rows.addSelectField(&dict::LOCFILE_Record::COUNTRY), "@s25", 90);
  rows.addColumn("IATA", rows.addSelectField(&dict::LOCFILE_Record::IATA_CODE), "@s3", 22);
  rows.addColumn("Region", rows.addSelectField(&dict::LOCFILE_Record::REGION), "@s5", 29);
  rows.addColumn("Grid", rows.addSelectField(&dict::LOCFILE_Record::GRID_NO, dict::LOCFILE_Record::GRID_KEY),
                 "@n6", 27, 'R');
  rows.addColumn("Chnl", rows.addSelectField(&dict::LOCFILE_Record::CHANNEL_NUM), "@n1", 20, 'C');
  rows.addColumn("Zone", rows.addSelectField(&dict::LOCFILE_Record::ZONE), "@s6", 30);
  rows.addColumn("Short List", rows.addSelectField(&dict::LOCFILE_Record::SHORT_LIST), "@s1", 20);
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseLOCFILE_SQL", w, RELATE_LOCFILE, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateLOCFILE);
  browse.run();
}

void BROWSELOCFILE_SQL() { BrowseLOCFILE_SQL(); }
