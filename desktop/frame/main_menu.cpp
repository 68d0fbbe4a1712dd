/*
 * Fills the frame's menu and toolbar from rows of caption, procedure name and mark. buildMainMenu
 * runs the helpers one after another on the same FrameMenu, the toolbar last. The menus receive
 * the items of both editions and rely on marks to tell them apart, while the toolbar picks its
 * edition-specific procedures from siteEdition as it is built. Procedures are named by plain
 * strings, which MainFrame::choose looks up when an item is picked. MainFrame::init has to call
 * this before it hides items or disables those whose procedure is missing.
 */
#include "desktop/frame/main_menu.h"

#include <string>

#include "platform/ui/frame_menu.h"
#include "platform/ui/standard_menus.h"

namespace vok::desktop {

using ui::FrameMenu;
using ui::RunOn;

namespace {

// One row of a menu: text, procedure, mark.
struct Row {
  const char* text;
  const char* procedure;
  // Left out of a row, this is empty and the item carries no mark.
  std::string_view mark = {};
};

// Sets the mark through the reference addItem returns. A row cannot carry an argument, a name or a
// thread choice, so items that need one are added by hand between calls, at their place in the
// menu.
void addRows(FrameMenu& menu, int parent, std::initializer_list<Row> rows) {
  for (const Row& r : rows) menu.addItem(parent, r.text, r.procedure).mark = std::string(r.mark);
}

void fileAndEdit(FrameMenu& menu) {
  // The lambda is given the id of the File menu, so File Manager lands there. kExitItem is the
  // name MainFrame::choose compares with to close the program, so both sides must use this
  // constant.
  addFileAndEditMenus(menu, kExitItem,
                      [&menu](int file) { menu.addItem(file, "File Manager", "RUNTIMEFILEMANAGER"); });
}

void working(FrameMenu& menu) {
  using namespace mark;
  int m = menu.addMenu("&Working").id;
  // Rows with the same caption come in pairs, one marked for each edition. Both are built whatever
  // the edition is; a row added without its mark would no longer be tied to one edition.
  addRows(menu, m,
          {{"Unallocated Jobs", "BROWSEINVUNALLOCATED_STD", StandardOnly},
           {"Unallocated Jobs", "BROWSEINVUNALLOCATED_ZENTA", ZentaOnly},
           {"Job/Invoice File", "BROWSEINVMAIN_STD", StandardOnly},
           {"Job/Invoice File", "BROWSEINVMAIN_ZENTA", ZentaOnly}});
  // The jobs-by-driver lists take a driver code: the frame passes four blanks.
  for (auto [procedure, edition] :
       {std::pair{"BROWSEINVDRIVER_STD", StandardOnly}, std::pair{"BROWSEINVDRIVER_ZENTA", ZentaOnly}}) {
    auto& item = menu.addItem(m, "Jobs by Driver", procedure);
    item.mark = std::string(edition);
    // MainFrame::choose passes the argument only when this flag is set, and an empty string
    // otherwise, so setting the argument alone would lose the four blanks.
    item.hasArgument = true;
    item.argument = "    ";
  }
  auto& carriers = menu.addItem(m, "Jobs Paid to Carriers", "BROWSEINV_CARRINV");
  // The procedure receives the text "0", not a number: arguments travel as strings from the menu
  // item to the call.
  carriers.hasArgument = true;
  carriers.argument = "0";
  addRows(menu, m,
          {{"Container List", "BROWSEINV_CONT", StandardOnly},
           {"Pack ID search", "BROWSEINV_PACKID", ZentaOnly},
           {"QDEX xml files with errors", "HALVIK_FAILED_XML", ZentaOnly},
           {"MDT Job Status Monitor", "BROWSEMDTXOUT", Mdt},
           {"Messages For Drivers To Pick up", "BROWSEDRIVFYIMSG", Mdt},
           {"Driver Log Records", "BROWSEDRIVLOG"},
           {"All Drivers Log Status", "BROWSEDRIVERLOGSTATUS"},
           {"Driver Jobs Enquiry", "BROWSEDRIVERJOBS_STD", StandardOnly},
           {"Driver Jobs Enquiry", "BROWSEDRIVERJOBS_ZENTA", ZentaOnly},
           {"Print Driver Run Sheets", "PRINTDRIVERRUNDOCSSEL_ZENTA", ZentaOnly},
           {"Cash Receipts and Credit Notes", "BROWSEPCJFILE"},
           {"Client Invoice/Statement summary", "BROWSESTMNT"},
           {"Move Jobs to Accounts", "BULKMOVETOACCTS"},
           {"Schedule Permanent Jobs", "PJOBSSCHEDULESEL"},
           {"Send Generic Emails to Clients", "SENDEMAILTOCLIENTS"},
           {"View Cancelled Jobs", "BROWSEINV_CAN"},
           {"PDA Software Check and Update", "CHECKPDASOFTWARE"}});
}

void reports(FrameMenu& menu) {
  using namespace mark;
  int m = menu.addMenu("&Reports").id;
  addRows(menu, m, {{"Aged Debtors Report", "PRINTAGEDDEBTORS"}});
  // The one report that runs on the frame's own thread.
  menu.addItem(m, "Aged Debtors Report (aged by Month)", "PRINTAGEDDEBTORS2", RunOn::FrameThread);
  // The list is split in two calls because the item above needs a thread choice that a row cannot
  // express. Being on the frame's thread, that report is called directly by MainFrame::choose, and
  // the frame takes no other menu choice from its own loop until the call returns.
  addRows(menu, m,
          {{"Current Cash Receipts and Credits", "PRINTCASHCURRENTSEL"},
           {"Client Invoice/Statement", "PRINTCLIENTINVOICESEL", StandardOnly},
           {"Client Invoice Job Summary Sheets", "PRINTCLIENTINVOICESEL_ZENTA", ZentaOnly},
           {"Client Invoice Jobs in Excel Format", "CLIENTINVOICEJOBSINEXCEL"},
           {"Client Statements", "PRINTCLIENTSTATEMENTSEL", StandardOnly},
           {"Client Name and Address List", "PRINTCLIENTNAMEADDRSEL"},
           {"Client List by Sales Rep", "PRINTSALESREPCLIENTS"},
           {"Email Past Period Invoices", "GETANDEMAILINVOICEPDF"},
           {"Client Trading Pattern Report", "PRINTTRADINGPATTERN"},
           {"Client Jobs for Selected Dates", "PRINTCLIENTACTIVITYSEL"},
           {"Client KPI Report", "CLIENTKPIEXCELSEL"},
           {"Accounts Activity report", "PRINTACTIVITYREPORT_ZENTA", ZentaOnly},
           {"Accounts Activity report 2", "PRINTACTIVITYREPORT2_ZENTA", ZentaOnly},
           {"Client Email Report", "PRINTCLIENTEMAILREPORT"},
           {"Client Revenue And Profit Report", "PRINTREVENUEPROFIT"},
           {"Client Job Booking Analysis", "PRINTJOBBOOKINGANALYSIS"},
           {"COD Jobs Report", "PRINTCODJOBSSEL", StandardOnly},
           {"Cash Jobs Report", "PRINTCASHJOBSSEL", StandardOnly},
           {"Invoices Billed report", "PRINTSTMNT_LIST"},
           {"Driver Pay Statements", "PRINTDRIVERSTMNTSEL"},
           {"Driver Log Report", "PRINTDRIVERLOGSEL"},
           {"Driver Revenue Report", "PRINTDRIVERREVENUE"},
           {"Driver Master File", "PRINTDRIVFILESEL"},
           {"Print Price List", "PRINTPRICELISTSEL"},
           {"Price List as PDF and Excel File", "PRINTPRICELISTMULTICOLUMN"},
           {"Print Carrier Invoice Report", "PRINTCARRIERINVOICEREPORT"},
           {"Display Service Statistics", "BROWSESERVICESTATS"},
           {"Print GST Summary", "PRINTGSTSUMMARYSEL"}});
}

void masterFiles(FrameMenu& menu) {
  using namespace mark;
  int m = menu.addMenu("&Master Files").id;
  addRows(menu, m,
          {{"Client File", "BROWSECUSTFILE"},
           {"Change Client Code", "CHANGECUSTFILECODE"},
           {"Pickup/Delivery Addresses", "BROWSEPUDELADDR"},
           {"Permanent Jobs (All Clients)", "BROWSEPJOB"},
           {"Driver File", "BROWSEDRIVFILE"},
           {"Archive a Driver", "ARCHIVEDRIVER"}});
  // Passing m as the parent makes this a submenu of Master Files. Its own id is then the parent of
  // the next level, giving Master Files, Rates Menu, Client Rates.
  int rates = menu.addMenu("Rates Menu", m).id;
  addRows(menu, rates, {{"Rate Dates", "BROWSERATEDATES"}});
  int clientRates = menu.addMenu("Client Rates", rates).id;
  addRows(menu, clientRates,
          {{"Client Charge Rates", "BROWSERATES"},
           {"Increase Client Rates", "RATEINCREASESEL"},
           {"Copy Client Rate Records", "RATESCOPY"},
           {"Change Client Rate Dates", "RATEDATECHANGEFORCLIENTS"}});
  // The parent is rates, not clientRates, so this submenu stands beside Client Rates instead of
  // inside it.
  int driverCosts = menu.addMenu("Driver Costs", rates).id;
  addRows(menu, driverCosts,
          {{"Driver Cost Rates", "BROWSEDRIVRATES"}, {"Driver Pay Exceptions", "BROWSECUSTPAYX"}});
  // Back to m as the parent: these rows belong to Master Files itself and are added after the
  // rates submenu.
  addRows(menu, m,
          {{"City/Town/Suburb File", "BROWSELOCFILE_SQL"},
           {"States File", "BROWSESTATES"},
           {"Country File", "BROWSECOUNTRIES"},
           {"Kilometre File", "BROWSEDISTFILE"},
           {"Web User List", "BROWSEWEBUSER"},
           {"Scheduled Tasks", "BROWSESCHEDULE"},
           {"Client Milestone Notifications", "BROWSENOTIFY"},
           {"Service Codes", "BROWSESERVICE"},
           {"Job Service Types", "BROWSESERVTYPE", ZentaOnly},
           {"Container Types", "BROWSECONTAINER_TYPE"},
           {"Customs Formalities", "BROWSECUSTOMSF", ZentaOnly},
           {"Reason Codes", "BROWSEREASON_CODES", ZentaOnly},
           {"Agent File", "BROWSEAGENT", ZentaOnly},
           {"Additional Job Charges", "BROWSEADDCHGLIST"},
           {"Truck Sizes", "BROWSETRUCKSIZE", ZentaOnly},
           {"QDEX Email Address", "BROWSEQDEX_XML_EMAIL_NOTIFICATION", ZentaOnly},
           {"Carriers", "BROWSECARRIER"},
           {"Predefined Email Messages", "BROWSEEMAIL_TEMPLATES"},
           {"Time Zone Offset", "BROWSETIMEZONE"},
           {"Control Record", "UPDATECONTROL"},
           {"Branch Codes", "BROWSEBRANCHES"}});
}

void warehouse(FrameMenu& menu) {
  auto& w = menu.addMenu("&Warehouse");
  // The mark sits on the menu as a whole and its rows have none, so a new row here needs no
  // warehouse mark of its own.
  w.mark = std::string(mark::Warehouse);
  addRows(menu, w.id,
          {{"Stock Into Warehouse", "STOCKINTOWAREHOUSE"},
           {"Stock Out of Warehouse", "STOCKOUTOFWAREHOUSE"},
           {"Stock Currently In Warehouse", "STOCKINWAREHOUSE"},
           {"Warehouse Charges", "VIEWWAREHOUSECHARGESSELECT"},
           {"Calculate Weekly Storage Charges", "CALCULATESTORAGECHARGES"},
           {"Client Current Stock Report", "PRINTCURRENTSTOCKREPORT"},
           {"Warehouse Clients", "BROWSECUSTFILEWAREHOUSE"},
           {"Client Products", "BROWSEPRODUCT"},
           {"Product Group Rates", "BROWSEPRODUCT_SERV"},
           {"Product Charge Groups", "BROWSEPRODUCT_CG"},
           {"Warehouse Services", "BROWSEWAREHOUSE_SERV"},
           {"Warehouse Service Rates", "BROWSEWAREHOUSE_RATES"},
           {"Warehouses", "BROWSEWAREHOUSE"},
           {"Carriers", "BROWSECARRIER"}});
}

void other(FrameMenu& menu) {
  int m = menu.addMenu("&Other").id;
  // Only the MYOB row depends on an option; the rest of this menu is unmarked.
  addRows(menu, m,
          {{"Close Client Accounting Period", "PERIODENDFORCLIENTS"},
           {"Create Invoice entries for MYOB", "MYOB_INV_DUMP", mark::Myob},
           {"Close Driver Pay Period", "PERIODENDFORDRIVERS"},
           {"View Period End Summary File", "BROWSEPENDSUM"},
           {"Print Period End Report", "PRINTPENDREPORTSEL"},
           {"View Current Invoice/Stmnt File", "BROWSESTMSUM"},
           {"Check Client Current Balances", "CHECKCLIENTCURRBAL"},
           {"Rebuild Client Balances", "REBUILDCLIENTBALANCES"},
           {"Allocate Job Revenue to Drivers", "SPLITJOBREVENUERANGEOFJOBS"},
           {"Clean Job Driver orphaned records", "CLEANINVDRIVTABLE"},
           {"System Parameters", "BROWSESYSTABLE"}});
}

void security(FrameMenu& menu) {
  int m = menu.addMenu("&Security").id;
  // The login kit's own windows run on the frame's thread.
  menu.addItem(m, "Lock Your Screen", kit::LockScreen, RunOn::FrameThread);
  // MainFrame::choose hands names that begin with "ds_" to runKitItem before it consults the
  // procedure registry. runKitItem compares against these same kit constants and ignores a name it
  // does not know, so a further kit item also needs a branch there.
  menu.addItem(m, "Change Your Password", kit::ChangePassword, RunOn::FrameThread);
  menu.addItem(m, "Login User Maintenance", kit::OperatorBrowse, RunOn::FrameThread);
  addRows(menu, m, {{"Login User Branch and Email Addresses", "BROWSESYSUSER"}});
  menu.addItem(m, "Users currently logged in", kit::LoggedIn, RunOn::FrameThread);
  // These are ordinary procedures again, so they go through the registry and not through
  // runKitItem.
  addRows(menu, m,
          {{"Close Down Users Logged In", "CloseApp"},
           {"Stop Users From Logging In", "SystemHaltScreen"},
           {"System Counters", "BROWSECOUNTERS"}});
}

void windowAndHelp(FrameMenu& menu) {
  addWindowMenu(menu, "Create and Arrange windows");

  int help = menu.addMenu("&Help", 0, "Windows Help").id;
  // The item has no procedure. MainFrame::choose recognises it by its name, which is why the name
  // is set to the same constant as the caption, and opens the manual before it gets as far as a
  // procedure lookup.
  menu.addItem(help, kManualItem, {}, RunOn::FrameThread).name = kManualItem;
  menu.addItem(help, "About ...", "ABOUTSCREEN");
}

// Each edition-dependent button is created once with the procedure already chosen, unlike the
// paired menu rows. With siteEdition true, for example, Job File starts BROWSEINVMAIN_ZENTA, and
// with false BROWSEINVMAIN_STD. A change of edition therefore needs the toolbar to be built again.
void toolbar(FrameMenu& menu, bool siteEdition) {
  menu.addButton("Client Master File", "Clients.ico", "BROWSECUSTFILE");
  menu.addButton("Driver Master File", "DRIVER.ICO", "BROWSEDRIVFILE");
  menu.addButton("Job File", "Jobs.ico", siteEdition ? "BROWSEINVMAIN_ZENTA" : "BROWSEINVMAIN_STD");
  menu.addButton("Cash Receipts, Credit Notes and Credit Journals", "Cash.ico", "BROWSEPCJFILE");
  menu.addButton("Unallocated Jobs", "Allocate.ico",
                 siteEdition ? "BROWSEINVUNALLOCATED_ZENTA" : "BROWSEINVUNALLOCATED_STD");
  menu.addButton("Display Jobs allocated to Drivers", "TRUCK.ICO",
                 siteEdition ? "BROWSEDRIVERJOBS_ZENTA" : "BROWSEDRIVERJOBS_STD");
  auto& quote = menu.addButton("Job Quote", "CALC.ICO", "JOBQUOTE");
  quote.name = "Button:JOBQUOTE";
  // This button has no counterpart for the other edition to switch to, so it is added in both
  // cases and marked like a menu row.
  quote.mark = std::string(mark::StandardOnly);
  auto& complaints = menu.addButton("Client Complaints", "COMPLAIN.ICO", "BROWSECUSTFILE_COMP");
  complaints.hasArgument = true;  // an empty text
  auto& exit = menu.addButton("Exit the Program", "door.ico");
  // No procedure is given, so the name does the work: MainFrame::choose tests for this exact text
  // beside kExitItem, and both ask the open child windows to close before the frame does. Changing
  // the text here alone would leave the button without effect.
  exit.name = "Button:Exit";
  exit.runOn = RunOn::FrameThread;
}

}  // namespace

// Only the toolbar needs siteEdition, because the menus carry the rows of both editions. The
// helpers add to the menu and clear nothing, so the frame calls this once, on a menu that is still
// empty.
void buildMainMenu(FrameMenu& menu, bool siteEdition) {
  fileAndEdit(menu);
  working(menu);
  reports(menu);
  masterFiles(menu);
  warehouse(menu);
  other(menu);
  security(menu);
  windowAndHelp(menu);
  toolbar(menu, siteEdition);
}

}  // namespace vok::desktop
