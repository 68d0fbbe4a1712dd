// UpdateCUSTFILE: the client form. Tabs of the client's own fields, its financial
// summary, e-mail options, folders and allowed web services; buttons below open the
// client's satellite windows. A delete request is refused while the client owes or is
// owed money or still has jobs or receivables.
#include <array>
#include <filesystem>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/tables/branches.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/states.h"
#include "maintenance/clientaudit/client_audit.h"
#include "maintenance/clientaudit/client_delete.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/clientsat/client_satellites.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/table/open_relations.h"
#include "platform/ui/document_opener.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "services/settings/folders.h"
#include "services/settings/period_dates.h"
#include "services/settings/settings_access.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;

namespace vok::maint {

bool validClientCode(std::string_view code) {
  const std::string c = clip(code);
  for (char ch : c)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-')) return false;
  return true;
}

std::string defaultClientFolder(std::string_view root, std::string_view code, std::string_view sub) {
  const std::string r = clip(root), s = clip(sub);
  if (r.empty()) return {};
  // The root's own separator joins the levels: "\\" for a Windows root, "/" for a
  // root written with slashes only.
  const char* sep = r.find('/') != std::string::npos && r.find('\\') == std::string::npos ? "/" : "\\";
  std::string folder = r + sep + clip(code);
  if (!s.empty()) folder += sep + s;
  return folder;
}

}  // namespace vok::maint

namespace {

enum Right { kUpdate = 1, kCreditLimit = 2, kActiveFlag = 3, kOtherInformation = 4, kExportStatement = 5 };

// The four client folders: their field, settings and the message when one cannot be made.
struct FolderKind {
  const char* field;
  const char* rootSetting;
  const char* subSetting;
  const char* failure;
};
constexpr std::array<FolderKind, 4> kFolders{{
    {"DOC_DIRECTORY", "Default Document Directory Root", "Default Document Sub-Directory",
     "Document directory could not be created."},
    {"QGT_DIRECTORY", "Default Import Job Directory Root", "Default Import Job Sub-Directory",
     "Import Job directory could not be created."},
    {"POD_DIRECTORY", "Default POD Directory Root", "Default POD Sub-Directory",
     "POD directory could not be created."},
    {"MISC_DIRECTORY", "Default Miscellaneous Directory Root", "Default Miscellaneous Sub-Directory",
     "Miscellaneous directory could not be created."},
}};

ZText<100>& folderField(int i) {
  switch (i) {
    case 0:
      return CUSTFILE.DOC_DIRECTORY;
    case 1:
      return CUSTFILE.QGT_DIRECTORY;
    case 2:
      return CUSTFILE.POD_DIRECTORY;
    default:
      return CUSTFILE.MISC_DIRECTORY;
  }
}

class ClientForm : public RecordForm {
 public:
  explicit ClientForm(Window& w)
      : RecordForm("UpdateCUSTFILE", w, RELATE_CUSTFILE, FormStyle::B, vok::maint::kClientRefreshList) {
    setActionWords("Adding a Client Record", "Changing a Client Record");
  }

  std::string createdLine;
  std::array<std::string, 4> defaults;  // proposed folders
  dict::CUSTFILE_Record saved{};
  Control* code = nullptr;
  Control* creditLimit = nullptr;
  Control* puLoc = nullptr;
  Control* service = nullptr;
  Control* rateDate1 = nullptr;
  Control* rateDate2 = nullptr;
  Control* channel = nullptr;
  Control* refLen = nullptr;
  Control* copyAddress = nullptr;
  Control* showDefaults = nullptr;
  Control* setDefaults = nullptr;
  Control* chooseDocument = nullptr;
  Control* jobs = nullptr;
  std::array<Control*, 4> defaultShown{};
  std::array<Control*, 4> folders{};
  SqlList* webServices = nullptr;

 protected:
  int init() override {
    if (GLOBALREQUEST != request::Insert && code) {
      code->readOnly = true;
      code->skip = true;
    }
    return RecordForm::init();
  }

  int open() override {
    takeOpenedClient();
    const int level = RecordForm::open();
    loadWebServices();
    return level;
  }

  // Another operator's change refused the save: the client as it is now is the new
  // starting point, also of the audit.
  void recordReloaded() override { takeOpenedClient(); }

