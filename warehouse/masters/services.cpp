// BrowseWAREHOUSE_SERV, UpdateWAREHOUSE_SERV, SelectWAREHOUSE_SERV, BrowseWAREHOUSE_RATES,
// UpdateWAREHOUSE_RATES and SelectWAREHOUSE_RATES: the services charged by hand and their
// rates per client, client's client and delivery point.
#include "dictionary/reads/warehouse_serv.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/warehouse_rates.h"
#include "dictionary/tables/warehouse_serv.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/masters/references.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The rate form needs no overrides: its constructor attaches the capitals and look-ups, and
// GuardedForm does the rest. The controls are used only during construction, so unlike ProductForm
// it keeps no Fields member.
class ServiceRateForm : public vok::wh::GuardedForm {
 public:
  // Filled by position in UpdateWAREHOUSE_RATES. As all four are Control references, a swapped
  // pair would compile and attach the look-ups to the wrong entries.
  struct Fields {
    Control& service;
    Control& client;
    Control& clientsClient;
    Control& deliveryPoint;
  };
  // The service and the chain of codes are checked as each is left and again on OK.
  ServiceRateForm(Window& w, Fields f)
      : GuardedForm("UpdateWAREHOUSE_RATES", w, RELATE_WAREHOUSE_RATES, FormStyle::A,
                    "|WAREHOUSE_RATES|WAREHOUSE_RATES|") {
    for (Control* c : {&f.service, &f.client, &f.clientsClient, &f.deliveryPoint}) addCapitals(*c);
    // These capture nothing and read the shared WAREHOUSE_RATES record at each call. The client's
    // client is therefore sought under the client now on the form, and the delivery point under
    // both codes.
    const auto clientCode = [] { return WAREHOUSE_RATES.CUSTFILE_CODE.clip(); };
    const auto clientsClientCode = [] { return WAREHOUSE_RATES.CUST_CLIENT_CODE.clip(); };
    // What the user typed is handed to SelectWAREHOUSE_SERV as its prefix, so the selection list
    // opens already narrowed, or complete for *ALL.
    addLookUp(f.service,
              {.access = ACCESS_WAREHOUSE_SERV,
               .key = WAREHOUSE_SERV.WH_KEY,
               .selection = [](const std::string& typed) { SelectWAREHOUSE_SERV(typed); }},
              LookUpWhen::AlsoOnOk);
    addLookUp(f.client, vok::wh::warehouseClientLookUp(false), LookUpWhen::AlsoOnOk);
    addLookUp(f.clientsClient, vok::wh::clientsClientLookUp(clientCode), LookUpWhen::AlsoOnOk);
    addLookUp(f.deliveryPoint, vok::wh::deliveryPointLookUp(clientCode, clientsClientCode),
              LookUpWhen::AlsoOnOk);
  }
};

// Shared by the browse and the selection window, so a column added here appears in both.
void serviceColumns(SqlList& rows) {
  rows.addColumn(
      "Code",
      rows.addSelectField(&dict::WAREHOUSE_SERV_Record::SERVICE_CODE, dict::WAREHOUSE_SERV_Record::WH_KEY),
      "@s20", 80);
  rows.addColumn("Description", rows.addSelectField(&dict::WAREHOUSE_SERV_Record::SERVICE_DESCR), "@s40",
                 160);
}

// The rates list: the charges and their change date first, then whom the rate is for.
void rateListColumns(SqlList& rows) {
  rows.addColumn("Service Code", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::SERVICE_CODE), "@s20",
                 80);
  // This column and the next two read together as one phrase: with 12.50, a date and 13.75, the
  // charge is 12.50 up to that date and then 13.75. Both charges carry the same heading, so only
  // their place around the date tells them apart; keep the three in this order.
  rows.addColumn("Charge ($)", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::RATE_1), "@n-10.2", 44,
                 'R');
  rows.addColumn("up to and then", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CHANGE_DATE), "@d6b",
                 50, 'R');
  rows.addColumn("Charge ($)", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::RATE_2), "@n-10.2", 44,
                 'R');
  rows.addColumn("Fuel", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CHARGE_FUEL_LEVY), "@s1", 20,
                 'C');
  // Client and ID are the columns here that name a key of the table; the service code passes only
  // its field.
  rows.addColumn("WH Client",
                 rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUSTFILE_CODE,
                                     dict::WAREHOUSE_RATES_Record::CLIENT_KEY),
                 "@s10", 50);
  rows.addColumn("Client's client", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUST_CLIENT_CODE),
                 "@s10", 50);
  rows.addColumn("Del. Point", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUST_CLIENT_CLIENT_CODE),
                 "@s10", 50);
  rows.addColumn(
      "ID", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::ID, dict::WAREHOUSE_RATES_Record::PRIMARY_KEY),
      "@n10", 40, 'R');
}

