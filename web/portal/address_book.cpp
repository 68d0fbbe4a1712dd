// The account's address book (BrowsePUDELADDR, UpdatePUDELADDR) and the look-up lists
// the job form opens: services offered on the web, suburbs and towns, the addresses.
// Every read and write of an address names the session's account (a look-up, the account
// its form was opened under), so no client reaches another's addresses whatever key a
// request carries.
#include <memory>

#include "dictionary/reads/locfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "dictionary/reads/service.h"
#include "platform/db/statement.h"
#include "platform/table/row_read.h"
#include "platform/web/html.h"
#include "platform/web/record_page.h"
#include "web/portal/job_form_takeovers.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"

namespace vok::portal {

using dict::LOCFILE_Record;
using dict::PUDELADDR_Record;
using web::FormCall;
using web::FormField;
using web::ListColumn;
using web::RequestContext;

namespace {

std::vector<ListColumn> addressColumns() {
  using web::onPhone;
  using web::sortedColumn;
  return {sortedColumn("Rec.ID", &PUDELADDR_Record::REC_ID, 7, "REC ID"),
          sortedColumn("Client Code", &PUDELADDR_Record::CLIENT_CODE, 1, "CLIENT CODE"),
          onPhone(sortedColumn("Address Code", &PUDELADDR_Record::CODE, 2, "PUD Code")),
          onPhone(sortedColumn("Company Name", &PUDELADDR_Record::DET1, 4, "DET 1")),
          sortedColumn("Address 1", &PUDELADDR_Record::DET2, 5, "DET 2"),
          sortedColumn("Address 2", &PUDELADDR_Record::DET3, 6, "DET 3"),
          onPhone(sortedColumn("Suburb/Town", &PUDELADDR_Record::LOC, 3, "FR_LOC"))};
}

std::optional<web::ListFilter> ownAddresses(RequestContext& ctx) {
  const std::string account = currentAccount(ctx);
  if (account.empty()) return std::nullopt;
  return table::eq(&PUDELADDR_Record::CLIENT_CODE, account);
}

// A look-up lists the addresses its form may take: those of the account the form was
// opened under, whatever the session chose since.
std::optional<web::ListFilter> formAddresses(RequestContext& ctx) {
  const std::string account = lookupAccount(ctx);
  if (account.empty()) return std::nullopt;
  return table::eq(&PUDELADDR_Record::CLIENT_CODE, account);
}

std::shared_ptr<web::ListDecl> addresses(const char* procedure) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->heading = "Pickup/Delivery Addresses";
  l->keyedBy(&PUDELADDR_Record::REC_ID);
  l->columns = addressColumns();
  l->orderedBy(&PUDELADDR_Record::CLIENT_CODE, &PUDELADDR_Record::CODE);
  l->filter = ownAddresses;
  return l;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Another address of the account with the same code (`except`: the one being changed).
bool codeTaken(const std::string& account, const std::string& code, unsigned long long except) {
  db::Statement st;
  return st.run("SELECT REC_ID FROM pudeladdr WHERE CLIENT_CODE = ? AND CODE = ? AND REC_ID <> ?",
                {account, code, except}) &&
         st.fetch();
}

// Both unique keys hold the client and the address code; the code key is tested last, so
// its message is the one an address code that the account already has gets.
void refuseTakenCode(FormCall& call, const PUDELADDR_Record& address) {
  if (codeTaken(std::string(address.CLIENT_CODE.clip()), std::string(address.CODE.clip()), address.REC_ID))
    call.fail(&PUDELADDR_Record::CODE, "Creates Duplicate Record on CODE_KEY --> Address Code, Client Code");
}

// A new address of the account its form was opened for, written in capitals (the fourth
// line as typed).
void stampNewAddress(RequestContext&, FormCall& call, PUDELADDR_Record& address) {
  const std::string& account = call.scope;
  if (account.empty()) {
    call.fail(&PUDELADDR_Record::CLIENT_CODE, "Client Code Required");
    return;
  }
  address.REC_ID = 0;
  address.CLIENT_CODE = account;
  address.CODE = upper(std::string(address.CODE.clip()));
  address.LOC = upper(std::string(address.LOC.clip()));
  address.DET1 = upper(std::string(address.DET1.clip()));
  address.DET2 = upper(std::string(address.DET2.clip()));
  address.DET3 = upper(std::string(address.DET3.clip()));
  refuseTakenCode(call, address);
}

// The town of the suburb list that `typed` names (its name as the list holds it); blank
// when it names none.
std::string townNamed(std::string_view typed) {
  const std::string name(web::clipRight(typed));
  if (name.empty()) return {};
  auto town = std::make_unique<LOCFILE_Record>();
  if (!table::Rows<LOCFILE_Record>().where(table::eq(&LOCFILE_Record::LOC, name)).first(*town).found)
    return {};
  return std::string(town->LOC.clip());
}

}  // namespace

std::shared_ptr<const web::ListDecl> addressList() {
  auto l = addresses("BrowsePUDELADDR");
  l->formPage = "UpdatePUDELADDR";
  l->insertText = "Insert";
  l->changeText = "Change";
  l->deleteText = "Delete";
  return l;
}

std::shared_ptr<const web::ListDecl> addressLookup() {
  auto l = addresses("SelectPUDELADDR");
  l->filter = formAddresses;
  return l;
}

std::shared_ptr<const web::FormDecl> addressForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdatePUDELADDR";
  f->heading = "Update Address";
  f->cancelButton = true;
  f->nextPage = "BrowsePUDELADDR";
  // An address is saved under the account its form was opened for, and only while the
  // session still works for it.
  f->scope = currentAccount;
  f->scopeChanged = accountChangedText;
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  // Every read and write names the session's account, whatever key a request carries.
  page.owned([](RequestContext& ctx, const PUDELADDR_Record& address) {
    const std::string account = currentAccount(ctx);
    return !account.empty() && address.CLIENT_CODE.clip() == account;
  });
  // The client code is the account's, never typed; a blank address code and a blank
  // suburb are refused, each in its own words; the suburb tells the town it names.
  FormField client = page.shown(&PUDELADDR_Record::CLIENT_CODE, "Client Code");
  client.required = true;
  client.comment = "Required";
  FormField code = page.field(&PUDELADDR_Record::CODE, "Address Code", "", "Must not be Zero or Blank");
  code.notZero = true;
  FormField loc = page.field(&PUDELADDR_Record::LOC, "Suburb/Town Name");
  loc.required = true;
  loc.lookup = "SelectLOCFILE";
  // A town chosen from the list: the company name is typed next.
  loc.takeLookup = [](RequestContext&, FormCall& call, std::string_view key) {
    if (!takeSuburb(call, key, &PUDELADDR_Record::LOC)) return false;
    call.focusNext = web::FieldName(&PUDELADDR_Record::DET1).text();
    return true;
  };
  loc.describe = [](const FormCall& call) { return townNamed(call.text(&PUDELADDR_Record::LOC)); };
  f->tabs = {{"Address Details",
              {client, code, loc, page.field(&PUDELADDR_Record::DET1, "Company Name"),
               page.field(&PUDELADDR_Record::DET2, "Address Line 1"),
               page.field(&PUDELADDR_Record::DET3, "Address Line 2"),
               page.field(&PUDELADDR_Record::DET4, "Address Line 3")}}};
  f->prime = [](RequestContext& ctx, FormCall& call) {
    call.set(&PUDELADDR_Record::CLIENT_CODE, currentAccount(ctx));
    call.set(&PUDELADDR_Record::REC_ID, "");
  };
  page.beforeInsert(stampNewAddress);
  page.beforeUpdate([](RequestContext&, FormCall& call, const auto& change) {
    if (change.stored.CLIENT_CODE.clip() != call.scope) {
      call.fail(&PUDELADDR_Record::CODE, "Record not found");
      return;
    }
    refuseTakenCode(call, change.row);
  });
  // The new address is the list's chosen row.
  f->saved = [](RequestContext& ctx, FormCall& call) {
    ctx.setSessionValue(call.form.keyField, call.rowKey);
  };
  return f;
}