  void takeOpenedClient() {
    SETPERIODDATES(CUSTFILE.BILLING_PER.clip());
    saved = CUSTFILE;
    createdLine =
        "Created: " + (CUSTFILE.CREATED.empty() ? std::string() : clip(formatDate(CUSTFILE.CREATED, "@d6"))) +
        "  By: " + CUSTFILE.CREATED_BY.clip();
    createdLine = std::string(utf8Cut(createdLine, 42));
  }

  void reset(bool force) override {
    if (!acceptingAll()) loadWebServices();
    RecordForm::reset(force);
  }

  int primeUpdate() override {
    if (request() != request::Delete) return RecordForm::primeUpdate();
    const ClientDeleteResult result = deleteClient();
    setResponse(result == ClientDeleteResult::Deleted ? response::Completed : response::Cancelled);
    if (result != ClientDeleteResult::Refused) sendRefresh();
    return Level::Notify;  // a delete never opens the window
  }

  void primeFields() override {
    CUSTFILE.BILLING_PER = "W";
    CUSTFILE.EXPORT_INVOICES = "Y";
    CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
    CUSTFILE.REF_LEN = 1;
    CUSTFILE.STATUS = "A";
    CUSTFILE.CREDIT_LIMIT = 999999;
    CUSTFILE.CREATED = Date::today();
    CUSTFILE.CREATED_BY = GLO.LOGIN_ID.clip();
    if (ACCESS_RATEDATES.open() != table::level::Benign) return;
    if (ACCESS_RATEDATES.sendSql("SELECT * FROM ratedates ORDER BY RATE_DATE DESC LIMIT 1") == 0 &&
        ACCESS_RATEDATES.nextRow() == 0) {
      CUSTFILE.RATE_DATE1 = RATEDATES.RATE_DATE;
      CUSTFILE.RATE_DATE2 = RATEDATES.RATE_DATE;
      CUSTFILE.RATE_DATE_CHANGE = Date::today();
    }
    ACCESS_RATEDATES.close();
  }

  int takeEvent(const Event& e) override {
    // Without "Credit Limit" the limit shows but cannot be changed; never made editable here.
    if (creditLimit && !allowed(kCreditLimit)) creditLimit->readOnly = true;
    return RecordForm::takeEvent(e);
  }