// The rate selection: whom the rate is for first, then its two charges.
void rateSelectColumns(SqlList& rows) {
  // Shows the same fields as the rates list except the fuel levy flag. The charges have distinct
  // headings here, so they can be read without relying on their position around the date.
  rows.addColumn("Service Code", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::SERVICE_CODE), "@s20",
                 80);
  rows.addColumn("WH Client",
                 rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUSTFILE_CODE,
                                     dict::WAREHOUSE_RATES_Record::CLIENT_KEY),
                 "@s10", 50);
  rows.addColumn("Client's client", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUST_CLIENT_CODE),
                 "@s10", 50);
  rows.addColumn("Del. Point", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CUST_CLIENT_CLIENT_CODE),
                 "@s10", 50);
  rows.addColumn("Rate 1", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::RATE_1), "@n-10.2", 44, 'R');
  rows.addColumn("change date", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::CHANGE_DATE), "@d6b", 44,
                 'C');
  rows.addColumn("Rate 2", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::RATE_2), "@n-10.2", 44, 'R');
  rows.addColumn(
      "ID", rows.addSelectField(&dict::WAREHOUSE_RATES_Record::ID, dict::WAREHOUSE_RATES_Record::PRIMARY_KEY),
      "@n10", 40, 'R');
}

}  // namespace