std::shared_ptr<const web::ListDecl> serviceLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectSERVICE";
  l->heading = "Select Service Code";
  using dict::SERVICE_Record;
  l->keyedBy(&SERVICE_Record::SERVICE);
  // The services are always listed in their display order.
  l->columns = {web::sortedColumn("Service", &SERVICE_Record::SERVICE, 0, {}),
                web::sortedColumn("Description", &SERVICE_Record::DESCR, 0, {})};
  l->orderedBy(&SERVICE_Record::DISPLAY_POSITION, &SERVICE_Record::SERVICE);
  l->loginRequired = true;
  l->filter = [](RequestContext&) -> std::optional<web::ListFilter> {
    return table::eq(&SERVICE_Record::DISPLAY_ON_WEB, "Y");
  };
  return l;
}

std::shared_ptr<const web::ListDecl> suburbLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectLOCFILE";
  l->heading = "Select Pickup Suburb/Town";
  l->keyedBy(&LOCFILE_Record::ID);
  l->columns = {web::sortedColumn("Suburb/Town", &LOCFILE_Record::LOC, 1, "LOC")};
  l->orderedBy(&LOCFILE_Record::LOC);
  l->loginRequired = true;
  // A half-typed name in the calling field lists the names that complete it; a name
  // that exists, or none, lists them all.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string field = ctx.value("LookupField");
    const std::string typed =
        field.empty() ? std::string() : std::string(web::clipRight(ctx.sessionValue(field)));
    if (typed.empty()) return web::ListFilter{};
    if (table::rowExists(ACCESS_LOCFILE, dict::LOCFILE_Record::LOC_KEY, {typed}).found)
      return web::ListFilter{};
    return table::startsWith(&LOCFILE_Record::LOC, typed);
  };
  return l;
}

}  // namespace vok::portal