  int takeAccepted(Control& c) override {
    if (code && c.id == code->id) {
      window().update(c);
      if (!vok::maint::validClientCode(CUSTFILE.CLIENT_CODE.view())) {
        message(
            "The Client Code contains invalid characters. Please remove them. Valie character are: A to Z, "
            "0 to 9, \"-\" or \"_\".",
            "Warning", Icon::Exclamation);
        select(c);
        return Level::Notify;
      }
    } else if ((puLoc && c.id == puLoc->id) || (service && c.id == service->id) ||
               (rateDate1 && c.id == rateDate1->id) || (rateDate2 && c.id == rateDate2->id)) {
      window().update(c);
      if (!acceptingAll() && !lookUp(c)) {
        window().display();
        select(c);
        return Level::Notify;
      }
      window().display();
    } else if ((channel && c.id == channel->id) || (refLen && c.id == refLen->id)) {
      window().update(c);
      const char* field = c.id == channel->id ? "DEFAULT_CHANNEL_NUM" : "REF_LEN";
      if (ACCESS_CUSTFILE.validateField(ACCESS_CUSTFILE.meta().fieldIndex(field) + 1) != 0) {
        select(c);
        return Level::Notify;
      }
    } else if (copyAddress && c.id == copyAddress->id) {
      window().updateAll();
      CUSTFILE.OP_ADDR1 = CUSTFILE.ADDR1.view();
      CUSTFILE.OP_ADDR2 = CUSTFILE.ADDR2.view();
      CUSTFILE.OP_ADDR3 = CUSTFILE.ADDR3.view();
      window().display();
      return Level::Notify;
    } else if (showDefaults && c.id == showDefaults->id) {
      window().updateAll();
      showDefaultFolders();
      return Level::Notify;
    } else if (setDefaults && c.id == setDefaults->id) {
      window().updateAll();
      setDefaultFolders();
      return Level::Notify;
    } else if (chooseDocument && c.id == chooseDocument->id) {
      window().updateAll();
      openClientDocument();
      return Level::Notify;
    } else if (c.name == "WebServiceAdd" || c.name == "WebServiceEdit" || c.name == "WebServiceDelete") {
      webServiceButton(c.name);
      return Level::Notify;
    } else if (satellite(c)) {
      return Level::Notify;
    } else if (jobs && c.id == jobs->id) {
      openClientJobs();
      return Level::Notify;
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // The audit compares the record as the operator left it at OK, before the local fuel
    // rates are cleared; it is written only once the change has reached the table, so a
    // refused or unwritten save leaves no audit rows behind.
    const dict::CUSTFILE_Record atOk = CUSTFILE;
    const bool differs = changed();
    // Only custom fuel rates keep their local percentages and switch date.
    if (CUSTFILE.FUEL_SURCHARGE_FLAG.clip() != "C") {
      CUSTFILE.FUEL_PERCENT_BEFORE_SWITCH = Decimal(0);
      CUSTFILE.FUEL_PERCENT_AFTER_SWITCH = Decimal(0);
      CUSTFILE.FUEL_PERCENT_SWITCH_DATE = Date();
    }
    const int level = RecordForm::takeCompleted();
    if (request() == request::Change && differs && mayWrite() && response() == response::Completed)
      auditClientChanges(saved, atOk);
    return level;
  }

 private:
  // A value not found opens the selection; false when that was cancelled.
  bool lookUp(Control& c) {
    if (c.id == puLoc->id) {
      if (CUSTFILE.PU_LOC.clip().empty()) return true;
      LOCFILE.LOC = CUSTFILE.PU_LOC.view();
      if (ACCESS_LOCFILE.tryFetch(LOCFILE.LOC_KEY) == table::level::Benign) return true;
      if (request() == request::View) return false;
      GLOBALREQUEST = request::Select;
      SELECTLOCFILE_SQL(CUSTFILE.PU_LOC.clip());
      if (GLOBALRESPONSE != response::Completed) return false;
      CUSTFILE.PU_LOC = LOCFILE.LOC.clip();  // cut to the field between characters
      return true;
    }
    if (c.id == service->id) {
      if (CUSTFILE.DEFAULT_SERVICE.clip().empty()) return true;
      SERVICE.SERVICE = CUSTFILE.DEFAULT_SERVICE.view();
      if (ACCESS_SERVICE.tryFetch(SERVICE.BY_SERVICE) == table::level::Benign) return true;
      if (request() == request::View) return false;
      GLOBALREQUEST = request::Select;
      SELECTSERVICE_SQL(CUSTFILE.DEFAULT_SERVICE.clip());
      if (GLOBALRESPONSE != response::Completed) return false;
      CUSTFILE.DEFAULT_SERVICE = SERVICE.SERVICE.clip();
      return true;
    }
    Date& date = c.id == rateDate1->id ? CUSTFILE.RATE_DATE1 : CUSTFILE.RATE_DATE2;
    if (date.empty()) return true;
    RATEDATES.RATE_DATE = date;
    if (ACCESS_RATEDATES.tryFetch(RATEDATES.RATE_DATE_KEY) == table::level::Benign) return true;
    if (request() == request::View) return false;
    GLOBALREQUEST = request::Select;
    SELECTRATEDATES();
    if (GLOBALRESPONSE != response::Completed) return false;
    date = RATEDATES.RATE_DATE;
    return true;
  }

  void showDefaultFolders() {
    // A code with other characters could climb out of the root; it gets no proposal.
    const bool safe =
        vok::maint::validClientCode(CUSTFILE.CLIENT_CODE.view()) && !CUSTFILE.CLIENT_CODE.clip().empty();
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
      std::string root = GET_SYSTABLE_VALUE(kFolders[i].rootSetting);
      std::string sub = GET_SYSTABLE_VALUE(kFolders[i].subSetting);
      sub = std::string(utf8Cut(sub, 20));
      defaults[i] =
          safe ? vok::maint::defaultClientFolder(root, CUSTFILE.CLIENT_CODE.view(), sub) : std::string();
      if (defaultShown[i]) window().display(*defaultShown[i]);
    }
  }

  void setDefaultFolders() {
    if (defaults[0].empty()) {
      message(
          "Press the \"Get and display the default ...\" button to the left before proceeding with this "
          "option. If no defaults are displayed create them through \"System Parameters\".",
          "Information", Icon::Information);
      return;
    }
    bool anySet = false;
    for (int i = 0; i < 4; ++i) anySet = anySet || !folderField(i).clip().empty();
    if (anySet && message("Are you sure? This will overwrite any directory settings you already have.",
                          "Warning", Icon::Question, Button::Yes | Button::No, Button::No) != Button::Yes)
      return;
    for (int i = 0; i < 4; ++i) {
      std::string folder = defaults[i];
      folder = std::string(utf8Cut(folder, 99));
      folderField(i) = folder;
      // A blank default only empties its field.
      if (!folder.empty() && CHECK_DIRECTORY_EXISTENCE(folder) == 0)
        message(kFolders[i].failure, "Error", Icon::Error);
    }
    window().display();
  }