// Uses GuardedForm directly, since capitals on the code and the two guards are all this form adds.
// It edits the row held in the shared WAREHOUSE_SERV record.
void UpdateWAREHOUSE_SERV() {
  Window w("Warehouse Service", {0, 0, 280, 90});
  FormFields f(w, ACCESS_WAREHOUSE_SERV, WAREHOUSE_SERV);
  using R = dict::WAREHOUSE_SERV_Record;
  Control& code = f.entry(&R::SERVICE_CODE, "@s20", "Service Code");
  f.entry(&R::SERVICE_DESCR, "@s40", "Description");
  vok::wh::GuardedForm form("UpdateWAREHOUSE_SERV", w, RELATE_WAREHOUSE_SERV, FormStyle::A,
                            "|WAREHOUSE_SERV|WAREHOUSE_SERV|");
  form.addCapitals(code);
  // Rates and charges refer to a service by its code, so a delete is refused while either table
  // still carries it.
  form.deleteGuard = [] { return vok::wh::serviceInUse(WAREHOUSE_SERV.SERVICE_CODE.clip()); };
  // Only a real change of code is checked: pack to PACK passes because case is ignored, while PACK
  // to WRAP asks whether PACK is in use. The old code is the one tested, as existing rows carry
  // that one. A new description alone never leads to a query.
  form.changeGuard = [](const void* opened) -> std::string {
    // The pointer comes untyped, so the cast must name the same record type that the form was
    // opened on.
    const auto& was = *static_cast<const dict::WAREHOUSE_SERV_Record*>(opened);
    if (upper(was.SERVICE_CODE.clip()) == upper(WAREHOUSE_SERV.SERVICE_CODE.clip())) return {};
    return vok::wh::serviceInUse(was.SERVICE_CODE.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&code);
  form.run();
}

// The list, its columns, the buttons and the form are all wired up before run(). Adding and
// editing go through UpdateWAREHOUSE_SERV, so its guards apply to changes made from this list as
// well.
void BrowseWAREHOUSE_SERV() {
  Window w("Warehouse Services", {0, 0, 300, 200});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_WAREHOUSE_SERV, "WHS");
  serviceColumns(rows);
  ListWindow browse("BrowseWAREHOUSE_SERV", w, RELATE_WAREHOUSE_SERV, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateWAREHOUSE_SERV);
  browse.setDependencies("|WAREHOUSE_SERV|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

// Serves as the selection behind the service entry of the rate form, but can be opened with any
// prefix.
void SelectWAREHOUSE_SERV(const std::string& prefix) {
  Window w("Select Warehouse Service", {0, 0, 300, 200});
  Control& list = w.list("List");
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_WAREHOUSE_SERV, "WHS");
  serviceColumns(rows);
  // The prefix PA lists PACK and PALLET but not WRAP. The text *ALL, in capitals or not, sets no
  // filter, so every service is listed.
  if (upper(clip(prefix)) != "*ALL")
    rows.setWhere(table::startsWith(&dict::WAREHOUSE_SERV_Record::SERVICE_CODE, clip(prefix)));
  SelectWindow window("SelectWAREHOUSE_SERV", w, RELATE_WAREHOUSE_SERV, rows, list, *buttons.select,
                      *buttons.close);
  window.run();
}

// Edits the row held in the shared WAREHOUSE_RATES record. Unlike the service form it sets no
// deleteGuard or changeGuard; its checks are the look-ups that ServiceRateForm attaches to the
// four codes.
void UpdateWAREHOUSE_RATES() {
  Window w("Warehouse Rate", {0, 0, 300, 200});
  FormFields f(w, ACCESS_WAREHOUSE_RATES, WAREHOUSE_RATES);
  using R = dict::WAREHOUSE_RATES_Record;
  Control& service = f.entry(&R::SERVICE_CODE, "@s20", "Service Code");
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Warehouse Client");
  Control& clientsClient = f.entry(&R::CUST_CLIENT_CODE, "@s10", "Client's client");
  Control& point = f.entry(&R::CUST_CLIENT_CLIENT_CODE, "@s10", "Delivery Point");
  // The three entries from here form one sentence on screen: the charge amount, up to this date,
  // and then the second charge. Moving one of them would break the meaning of the prompts.
  f.entry(&R::RATE_1, "@n9.2b", "Charge Amount");
  f.entry(&R::CHANGE_DATE, "@d6b", "up to this date");
  f.entry(&R::RATE_2, "@n9.2b", "and then Charge");
  f.check(&R::CHARGE_FUEL_LEVY, "Charge Fuel Levy when using this rate");
  // The ID is shown for reference only and cannot be typed over.
  f.entry(&R::ID, "@n10b").readOnly = true;
  // Built after the entries, because the constructor attaches capitals and look-ups to them
  // straight away. The order in the braces must match ServiceRateForm::Fields.
  ServiceRateForm form(w, {service, client, clientsClient, point});
  f.okCancel(form, {.tips = true});
  form.setFirstField(&service);
  form.run();
}

// Works like the services list, with a locator and its clear button added.
void BrowseWAREHOUSE_RATES() {
  Window w("Warehouse Rates", {0, 0, 460, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_WAREHOUSE_RATES, "WHR");
  rateListColumns(rows);
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseWAREHOUSE_RATES", w, RELATE_WAREHOUSE_RATES, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdateWAREHOUSE_RATES);
  // Names only the rates table, as the columns take their fields from that table alone.
  browse.setDependencies("|WAREHOUSE_RATES|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

// Every rate is listed, whatever the client and service asked for.
void SelectWAREHOUSE_RATES(const std::string&, const std::string&) {
  Window w("Select Rate", {0, 0, 460, 220});
  Control& list = w.list("List");
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_WAREHOUSE_RATES, "WHR");
  // Rates of different clients stand mixed in this list, so these columns put the client, client's
  // client and delivery point ahead of the charges to let the user tell similar rates apart.
  rateSelectColumns(rows);
  SelectWindow window("SelectWAREHOUSE_RATES", w, RELATE_WAREHOUSE_RATES, rows, list, *buttons.select,
                      *buttons.close);
  window.run();
}
