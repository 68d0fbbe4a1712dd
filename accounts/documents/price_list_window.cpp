// "Print Price List": the client, the from-town, up to six services with their weights
// and the list's options; "&Print" writes the list as a PDF in the price list folder.
#include <functional>

#include "accounts/documents/documents.h"
#include "accounts/reports/report_support.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "services/pricing/sql_rows.h"
#include "services/reporting/report_selection.h"
#include "services/settings/folders.h"
#include "services/windows/selection_windows.h"

namespace vok::documents {

namespace {

// Collects the price list options in a window, checks the town and service codes as they are
// entered, and turns the strings into a request for one of the two list printers. The controls are
// bound directly to one Fields object, so an accepted entry or a chosen row is seen by the print
// step without copying. Printing first settles the folder and file name, then reads the client for
// the document's subject, and last picks the layout by the number of services given.
struct Fields {
  std::string client, town, printedFor;
  std::array<std::string, 6> services;
  std::array<std::int16_t, 6> weights{};
  std::array<std::string, 5> messages;
  std::string withGst = "1", withFuel = "1", shortList = "1", printPrice = "1", printKm = "1";
  std::string rateType = "L";
};

// A code typed into a look-up field: found as typed, else chosen in the selection window
// (false when the operator cancelled it).
bool lookUp(std::string& value, table::FileAccess& access, const std::string& sql,
            void (*select)(std::string_view), const std::function<std::string()>& chosen) {
  // A blank code passes unchecked, and an exact match leaves the value as typed. Otherwise the
  // selection window opens on the typed text, and `chosen` reads the code from the global record
  // afterwards.
  const std::string typed = clip(value);
  if (typed.empty()) return true;
  if (services::readFirst(access, sql, {typed})) return true;
  // The request is set before the window is called, and GLOBALRESPONSE is read straight after it,
  // before anything else can change it.
  GLOBALREQUEST = ui::request::Select;
  select(typed);
  if (GLOBALRESPONSE != ui::response::Completed) return false;
  value = chosen();
  return true;
}

}  // namespace

void PrintPriceListSel() {
  ui::Window w("Print Price List", {0, 0, 340, 320});
  // The bindings and both lambdas refer to this object, so it must live until sel.run() returns.
  Fields f;
  using ui::Binding;
  ui::Control& client = ui::CriteriaFields(w).entry(
      {"ClientPrompt", "Client Code", "FR_CLIENT", Binding::local(f.client, 10), "@s10"});
  ui::CriteriaFields(w).entries(
      {{"TownPrompt", "From (Town/City)", "LOC_NAME", Binding::local(f.town, 20), "@s20"},
       {"ForPrompt", "Printed For", "RATE_MSG", Binding::local(f.printedFor, 60), "@s60"}});
  const ui::Control& services = w.group("ServiceGroup", "Print for Service Codes && Weights");
  // These names link three places: the control created in the loop, the group list below and the
  // comparison in fieldAccepted. The index also pairs each service with its weight, so both arrays
  // must keep the same order.
  static const char* const kService[] = {"SERV_CODE",  "SERV_CODE2", "SERV_CODE3",
                                         "SERV_CODE4", "SERV_CODE5", "SERV_CODE6"};
  static const char* const kWeight[] = {"SERV_WEIGHT",  "SERV_WEIGHT2", "SERV_WEIGHT3",
                                        "SERV_WEIGHT4", "SERV_WEIGHT5", "SERV_WEIGHT6"};
  static const char* const kRow[] = {"Row1", "Row2", "Row3", "Row4", "Row5", "Row6"};
  for (int i = 0; i < 6; ++i) {
    ui::CriteriaFields(w).entry(
        {kRow[i], std::to_string(i + 1) + ".", kService[i], Binding::local(f.services[i], 10), "@s10"});
    w.entry(kWeight[i], Binding::local(f.weights[i]), "@n4b").tip =
        "Weight (Kgs) to price service code " + std::to_string(i + 1) + " at";
  }
  accounts::inGroup(w, services,
                    {"Row1", "SERV_CODE", "SERV_WEIGHT", "Row2", "SERV_CODE2", "SERV_WEIGHT2", "Row3",
                     "SERV_CODE3", "SERV_WEIGHT3", "Row4", "SERV_CODE4", "SERV_WEIGHT4", "Row5", "SERV_CODE5",
                     "SERV_WEIGHT5", "Row6", "SERV_CODE6", "SERV_WEIGHT6"});
  w.check("WITH_GST", "Print With GST included", Binding::local(f.withGst, 1), "1", "");
  w.check("WITH_FUEL", "Print with Fuel Surcharge included", Binding::local(f.withFuel, 1), "1", "");
  w.check("SHORT_LIST", "Print only Towns/Suburbs on short list", Binding::local(f.shortList, 1), "1", "");
  w.check("PRINT_PRICE", "Print Price", Binding::local(f.printPrice, 1), "1", "");
  w.check("PRINT_KLM", "Print Kilometres", Binding::local(f.printKm, 1), "1", "");
  ui::Control& type = w.option("RATE_TYPE", "Type", Binding::local(f.rateType, 1));
  w.radio(type, "RATE_TYPE_L", "Local", "L");
  w.radio(type, "RATE_TYPE_N", "National", "N");
  w.radio(type, "RATE_TYPE_I", "International", "I");
  const ui::Control& msgs = w.group("MessageGroup", "Message to print at end of price list");
  static const char* const kMsg[] = {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"};
  for (int i = 0; i < 5; ++i)
    w.entry(kMsg[i], Binding::local(f.messages[i], 80), "@s80").tip =
        "Message at the end of the price list, line " + std::to_string(i + 1);
  accounts::inGroup(w, msgs, {"MSG1", "MSG2", "MSG3", "MSG4", "MSG5"});

  report::ReportSelection sel("PrintPriceListSel", w);
  sel.setFirstField(&client);
  // Only the town and the six services are looked up; for other controls `ok` stays true and the
  // window is merely shown again.
  sel.fieldAccepted = [&](ui::Control& c) {
    bool ok = true;
    if (c.name == "LOC_NAME")
      ok = lookUp(f.town, ACCESS_LOCFILE, "SELECT * FROM locfile WHERE LOC = ?", &SELECTLOCFILE_SQL,
                  [] { return LOCFILE.LOC.clip(); });
    for (int i = 0; i < 6; ++i)
      if (c.name == kService[i])
        ok = lookUp(f.services[i], ACCESS_SERVICE, "SELECT * FROM service WHERE SERVICE = ?",
                    &SELECTSERVICE_SQL, [] { return SERVICE.SERVICE.clip(); });
    // After a cancelled selection the control is selected again, with the typed text still in it.
    if (!ok) sel.select(c);
    // Redrawn because lookUp may have replaced the bound value with the code chosen in the window.
    sel.window().display();
  };
  sel.print = [&] {
    const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder-PriceList"));
    if (!CHECK_DIRECTORY_EXISTENCE(folder)) return true;  // told already; the window closes
    PriceListRequest r;
    r.client = clip(f.client);
    r.fromTown = clip(f.town);
    r.printedFor = clip(f.printedFor);
    // The first character is taken only when there is one; an empty choice counts as local.
    r.rateType = f.rateType.empty() ? 'L' : f.rateType[0];
    // Clipping here turns a service of blanks into an empty string, which the test for further
    // services below relies on.
    for (int i = 0; i < 6; ++i) r.services[i] = clip(f.services[i]);
    r.weights = f.weights;
    r.messages = f.messages;
    r.withGst = f.withGst == "1";
    r.withFuel = f.withFuel == "1";
    r.shortListOnly = f.shortList == "1";
    r.printPrice = f.printPrice == "1";
    r.printKm = f.printKm == "1";
    std::string path;
    // Client ACME, service GEN and town PERTH give ACME_GEN_PERTH.pdf. Only these three make the
    // name, so lists that differ just in weights, GST or type share it.
    const std::string name = report::safeFileNamePart(r.client) + "_" +
                             report::safeFileNamePart(r.services[0]) + "_" +
                             report::safeFileNamePart(r.fromTown) + ".pdf";
    // Without a usable path nothing is printed, and the handler returns just as it does after a
    // list.
    if (!report::fileInFolder(folder, name, path)) return true;
    // The subject line below needs the client's name now, before the list printer loads the client
    // itself. Clearing first keeps an earlier client's name out when the code is not found.
    CUSTFILE = dict::CUSTFILE_Record{};
    (void)vok::dict::readRow(CUSTFILE, r.client);
    r.output.createPdf = 1;
    r.output.folder = folder;
    r.output.fileName = path;
    r.output.title = "Price List";
    r.output.subject = "Price List for for Account: " + CUSTFILE.NAME.clip();
    r.output.author = CONTROL.COY_NAME.clip();
    r.output.creator = "KALT";
    // The count starts at the second service: any of services two to six calls for the list with a
    // column per service, even if the first is blank. Otherwise the list with three towns to a
    // line is printed.
    bool more = false;
    for (int i = 1; i < 6; ++i) more = more || !r.services[i].empty();
    if (more)
      PrintPriceListPlus(r);
    else
      PrintPriceList(r);
    return true;
  };
  sel.run();
}

}  // namespace vok::documents