  void openClientDocument() {
    FileDialogRequest ask;
    ask.title = "Client Documents";
    ask.folder = CUSTFILE.DOC_DIRECTORY.clip();
    ask.filter =
        "All Files|*.*|Excel Files|*.xls|Comma Separated Files (CSV)|*.csv|Word Documents|*.doc|XML "
        "files|*.xml";
    const auto chosen = askFile(ask);
    if (!chosen || chosen->empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*chosen, ec)) return;  // only an existing document is opened
    openDocument(*chosen);
  }

  // The site edition's job list is not part of this program; the standard one serves
  // every other edition.
  void openClientJobs() {
    if (GLO.SYSTEM_VERSION.clip() == "ZENTA") return;
    const dict::CUSTFILE_Record client = CUSTFILE;
    ui::callProcedure("BROWSEINVCLIENT_STD", std::string(client.CLIENT_CODE.clip()));
    CUSTFILE = client;
    window().display();
  }

  // The buttons below the tabs: each window is opened for the client in the buffer.
  bool satellite(Control& c) {
    const std::string& n = c.name;
    if (n == "PermanentJobs")
      callSatellite([] { BrowsePJOBbyClient(); });
    else if (n == "ServiceDiscounts")
      callSatellite([] { BrowseCUSTDISC(CUSTFILE.CLIENT_CODE.clip()); });
    else if (n == "LegRates")
      callSatellite([] { BrowseCUSTRATES(); });
    else if (n == "CubicExceptions")
      callSatellite([] { BrowseCUSTCUBCONV(CUSTFILE.CLIENT_CODE.clip()); });
    else if (n == "ClientCalls")
      callSatellite([] { BrowseCUSTCALL(CUSTFILE.CLIENT_CODE.clip()); });
    else if (n == "ClientComplaints")
      callSatellite([] { BrowseCUSTFILE_COMP(CUSTFILE.CLIENT_CODE.clip()); });
    else if (n == "ClientContacts")
      callSatellite([] { BrowseCUSTCONT(CUSTFILE.CLIENT_CODE.clip()); });
    else if (n == "ViewAudit")
      callSatellite([] { ViewClientAudit(CUSTFILE.CLIENT_CODE.clip()); });
    else
      return false;
    return true;
  }

  // The allowed web services of the client, a line at a time.
  void webServiceButton(const std::string& n) {
    if (request() == request::View || !webServices) return;
    window().updateAll();
    const dict::CUSTFILE_Record client = CUSTFILE;
    if (n == "WebServiceAdd") {
      // Defaults only; the web service form reports its own write.
      (void)ACCESS_CUSTWEBSRV.tryPrimeRecord();
      GLOBALREQUEST = request::Insert;
    } else {
      if (!webServices->fetchSelected()) return;
      GLOBALREQUEST = n == "WebServiceEdit" ? request::Change : request::Delete;
    }
    UpdateCUSTWEBSRV();
    CUSTFILE = client;
    loadWebServices();
    window().display();
  }

  void loadWebServices() {
    if (!webServices) return;
    webServices->setWhere("CWS.CLIENT_CODE = ?", {db::Param(CUSTFILE.CLIENT_CODE.clip())});
    webServices->load();
  }

  template <class F>
  void callSatellite(F open) {
    window().updateAll();
    const dict::CUSTFILE_Record client = CUSTFILE;
    open();
    CUSTFILE = client;
    reset(true);
    window().display();
  }
};

Control& field(Window& w, Control& tab, const char* name, const char* prompt, const char* picture) {
  if (*prompt) w.prompt(std::string("CST:") + name + ":Prompt", prompt).parent = tab.id;
  Control& c = w.entry(std::string("CST:") + name, Binding::field(ACCESS_CUSTFILE, name), picture);
  c.parent = tab.id;
  return c;
}

Control& tick(Window& w, Control& tab, const char* name, const char* text, const char* on, const char* off) {
  Control& c = w.check(std::string("CST:") + name, text, Binding::field(ACCESS_CUSTFILE, name), on, off);
  c.parent = tab.id;
  return c;
}

