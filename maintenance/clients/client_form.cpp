// The client form's manager (client_form.h).
#include "maintenance/clients/client_form.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "dictionary/library/glo.h"
#include "dictionary/reads/custwebsrv.h"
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

using namespace vok::ui;

namespace vok::maint {

// The hook set here runs inside RecordForm::takeCompleted. It relies on takeCompleted having
// filled atOk_ and auditing_ first, and on saved holding the record as it was opened.
ClientForm::ClientForm(Window& w)
    : RecordForm("UpdateCUSTFILE", w, RELATE_CUSTFILE, FormStyle::B, vok::maint::kClientRefreshList) {
  setActionWords("Adding a Client Record", "Changing a Client Record");
  // The audit rows are written with the change, in its unit of work.
  setAfterWrite([this](db::Work&) {
    // auditing_ is false for an insert or an unchanged record, so those writes leave no audit
    // rows. The hook answers true either way.
    if (auditing_) auditClientChanges(saved, atOk_);
    return true;
  });
}

int ClientForm::init() {
  // Satellite rows and the web service list find their client by this code, so it is fixed once
  // the client exists. An insert leaves it open for typing.
  if (GLOBALREQUEST != request::Insert && code) {
    code->readOnly = true;
    code->skip = true;
  }
  return RecordForm::init();
}

// The snapshot and the period list are taken from the buffer before the base class opens the form.
// The base's level is handed back unchanged, after the web services are loaded.
int ClientForm::open() {
  takeOpenedClient();
  const int level = RecordForm::open();
  loadWebServices();
  return level;
}

void ClientForm::takeOpenedClient() {
  // The billing period goes to SETPERIODDATES first, because showPeriods below reads GLO.DATE1 to
  // GLO.DATE13.
  SETPERIODDATES(CUSTFILE.BILLING_PER.clip());
  // A copy of the whole record, the "before" side of the audit. recordReloaded comes through here
  // too, so after a refused save the comparison starts from the reloaded client.
  saved = CUSTFILE;
  createdLine =
      "Created: " + (CUSTFILE.CREATED.empty() ? std::string() : clip(formatDate(CUSTFILE.CREATED, "@d6"))) +
      "  By: " + CUSTFILE.CREATED_BY.clip();
  // 42 is the width of the "@s42" picture the layout gives this line. The two captions use 15 of
  // it, which leaves 27 for the date and the login ID.
  createdLine = std::string(utf8Cut(createdLine, 42));
  showPeriods();
}

// The thirteen closed periods, newest first, each by the date it ended (the last one
// holds everything older), and the sum Total O/S is made of.
void ClientForm::showPeriods() {
  // The three arrays run in step: ends[i], owed[i] and sold[i] make up row i of the list. An entry
  // moved in one must move in the others.
  const std::array<const Date*, 13> ends{&GLO.DATE1,  &GLO.DATE2,  &GLO.DATE3, &GLO.DATE4, &GLO.DATE5,
                                         &GLO.DATE6,  &GLO.DATE7,  &GLO.DATE8, &GLO.DATE9, &GLO.DATE10,
                                         &GLO.DATE11, &GLO.DATE12, &GLO.DATE13};
  const dict::CUSTFILE_Record& c = CUSTFILE;
  const std::array<Decimal, 13> owed{c.PER_BAL1,  c.PER_BAL2,  c.PER_BAL3, c.PER_BAL4, c.PER_BAL5,
                                     c.PER_BAL6,  c.PER_BAL7,  c.PER_BAL8, c.PER_BAL9, c.PER_BAL10,
                                     c.PER_BAL11, c.PER_BAL12, c.PER_BAL13};
  const std::array<Decimal, 13> sold{c.PER_SALES1,  c.PER_SALES2,  c.PER_SALES3, c.PER_SALES4, c.PER_SALES5,
                                     c.PER_SALES6,  c.PER_SALES7,  c.PER_SALES8, c.PER_SALES9, c.PER_SALES10,
                                     c.PER_SALES11, c.PER_SALES12, c.PER_SALES13};
  // Padding from the picture is stripped, so that the amounts can also stand in the running text
  // of totalSum.
  auto amount = [](const Decimal& d) { return clip(left(format(d, "@n-17.2"))); };
  Decimal periodsOwed(0);
  // Without a list control nothing is worked out, and totalSum keeps its earlier text.
  if (!periodList) return;
  ui::ListModel& list = window().listOf(*periodList);
  // The list is filled again when the record is reloaded. Without this, the 13 rows would be
  // followed by another 13.
  list.rows.clear();
  for (std::size_t i = 0; i < ends.size(); ++i) {
    // A period without a date is named by its number: index 0 gives "period 1", and index 12 gives
    // "period 13 and before".
    std::string ended =
        ends[i]->empty() ? std::string("period ") + std::to_string(i + 1) : clip(formatDate(*ends[i], "@d6"));
    if (i + 1 == ends.size()) ended += " and before";
    list.rows.push_back({{{ended}, {amount(owed[i])}, {amount(sold[i])}}});
    periodsOwed = periodsOwed + owed[i];
  }
  // With 100.00 current, 250.00 over the periods and 20.00 unallocated this reads "= current
  // 100.00 + periods 250.00 + unallocated 20.00". It is text for the operator and is not compared
  // with TOTAL_OS.
  totalSum = "= current " + amount(c.CURR_OS) + " + periods " + amount(periodsOwed) + " + unallocated " +
             amount(c.UNALLOC_AMT);
}

// While the form is accepting all its fields the web service list is not queried again. At other
// times a reset reloads it before the base class resets the rest.
void ClientForm::reset(bool force) {
  if (!acceptingAll()) loadWebServices();
  RecordForm::reset(force);
}

int ClientForm::primeUpdate() {
  if (request() != request::Delete) return RecordForm::primeUpdate();
  const ClientDeleteResult result = deleteClient();
  // Refused and Declined both answer Cancelled to the caller. They differ in the refresh: a
  // declined or failed delete still sends it, a refusal does not.
  setResponse(result == ClientDeleteResult::Deleted ? response::Completed : response::Cancelled);
  if (result != ClientDeleteResult::Refused) sendRefresh();
  return Level::Notify;  // a delete never opens the window
}

// Starting values of a new client. The one-letter and one-digit values must match those of the
// layout's radios and check boxes, or the form would open with no choice marked.
void ClientForm::primeFields() {
  CUSTFILE.BILLING_PER = "W";
  CUSTFILE.EXPORT_INVOICES = "Y";
  CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
  CUSTFILE.REF_LEN = 1;
  CUSTFILE.STATUS = "A";
  CUSTFILE.CREDIT_LIMIT = 999999;
  CUSTFILE.CREATED = Date::today();
  CUSTFILE.CREATED_BY = GLO.LOGIN_ID.clip();
  // If the rate dates cannot be opened the client keeps the defaults above, and its three rate
  // date fields are left as they were.
  if (ACCESS_RATEDATES.open() != Level::Benign) return;
  if (ACCESS_RATEDATES.sendSql("SELECT * FROM ratedates ORDER BY RATE_DATE DESC LIMIT 1") == 0 &&
      ACCESS_RATEDATES.nextRow() == 0) {
    // Both dates take the newest row, so the change date makes no difference at first. With a
    // newest rate date of 1 July and today 10 July, the rates of 1 July apply before and after 10
    // July.
    CUSTFILE.RATE_DATE1 = RATEDATES.RATE_DATE;
    CUSTFILE.RATE_DATE2 = RATEDATES.RATE_DATE;
    CUSTFILE.RATE_DATE_CHANGE = Date::today();
  }
  ACCESS_RATEDATES.close();
}

int ClientForm::takeEvent(const Event& e) {
  // Without "Credit Limit" the limit shows but cannot be changed; never made editable here.
  if (creditLimit && !allowed(kCreditLimit)) creditLimit->readOnly = true;
  return RecordForm::takeEvent(e);
}

// A branch that returns Level::Notify ends the handling here. A code, channel or reference length
// that passes its check goes on to the base class, as does a control not named here.
int ClientForm::takeAccepted(Control& c) {
  if (code && c.id == code->id) {
    // Brings the typed text into CUSTFILE, which is what the checks below read.
    window().update(c);
    // "AB-1" passes, while "AB 1" and "ab1" do not. Trailing blanks are clipped first, and an
    // empty code passes too, which is why an insert has its own test below.
    if (!vok::maint::validClientCode(CUSTFILE.CLIENT_CODE.view())) {
      message(
          "The Client Code contains invalid characters. Please remove them. Valid characters are: A to Z, "
          "0 to 9, \"-\" or \"_\".",
          "Warning", Icon::Exclamation);
      select(c);
      return Level::Notify;
    }
    // The code is the client's key: a new client is never stored without one.
    if (request() == request::Insert && CUSTFILE.CLIENT_CODE.clip().empty()) {
      message("Please enter the Client Code.", "Warning", Icon::Exclamation);
      select(c);
      return Level::Notify;
    }
  } else if ((channel && c.id == channel->id) || (refLen && c.id == refLen->id)) {
    window().update(c);
    const char* field = c.id == channel->id ? "DEFAULT_CHANNEL_NUM" : "REF_LEN";
    // The rule applied is the table's own, found by field name. A nonzero answer puts the operator
    // back on the control.
    if (ACCESS_CUSTFILE.validateField(ACCESS_CUSTFILE.meta().fieldIndex(field) + 1) != 0) {
      select(c);
      return Level::Notify;
    }
  } else if (copyAddress && c.id == copyAddress->id) {
    // The entries are taken into the buffer first, so that the copy uses the address as it stands
    // on screen.
    if (!takeEntries()) return Level::Notify;
    CUSTFILE.OP_ADDR1 = CUSTFILE.ADDR1.view();
    CUSTFILE.OP_ADDR2 = CUSTFILE.ADDR2.view();
    CUSTFILE.OP_ADDR3 = CUSTFILE.ADDR3.view();
    window().display();
    return Level::Notify;
  } else if (showDefaults && c.id == showDefaults->id) {
    // The defaults are worked out from the client code and the folders on screen.
    if (!takeEntries()) return Level::Notify;
    showDefaultFolders();
    return Level::Notify;
  } else if (setDefaults && c.id == setDefaults->id) {
    if (!takeEntries()) return Level::Notify;
    setDefaultFolders();
    return Level::Notify;
  } else if (const auto pick = std::find(chooseFile.begin(), chooseFile.end(), &c);
             pick != chooseFile.end()) {
    // The folder path may have just been typed, and openClientDocument reads it from CUSTFILE.
    // chooseFile follows the order of kFolders, so the third button gives index 2, POD_DIRECTORY.
    window().updateAll();
    openClientDocument(static_cast<std::size_t>(pick - chooseFile.begin()));
    return Level::Notify;
  } else if (c.name == "WebServiceAdd" || c.name == "WebServiceEdit" || c.name == "WebServiceDelete") {
    webServiceButton(c.name);
    return Level::Notify;
  } else if (satellite(c)) {
    return Level::Notify;
  } else if (jobs && c.id == jobs->id) {
    openClientJobs();
    return Level::Notify;
  } else if (c.name == "PaymentsCredits") {
    openClientPayments();
    return Level::Notify;
  }
  return RecordForm::takeAccepted(c);
}

int ClientForm::takeCompleted() {
  // The audit compares the record as the operator left it at OK, before the local fuel
  // rates are cleared; it is written with the change (in its work), so a refused or
  // unwritten save leaves no audit rows behind.
  atOk_ = CUSTFILE;
  // Decided before the base class saves, because the after-write hook reads it during that save.
  auditing_ = request() == request::Change && changed() && mayWrite();
  // Only custom fuel rates keep their local percentages and switch date.
  if (CUSTFILE.FUEL_SURCHARGE_FLAG.clip() != "C") {
    // The interstate percentages are not touched, whatever the flag says.
    CUSTFILE.FUEL_PERCENT_BEFORE_SWITCH = Decimal(0);
    CUSTFILE.FUEL_PERCENT_AFTER_SWITCH = Decimal(0);
    CUSTFILE.FUEL_PERCENT_SWITCH_DATE = Date();
  }
  const int level = RecordForm::takeCompleted();
  // Switched off again, so that a later write through the hook does not audit with an old atOk_.
  auditing_ = false;
  return level;
}

void ClientForm::showDefaultFolders() {
  // A code with other characters could climb out of the root; it gets no proposal.
  const bool safe =
      vok::maint::validClientCode(CUSTFILE.CLIENT_CODE.view()) && !CUSTFILE.CLIENT_CODE.clip().empty();
  for (std::size_t i = 0; i < kFolders.size(); ++i) {
    std::string root = GET_SYSTABLE_VALUE(kFolders[i].rootSetting);
    std::string sub = GET_SYSTABLE_VALUE(kFolders[i].subSetting);
    sub = std::string(utf8Cut(sub, 20));
    // Root "D:\docs", code "ACME" and sub-directory "jobs" give "D:\docs\ACME\jobs"; root
    // "/srv/docs" gives "/srv/docs/ACME/jobs". A blank root gives a blank proposal, and a blank
    // sub-directory ends the path at the code.
    defaults[i] =
        safe ? vok::maint::defaultClientFolder(root, CUSTFILE.CLIENT_CODE.view(), sub) : std::string();
    if (defaultShown[i]) window().display(*defaultShown[i]);
  }
}

void ClientForm::setDefaultFolders() {
  // The proposals used are those last worked out by showDefaultFolders. The first one, for
  // documents, stands for the set: when it is blank nothing is changed.
  if (defaults[0].empty()) {
    message(
        "Press the \"Get and display the default ...\" button to the left before proceeding with this "
        "option. If no defaults are displayed create them through \"System Parameters\".",
        "Information", Icon::Information);
    return;
  }
  bool anySet = false;
  // The question is asked only if at least one of the four fields holds a path. No is the
  // preselected answer.
  for (int i = 0; i < 4; ++i) anySet = anySet || !(CUSTFILE.*kFolders[i].member).clip().empty();
  if (anySet && message("Are you sure? This will overwrite any directory settings you already have.",
                        "Warning", Icon::Question, Button::Yes | Button::No, Button::No) != Button::Yes)
    return;
  for (int i = 0; i < 4; ++i) {
    std::string folder = defaults[i];
    // 99 fits the ZText<100> member and the "@s99" entry. The directory check below uses the
    // shortened path, the same one the field keeps.
    folder = std::string(utf8Cut(folder, 99));
    (CUSTFILE.*kFolders[i].member) = folder;
    // A blank default only empties its field.
    if (!folder.empty() && CHECK_DIRECTORY_EXISTENCE(folder) == 0)
      message(kFolders[i].failure, "Error", Icon::Error);
  }
  window().display();
}

void ClientForm::openClientDocument(std::size_t folder) {
  FileDialogRequest ask;
  ask.folder = (CUSTFILE.*kFolders[folder].member).clip();
  // The document folder offers its kinds of documents; the other folders any file, which
  // opens as a document does.
  ask.title = folder == 0 ? "Client Documents" : "Client Files";
  ask.filter = folder == 0 ? "All Files|*.*|Excel Files|*.xls|Comma Separated Files (CSV)|*.csv|Word "
                             "Documents|*.doc|XML files|*.xml"
                           : "All Files|*.*";
  const auto chosen = askFile(ask);
  if (!chosen || chosen->empty()) return;
  std::error_code ec;
  // The error_code form answers false on trouble instead of throwing. A directory or a name that
  // does not exist ends here as well.
  if (!std::filesystem::is_regular_file(*chosen, ec)) return;  // only an existing document is opened
  openDocument(*chosen);
}

void ClientForm::openClientJobs() {
  // The called list may move the shared CUSTFILE buffer to another row. The copy brings back this
  // client, with its unsaved changes.
  const dict::CUSTFILE_Record client = CUSTFILE;
  ui::callProcedure(GLO.SYSTEM_VERSION.clip() == "ZENTA" ? "BROWSEINVCLIENT_ZENTA" : "BROWSEINVCLIENT_STD",
                    std::string(client.CLIENT_CODE.clip()));
  CUSTFILE = client;
  window().display();
}

// The client's receipts, credit notes and journals, by name from the receivables.
void ClientForm::openClientPayments() {
  const dict::CUSTFILE_Record client = CUSTFILE;
  ui::callProcedure("BROWSEPCJFILECLIENT", std::string(client.CLIENT_CODE.clip()));
  CUSTFILE = client;
  window().display();
}

// The order matters: screen entries go to the buffer, the buffer is copied, the window runs, and
// the copy is put back before the reset and redraw. Restoring later would let them work on
// whatever row the window left behind.
template <class F>
void ClientForm::callSatellite(F open) {
  window().updateAll();
  const dict::CUSTFILE_Record client = CUSTFILE;
  open();
  CUSTFILE = client;
  reset(true);
  window().display();
}

// Buttons are known by the names given in the layout. False tells takeAccepted that the control is
// not one of these, and its search goes on.
bool ClientForm::satellite(Control& c) {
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

void ClientForm::webServiceButton(const std::string& n) {
  // A client opened for viewing keeps its web services as they are.
  if (request() == request::View || !webServices) return;
  window().updateAll();
  const dict::CUSTFILE_Record client = CUSTFILE;
  if (n == "WebServiceAdd") {
    // Defaults only; the web service form reports its own write.
    (void)ACCESS_CUSTWEBSRV.tryPrimeRecord();
    // UpdateCUSTWEBSRV takes no argument; the request set here tells it whether to add, change or
    // delete.
    GLOBALREQUEST = request::Insert;
  } else {
    // With no line selected there is nothing to edit or delete, and GLOBALREQUEST is left alone.
    if (!webServices->fetchSelected()) return;
    GLOBALREQUEST = n == "WebServiceEdit" ? request::Change : request::Delete;
  }
  UpdateCUSTWEBSRV();
  // Restored before the reload, because loadWebServices filters by the code in this buffer.
  CUSTFILE = client;
  loadWebServices();
  window().display();
}

void ClientForm::loadWebServices() {
  if (!webServices) return;
  // The filter is set anew at each load, since the code in the buffer may have changed since the
  // last one.
  webServices->setWhere(table::eq(&dict::CUSTWEBSRV_Record::CLIENT_CODE, CUSTFILE.CLIENT_CODE.clip()));
  webServices->load();
}

}  // namespace vok::maint
