/*
 * Builds four windows over the SERVICE and CUSTDISC tables and runs each to its end within one
 * call. Each function declares its window and controls first, hands them to a form, list or
 * selection pattern, and calls run() last, so what the pattern refers to lives on that function's
 * stack for the whole run. Rows pass between caller and window through the global record buffers.
 * BrowseSERVICE opens UpdateSERVICE through its form callback, while the other two open no form.
 */
#include "tests/ui/service_windows.h"

#include "dictionary/reads/service.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/service.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"

namespace vok::test {

using namespace vok::ui;

void UpdateSERVICE(FormStyle style) {
  Window w("Update the SERVICE File", {0, 0, 220, 140});
  w.prompt("SER:SERVICE:Prompt", "&Service:");
  Control& code = w.entry("SER:SERVICE", Binding::field(&dict::SERVICE_Record::SERVICE), "@s10");
  w.prompt("SER:DESCR:Prompt", "&Description:");
  w.entry("SER:DESCR", Binding::field(&dict::SERVICE_Record::DESCR), "@s25");
  w.prompt("SER:CHANNEL_NUM1:Prompt", "Channel 1:");
  w.entry("SER:CHANNEL_NUM1", Binding::field(&dict::SERVICE_Record::CHANNEL_NUM1), "@n1");
  w.check("SER:CHARGE_TOLL", "Charge toll", Binding::field(&dict::SERVICE_Record::CHARGE_TOLL));
  Control& ok = w.button("OK", "&OK");
  Control& cancel = w.button("Cancel", "Cancel");
  RecordForm form("UpdateSERVICE", w, RELATE_SERVICE, style, "|SERVICE|");
  form.setOkControl(&ok);
  form.setCancelControl(&cancel);
  form.setFirstField(&code);
  form.protect(rightNameList({"Access", "Update"}));
  // The number is a place in the list given to protect(), counted from 0, so 1 is "Update".
  // Reordering those names would tie the button to another right.
  form.restrictControl(1, ok, false);
  w.alerts.insert(Key::Esc);
  form.run();
}

void BrowseSERVICE(FormStyle formStyle) {
  Window w("Service Codes", {0, 0, 300, 200});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& insert = w.button("Insert", "&Add");
  Control& change = w.button("Change", "&Edit");
  Control& remove = w.button("Delete", "Delete");
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_SERVICE, "SER");
  // The index returned is kept because addColumn() refers to a selected field by it, not by name.
  int code = rows.addSelectField(&dict::SERVICE_Record::SERVICE, dict::SERVICE_Record::BY_SERVICE);
  int descr = rows.addSelectField(&dict::SERVICE_Record::DESCR);
  rows.addColumn("Code", code, "@s10", 50);
  rows.addColumn("Description", descr, "@s25", 100);
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseSERVICE", w, RELATE_SERVICE, rows, list);
  browse.setButtons({.insert = &insert, .change = &change, .remove = &remove, .close = &close});
  // The style is captured by value, and the callback takes no arguments: the form works on the
  // SERVICE buffer.
  browse.setForm([formStyle] { UpdateSERVICE(formStyle); });
  browse.setDependencies("|SERVICE|");
  browse.protect(rightNameList({"Access", "Add", "Change", "Delete"}));
  // Rights 1, 2 and 3 are "Add", "Change" and "Delete" in the list above, and must stay in step
  // with it.
  browse.restrictControl(1, insert, false);
  browse.restrictControl(2, change, false);
  browse.restrictControl(3, remove, true);
  browse.run();
}

void SelectSERVICE_SQL(const std::string& typed) {
  Window w("Select Service Code", {0, 0, 213, 145});
  Control& list = w.list("List");
  Control& select = w.button("Select", "&Select");
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_SERVICE, "SER");
  rows.addColumn("Code",
                 rows.addSelectField(&dict::SERVICE_Record::SERVICE, dict::SERVICE_Record::BY_SERVICE),
                 "@s10", 50);
  rows.addColumn("Description", rows.addSelectField(&dict::SERVICE_Record::DESCR), "@s25", 100);
  // An empty text or "*ALL" sets no condition and lists every service. Otherwise the text is a
  // prefix: "EX" becomes the pattern "EX%", which finds EXP and EXT but not LOC. The percent sign
  // is added after likeLiteral(), so it remains a wildcard.
  if (!typed.empty() && typed != "*ALL")
    rows.setWhereText("SER.SERVICE LIKE ?", {db::likeLiteral(typed) + "%"});
  SelectWindow window("SelectSERVICE_SQL", w, RELATE_SERVICE, rows, list, select, close);
  window.run();
}

void BrowseCUSTDISCbyClient() {
  Window w("Service Discounts", {0, 0, 200, 150});
  Control& list = w.list("List");
  Control& locator = w.entry("Locator", Binding(), "");
  Control& close = w.button("Close", "Close");
  KeyBrowse rows(w, list, ACCESS_CUSTDISC, CUSTDISC.PRIMARY_KEY);
  rows.addColumn("Service", &dict::CUSTDISC_Record::SERVICE, "@s10");
  rows.addColumn("Discount", &dict::CUSTDISC_Record::DISCOUNT, "@n6.2");
  // This column has no field behind it; onRow fills it. It is the third one added, hence cells[2]
  // there, and a column put in before it would shift that index.
  rows.addComputedColumn("Note");
  rows.onRow = [](ListRow& row, const void* record) {
    // The row arrives untyped. The cast holds because this browse reads through ACCESS_CUSTDISC,
    // and must change if the table does.
    const auto* r = static_cast<const dict::CUSTDISC_Record*>(record);
    // The comparison is strict: 12.50 gives "high", while exactly 10 leaves the note empty and the
    // row uncoloured.
    row.cells[2].text = r->DISCOUNT.value() > Decimal(10) ? "high" : "";
    if (!row.cells[2].text.empty())
      for (auto& cell : row.cells) cell.fore = rgb(255, 0, 0);
  };
  rows.setRange(1);  // the client whose code the caller left in the buffer
  rows.setLocator(locator);
  ListWindow browse("BrowseCUSTDISCbyClient", w, RELATE_CUSTDISC, rows, list);
  // Only Close is wired and no form is set, so the list is for viewing.
  browse.setButtons({.close = &close});
  browse.run();
}

}  // namespace vok::test