Control& options(Window& w, Control& tab, const char* name, const char* text,
                 std::initializer_list<std::pair<const char*, const char*>> values) {
  Control& o = w.option(std::string("CST:") + name, text, Binding::field(ACCESS_CUSTFILE, name));
  o.parent = tab.id;
  for (auto [value, label] : values) w.radio(o, std::string(name) + ":" + value, label, value);
  return o;
}

void inTab(Control& c, Control& tab) { c.parent = tab.id; }

}  // namespace

void UpdateCUSTFILE() {
  Window w("Client Record", {0, 0, 520, 340});
  w.designedHeight = 340;
  ClientForm form(w);
  form.protect(rightNameList(
      {"Access", "Update", "Credit Limit", "Active Flag", "Other Information", "Export Statement"}));
  Control& sheet = w.sheet("Sheet");

  Control& general = w.tab(sheet, "GeneralTab", "General");
  form.code = &field(w, general, "CLIENT_CODE", "Client Code", "@s10");
  Control& active = tick(w, general, "STATUS", "Active", "A", "I");
  w.prompt("CST:BRANCH:Prompt", "Branch").parent = general.id;
  Control& branch = w.dropList("CST:BRANCH", Binding::field(ACCESS_CUSTFILE, "BRANCH"));
  inTab(branch, general);
  field(w, general, "NAME", "Client Name", "@s35");
  inTab(w.displayString("CreatedLine", Binding::local(form.createdLine), "@s42"), general);
  inTab(w.group("PostalGroup", "Postal Address"), general);
  field(w, general, "ADDR1", "", "@s30");
  field(w, general, "ADDR2", "", "@s30");
  field(w, general, "ADDR3", "", "@s25");
  field(w, general, "PCODE", "", "@s4");
  inTab(w.group("SiteGroup", "Site Address"), general);
  field(w, general, "OP_ADDR1", "", "@s30");
  field(w, general, "OP_ADDR2", "", "@s30");
  field(w, general, "OP_ADDR3", "", "@s25");
  field(w, general, "OP_PCODE", "", "@s4");
  form.puLoc = &field(w, general, "PU_LOC", "City/Town", "@s20");
  field(w, general, "ABN", "ABN", "@s15");
  inTab(w.group("OperationalGroup", "Operational details"), general);
  form.service = &field(w, general, "DEFAULT_SERVICE", "Default Service Code", "@s6");
  form.channel =
      &field(w, general, "DEFAULT_CHANNEL_NUM", "Send jobs for this client to channel number", "@n3");
  form.channel->tip = "Leave as zero to omit client based channel test";
  field(w, general, "MISC", "Display when creating a job", "@s60");
  field(w, general, "FREQ_OF_BOOKINGS", "Frequency of bookings - at least one job every", "@n3b");
  inTab(w.string("FreqDays", "days"), general);
  tick(w, general, "COD_CLIENT", "COD Only Client", "Y", "").tip =
      "Tick if jobs for this client are COD only.";
  tick(w, general, "EXCLUDE_FROM_STATS", "Exclude Jobs for this account forn Service Stats", "Y", "");
  field(w, general, "SALES_REP", "Sales Rep.", "@s3");
  inTab(w.group("ContactGroup", "Contact Information"), general);
  field(w, general, "PHONE", "Phone", "@s20");
  field(w, general, "FAX", "Fax", "@s20");
  field(w, general, "CONTACT1", "Contact(s)", "@s20");
  field(w, general, "CONTACT2", "", "@s20");
  field(w, general, "CONTACT3", "", "@s20");
  w.prompt("CST:STATE:Prompt", "State").parent = general.id;
  Control& state = w.dropList("CST:STATE", Binding::field(ACCESS_CUSTFILE, "STATE"));
  inTab(state, general);
  inTab(w.group("ClassGroup", "Client Groups/Classification (free format)"), general);
  field(w, general, "CLASS", "1.", "@s6");
  field(w, general, "CLASS_2", "2.", "@s6");
  inTab(w.string("ClassHint", "e.g. LAW,  TRAVEL,  MFG  etc. "), general);
  inTab(w.button("ViewAudit", "View &Audit"), general);
  form.copyAddress = &w.button("CopyAddress", "Copy Postal Address to Site Address");
  inTab(*form.copyAddress, general);

  Control& accounts = w.tab(sheet, "AccountingTab", "Accounting Information");
  inTab(w.group("RateCodesGroup", "Client Rate Codes"), accounts);
  inTab(w.string("RateCodesCaption", "Rate Codes"), accounts);
  inTab(w.string("DiscountCaption", "Discount"), accounts);
  field(w, accounts, "RATE_CODE", "", "@s10");
  field(w, accounts, "JOB_DISC", "", "@n-7.2b");
  field(w, accounts, "RATE_CODE2", "", "@s10");
  field(w, accounts, "JOB_DISC2", "", "@n-7.2b");
  field(w, accounts, "RATE_CODE3", "", "@s10");
  field(w, accounts, "JOB_DISC3", "", "@n-7.2b");
  inTab(w.group("ChequeGroup", "Cheques Received Details"), accounts);
  field(w, accounts, "CHQ_NAME", "Name on Cheque", "@s30");
  field(w, accounts, "CHQ_BANK", "Bank Name", "@s12");
  field(w, accounts, "CHQ_BRANCH", "Bank Branch", "@s12");
  options(w, accounts, "FUEL_SURCHARGE_FLAG", "Fuel Surcharge",
          {{"1", "Rate 1"}, {"2", "Rate 2"}, {"N", "No Surcharge"}, {"C", "Custom"}});
  inTab(w.group("FuelGroup", "Custom Fuel Rates (%)"), accounts);
  field(w, accounts, "FUEL_PERCENT_BEFORE_SWITCH", "Local services", "@n7.2b");
  field(w, accounts, "FUEL_PERCENT_INTERSTATE_B", "Interstate services", "@n7.2b");
  field(w, accounts, "FUEL_PERCENT_SWITCH_DATE", "up to date", "@d6b");
  inTab(w.string("FuelThen", "then"), accounts);
  field(w, accounts, "FUEL_PERCENT_AFTER_SWITCH", "Local services", "@n7.2b");
  field(w, accounts, "FUEL_PERCENT_INTERSTATE_A", "Interstate services", "@n7.2b");
  field(w, accounts, "MSG_ON_INVOICE", "Message to print on Invoice", "@s99");
  inTab(w.string("InvoiceHint", "This message will print on all client Invoice/Statements"), accounts);
  inTab(w.group("StatementGroup", "Statement Options"), accounts);
  tick(w, accounts, "DO_REF_SUMMARY", "Print Reference Summary on Statement ", "1", "0");
  form.refLen = &field(w, accounts, "REF_LEN", "# of significant characters in reference", "@n3b");
  tick(w, accounts, "DEDUCT_SETTL_DISC_ON_INV", "Deduct Settlement Discount on Invoice?", "1", "0");
  field(w, accounts, "SETTL_DISC", "Settlement Discount", "@n7.2b");
  field(w, accounts, "TERMS", "Trading Terms (days)", "@n3");
  form.creditLimit = &field(w, accounts, "CREDIT_LIMIT", "Credit Limit", "@n14");
  field(w, accounts, "CC_PERCENTAGE", "Credit Card Surcharge Percentage", "@n7.2");
  tick(w, accounts, "CHARGE_ADMIN", "Charge Account Fee on Statement ", "1", "0");
  tick(w, accounts, "CHARGE_TOLL", "Charge Toll Surcharge on Statement", "Y", "");
  inTab(w.group("RateDatesGroup", "Rate Increase change dates"), accounts);
  form.rateDate1 = &field(w, accounts, "RATE_DATE1", "Rates Dated", "@d6");
  field(w, accounts, "RATE_DATE_CHANGE", "are applicable up to (but not including)", "@d6");
  form.rateDate2 = &field(w, accounts, "RATE_DATE2", "then from the above date use Rates Dated", "@d6");
  Control& exportInvoices =
      tick(w, accounts, "EXPORT_INVOICES", "Export to other accounting system (e.g. MYOB)", "Y", "");
  options(w, accounts, "BILLING_PER", "Billing Period",
          {{"D", "Daily"}, {"W", "Weekly"}, {"F", "Fortnightly"}, {"M", "Monthly"}});

  Control& notes = w.tab(sheet, "NotesTab", "General Notes");
  inTab(w.text("CST:NOTES", Binding::field(ACCESS_CUSTFILE, "NOTES")), notes);

  Control& money = w.tab(sheet, "FinancialsTab", "Financials Summary");
  inTab(w.string("OsCaption", "Amount O/S"), money);
  inTab(w.string("OsGst", "(incl.GST)"), money);
  inTab(w.string("SalesCaption", "Sales"), money);
  inTab(w.string("SalesGst", "(ex. GST)"), money);
  Date* periods[13] = {&GLO.DATE1, &GLO.DATE2, &GLO.DATE3,  &GLO.DATE4,  &GLO.DATE5,  &GLO.DATE6, &GLO.DATE7,
                       &GLO.DATE8, &GLO.DATE9, &GLO.DATE10, &GLO.DATE11, &GLO.DATE12, &GLO.DATE13};
  for (int i = 1; i <= 13; ++i) {
    const std::string n = std::to_string(i);
    inTab(w.displayString("GLO:DATE" + n, Binding::local(*periods[i - 1]), "@d6"), money);
    inTab(w.displayString("CST:PER_BAL" + n, Binding::field(ACCESS_CUSTFILE, "PER_BAL" + n), "@n-17.2"),
          money);
    inTab(w.displayString("CST:PER_SALES" + n, Binding::field(ACCESS_CUSTFILE, "PER_SALES" + n), "@n-17.2"),
          money);
  }
  for (auto [name, prompt] :
       std::initializer_list<std::pair<const char*, const char*>>{{"TOTAL_OS", "Total O/S"},
                                                                  {"CURR_OS", "Current Period Bal"},
                                                                  {"CURR_SALES", "Current Period"},
                                                                  {"YTD_SALES", "YTD Sales"},
                                                                  {"BFWD", "Brought Forward"},
                                                                  {"UNALLOC_AMT", "Unallocated Amt."},
                                                                  {"LAST_CASH_AMT", "Amt.Received"}}) {
    w.prompt(std::string("CST:") + name + ":Prompt", prompt).parent = money.id;
    inTab(w.displayString(std::string("CST:") + name, Binding::field(ACCESS_CUSTFILE, name), "@n-17.2"),
          money);
  }
  w.prompt("CST:LAST_SALE:Prompt", "Date of Last Job").parent = money.id;
  inTab(w.displayString("CST:LAST_SALE", Binding::field(ACCESS_CUSTFILE, "LAST_SALE"), "@d6b"), money);
  w.prompt("CST:LAST_CASH_DATE:Prompt", "Last Cash Receipt").parent = money.id;
  inTab(w.displayString("CST:LAST_CASH_DATE", Binding::field(ACCESS_CUSTFILE, "LAST_CASH_DATE"), "@d6b"),
        money);

  Control& mail = w.tab(sheet, "EmailTab", "Email Addresses");
  const std::initializer_list<std::pair<const char*, const char*>> emailOptions{
      {"A", "Automatically"}, {"P", "Prompt"}, {"S", "Skip Emailing"}};
  inTab(w.group("InvoiceMailGroup", "Email Invoice/Statement to"), mail);
  field(w, mail, "EMAIL_INVOICE_TO_NAME", "Name", "@s29");
  field(w, mail, "EMAIL_INVOICE_TO_ADDRESS", "Address", "@s60");
  w.prompt("CST:EMAIL_INVOICE_FORMAT:Prompt", "Additional Report Format to PDF file").parent = mail.id;
  inTab(w.dropList("CST:EMAIL_INVOICE_FORMAT", Binding::field(ACCESS_CUSTFILE, "EMAIL_INVOICE_FORMAT"),
                   {"", "CSV", "XLS"}),
        mail);
  options(w, mail, "EMAIL_INVOICE", "Email Invoice option", emailOptions);
  inTab(w.group("ActivityMailGroup", "Email Activity Report to"), mail);
  options(w, mail, "EMAIL_ACTIVITY", "Email Activity option", emailOptions);
  field(w, mail, "EMAIL_ACTIVITY_TO_NAME", "Name", "@s29");
  field(w, mail, "EMAIL_ACTIVITY_TO_ADDRESS", "Address", "@s60");
  w.prompt("CST:EMAIL_ACTIVITY_FORMAT:Prompt", "Report Format").parent = mail.id;
  inTab(w.dropList("CST:EMAIL_ACTIVITY_FORMAT", Binding::field(ACCESS_CUSTFILE, "EMAIL_ACTIVITY_FORMAT"),
                   {"PDF", "CSV", "ALL"}),
        mail);
  inTab(w.group("KpiMailGroup", "Email KPI Report to"), mail);
  field(w, mail, "EMAIL_KPI_TO_NAME", "Name", "@s29");
  field(w, mail, "EMAIL_KPI_TO_ADDRESS", "Address", "@s60");
  options(w, mail, "EMAIL_KPI", "Email KPI option", emailOptions);

  Control& other = w.tab(sheet, "OtherTab", "Other Information");
  const char* folderPrompts[4] = {"Document Directory Path", "Import Job Dire", "POD and other job details",
                                  "Miscellaneous Directory"};
  for (int i = 0; i < 4; ++i) {
    form.folders[i] = &field(w, other, kFolders[i].field, folderPrompts[i], "@s99");
    Control& pick = w.button(std::string("Choose") + kFolders[i].field, "...");
    inTab(pick, other);
    if (i == 0)
      form.chooseDocument = &pick;
    else
      pick.disabled = true;  // their choice is not used
  }
  inTab(w.group("DefaultsGroup", "Default root directory paths"), other);
  form.showDefaults = &w.button("ShowDefaults", "Display the default directory paths for this client");
  form.setDefaults = &w.button("SetDefaults", "Set default directories for this client");
  inTab(*form.showDefaults, other);
  inTab(*form.setDefaults, other);
  const char* defaultPrompts[4] = {"Documents:", "Import Jobs:", "POD:", "Miscellaneous:"};
  for (int i = 0; i < 4; ++i) {
    w.prompt(std::string("Default") + kFolders[i].field + ":Prompt", defaultPrompts[i]).parent = other.id;
    form.defaultShown[i] = &w.displayString(std::string("Default") + kFolders[i].field,
                                            Binding::local(form.defaults[i]), "@s255");
    inTab(*form.defaultShown[i], other);
  }
  inTab(w.string("DefaultsNote1",
                 "The default \"root\" & \"sub-dir\" paths can be maintained through the "
                 "\"System Parameters\" option"),
        other);
  inTab(w.string("DefaultsNote2", "The above directory paths are internal pointers from this account."),
        other);
  inTab(w.string("DefaultsNote3",
                 "How and what data is placed in these directories is determined by the client "
                 "implementing this system."),
        other);

  Control& web = w.tab(sheet, "WebServicesTab", "Allowed Web Services");
  Control& webList = w.list("WebServiceList");
  inTab(webList, web);
  for (const char* name : {"Add", "Edit", "Delete"})
    inTab(w.button(std::string("WebService") + name, name), web);
  SqlList webServices(w, webList, ACCESS_CUSTWEBSRV, "CWS");
  webServices.addColumn("Pos.", webServices.addSelectField("LINE_NO", "USER_ID_KEY"), "@n7", 20, 'R');
  webServices.addColumn("Service Code", webServices.addSelectField("SERVICE_CODE"), "@s10", 44);
  webServices.addColumn("Account Code", webServices.addSelectField("CLIENT_CODE"), "@s10", 44);
  form.webServices = &webServices;

  w.button("PermanentJobs", "&Permanent Jobs");
  w.button("ServiceDiscounts", "Service Discounts");
  w.button("LegRates", "Leg Specific Rates");
  w.button("CubicExceptions", "Cubic Conversion Exceptions");
  form.jobs = &w.button("JobsEnquiry", "&Jobs Enquiry");
  Control& payments = w.button("PaymentsCredits", "Payments and Credits");
  w.button("ClientCalls", "Client Notes/Calls");
  w.button("ClientComplaints", "Client Complaints");
  w.button("ClientContacts", "Client Contacts");
  payments.disabled = true;  // the client's receivables list is not part of this program yet
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});

  form.restrictControl(kUpdate, buttons.ok, false);
  form.restrictControl(kActiveFlag, active, false);
  form.restrictControl(kOtherInformation, other, false);
  form.restrictControl(kExportStatement, exportInvoices, false);
  buttons.handTo(form);
  form.setFirstField(form.code);

  std::array<table::RelationAccess*, 7> relations{&RELATE_BRANCHES, &RELATE_CONTROL,   &RELATE_CUSTWEBSRV,
                                                  &RELATE_LOCFILE,  &RELATE_RATEDATES, &RELATE_SERVICE,
                                                  &RELATE_STATES};
  table::OpenRelations open(relations);
  FileDrop branches(branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  branches.attach(form);
  FileDrop states(state, ACCESS_STATES, dict::STATES_Record::STATE_KEY, "STATE");
  states.attach(form);
  form.run();
}
