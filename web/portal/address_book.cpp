// The account's address book (BrowsePUDELADDR, UpdatePUDELADDR) and the look-up lists
// the job form opens: services offered on the web, suburbs and towns, the addresses.
// Every read and write of an address names the session's account, so no client reaches
// another's addresses whatever key a request carries.
#include <memory>

#include "dictionary/tables/pudeladdr.h"
#include "platform/db/statement.h"
#include "platform/web/html.h"
#include "web/portal/job_pages.h"
#include "web/portal/portal_values.h"

namespace vok::portal {

using web::FormCall;
using web::FormField;
using web::ListColumn;
using web::RequestContext;

namespace {

ListColumn column(const char* caption, const char* field, const char* sqlColumn, int sort,
                  const char* expression, const char* tip) {
  ListColumn c;
  c.caption = caption;
  c.field = field;
  c.column = sqlColumn;
  c.sortNumber = sort;
  c.sortExpression = expression;
  c.tip = tip;
  return c;
}

std::vector<ListColumn> addressColumns() {
  return {column("Rec.ID", "PUD:REC_ID", "REC_ID", 7, "REC_ID", "Click here to sort by REC ID"),
          column("Client Code", "PUD:CLIENT_CODE", "CLIENT_CODE", 1, "UPPER(CLIENT_CODE)",
                 "Click here to sort by CLIENT CODE"),
          column("Address Code", "PUD:CODE", "CODE", 2, "UPPER(CODE)", "Click here to sort by PUD Code"),
          column("Company Name", "PUD:DET1", "DET1", 4, "UPPER(DET1)", "Click here to sort by DET 1"),
          column("Address 1", "PUD:DET2", "DET2", 5, "UPPER(DET2)", "Click here to sort by DET 2"),
          column("Address 2", "PUD:DET3", "DET3", 6, "UPPER(DET3)", "Click here to sort by DET 3"),
          column("Suburb/Town", "PUD:LOC", "LOC", 3, "UPPER(LOC)", "Click here to sort by FR_LOC")};
}

std::optional<web::ListFilter> ownAddresses(RequestContext& ctx) {
  const std::string account = currentAccount(ctx);
  if (account.empty()) return std::nullopt;
  return web::ListFilter{"CLIENT_CODE = ?", {account}};
}

std::shared_ptr<web::ListDecl> addresses(const char* procedure) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->heading = "Pickup/Delivery Addresses";
  l->table = "pudeladdr";
  l->keyField = "PUD:REC_ID";
  l->keyColumn = "REC_ID";
  l->uniqueColumns = {"REC_ID"};
  l->columns = addressColumns();
  l->defaultOrder = "UPPER(CLIENT_CODE), UPPER(CODE)";
  l->filter = ownAddresses;
  return l;
}

bool digitsOnly(std::string_view key) {
  return !key.empty() && key.size() <= 10 && key.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

FormField entry(const char* name, const char* prompt, int width) {
  FormField f;
  f.name = name;
  f.prompt = prompt;
  f.width = width;
  return f;
}

bool takeSuburb(FormCall& call, std::string_view key) {
  if (!digitsOnly(key)) return false;
  db::Statement st;
  if (!st.run("SELECT LOC FROM locfile WHERE ID = ?", {std::stoull(std::string(key))}) || !st.fetch())
    return false;
  call.fields.set("PUD:LOC", std::string(web::clipRight(st.text(1).value_or(""))));
  return true;
}

// Another address of the account with the same code (`except`: the one being changed).
bool codeTaken(const std::string& account, const std::string& code, unsigned long long except) {
  db::Statement st;
  return st.run("SELECT REC_ID FROM pudeladdr WHERE CLIENT_CODE = ? AND CODE = ? AND REC_ID <> ?",
                {account, code, except}) &&
         st.fetch();
}

void saveAddress(RequestContext& ctx, FormCall& call) {
  const std::string account = currentAccount(ctx);
  if (account.empty()) {
    call.fail("PUD:CLIENT_CODE", "Client Code Required");
    return;
  }
  std::string code(web::clipRight(call.field("PUD:CODE")));
  const char* lines[] = {"PUD:LOC", "PUD:DET1", "PUD:DET2", "PUD:DET3", "PUD:DET4"};
  std::vector<std::string> values;
  for (const char* name : lines) values.emplace_back(web::clipRight(call.field(name)));
  if (call.action == 1) {
    // A new address is written in capitals (the fourth line as typed).
    code = upper(code);
    for (int i = 0; i < 4; ++i)
      values[static_cast<std::size_t>(i)] = upper(values[static_cast<std::size_t>(i)]);
  }
  const std::string opened = ctx.sessionValue("UpdatePUDELADDR_Key");
  const unsigned long long key = call.action == 1 || !digitsOnly(opened) ? 0 : std::stoull(opened);
  if (codeTaken(account, code, key)) {
    call.fail("PUD:CODE", "Creates Duplicate Record on CLIENT_KEY --> Client Code, Address Code");
    return;
  }
  auto& c = db::Connection::forThread();
  bool done = false;
  if (call.action == 1) {
    done = c.execute(
        "INSERT INTO pudeladdr (CLIENT_CODE, CODE, LOC, DET1, DET2, DET3, DET4) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {account, code, values[0], values[1], values[2], values[3], values[4]});
    // The new address is the list's chosen row.
    db::Statement id;
    if (done && id.run("SELECT LAST_INSERT_ID()") && id.fetch())
      ctx.setSessionValue("PUD:REC_ID", id.text(1).value_or(""));
  } else if (key != 0) {
    // Only the account's own row is changed, whatever key the session holds; a row that
    // is gone (or of another account since the account was changed) is not saved.
    db::Statement st;
    if (st.run("SELECT REC_ID FROM pudeladdr WHERE REC_ID = ? AND CLIENT_CODE = ?", {key, account}) &&
        st.fetch()) {
      st.closeCursor();
      done = c.execute(
          "UPDATE pudeladdr SET CODE = ?, LOC = ?, DET1 = ?, DET2 = ?, DET3 = ?, DET4 = ? "
          "WHERE REC_ID = ? AND CLIENT_CODE = ?",
          {code, values[0], values[1], values[2], values[3], values[4], key, account});
    } else {
      call.fail("PUD:CODE", "Record not found");
      return;
    }
  }
  if (!done) call.fail("PUD:CODE", "The address could not be saved. Please try again.");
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

std::shared_ptr<const web::ListDecl> addressLookup() { return addresses("SelectPUDELADDR"); }

std::shared_ptr<const web::FormDecl> addressForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdatePUDELADDR";
  f->heading = "Update Address";
  f->loginRequired = true;
  f->cancelButton = true;
  f->keyField = "PUD:REC_ID";
  f->nextPage = "BrowsePUDELADDR";
  FormField client = entry("PUD:CLIENT_CODE", "Client Code", 10);
  client.readOnly = true;
  FormField code = entry("PUD:CODE", "Address Code", 10);
  code.required = true;
  FormField loc = entry("PUD:LOC", "Suburb/Town Name", 30);
  loc.required = true;
  loc.lookup = "SelectLOCFILE";
  loc.takeLookup = [](RequestContext&, FormCall& call, std::string_view key) {
    return takeSuburb(call, key);
  };
  f->tabs = {
      {"Address Details",
       {client, code, loc, entry("PUD:DET1", "Company Name", 30), entry("PUD:DET2", "Address Line 1", 30),
        entry("PUD:DET3", "Address Line 2", 30), entry("PUD:DET4", "Address Line 3", 30)}}};
  f->prime = [](RequestContext& ctx, FormCall& call) {
    call.fields.set("PUD:CLIENT_CODE", currentAccount(ctx));
  };
  f->load = [](RequestContext& ctx, FormCall& call, std::string_view key) {
    const std::string account = currentAccount(ctx);
    if (account.empty() || !digitsOnly(key)) return false;
    if (ACCESS_PUDELADDR.sendSql("SELECT * FROM pudeladdr WHERE REC_ID = ? AND CLIENT_CODE = ?",
                                 {std::stoull(std::string(key)), account}) != 0 ||
        ACCESS_PUDELADDR.nextRow() != 0)
      return false;
    call.fields.set("PUD:CLIENT_CODE", PUDELADDR.CLIENT_CODE.clip());
    call.fields.set("PUD:CODE", PUDELADDR.CODE.clip());
    call.fields.set("PUD:LOC", PUDELADDR.LOC.clip());
    call.fields.set("PUD:DET1", PUDELADDR.DET1.clip());
    call.fields.set("PUD:DET2", PUDELADDR.DET2.clip());
    call.fields.set("PUD:DET3", PUDELADDR.DET3.clip());
    call.fields.set("PUD:DET4", PUDELADDR.DET4.clip());
    return true;
  };
  f->remove = [](RequestContext& ctx, FormCall& call, std::string_view key) {
    if (!db::Connection::forThread().execute("DELETE FROM pudeladdr WHERE REC_ID = ? AND CLIENT_CODE = ?",
                                             {std::stoull(std::string(key)), currentAccount(ctx)}))
      call.fail("PUD:CODE", "The address could not be deleted.");
  };
  f->saved = saveAddress;
  return f;
}

std::shared_ptr<const web::ListDecl> serviceLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectSERVICE";
  l->heading = "Select Service Code";
  l->table = "service";
  l->keyField = "SER:SERVICE";
  l->keyColumn = "SERVICE";
  l->uniqueColumns = {"SERVICE"};
  // The services are always listed in their display order.
  l->columns = {column("Service", "SER:SERVICE", "SERVICE", 0, "", ""),
                column("Description", "SER:DESCR", "DESCR", 0, "", "")};
  l->defaultOrder = "DISPLAY_POSITION, SERVICE";
  l->loginRequired = false;
  l->filter = [](RequestContext&) -> std::optional<web::ListFilter> {
    return web::ListFilter{"DISPLAY_ON_WEB = 'Y'", {}};
  };
  return l;
}

std::shared_ptr<const web::ListDecl> suburbLookup() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "SelectLOCFILE";
  l->heading = "Select Pickup Suburb/Town";
  l->table = "locfile";
  l->keyField = "LOC:ID";
  l->keyColumn = "ID";
  l->uniqueColumns = {"ID"};
  l->columns = {column("Suburb/Town", "LOC:LOC", "LOC", 1, "UPPER(LOC)", "Click here to sort by LOC")};
  l->defaultOrder = "UPPER(LOC)";
  l->loginRequired = true;
  // A half-typed name in the calling field lists the names that complete it; a name
  // that exists, or none, lists them all.
  l->filter = [](RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string field = ctx.value("LookupField");
    const std::string typed =
        field.empty() ? std::string() : std::string(web::clipRight(ctx.sessionValue(field)));
    if (typed.empty()) return web::ListFilter{};
    db::Statement st;
    if (st.run("SELECT ID FROM locfile WHERE LOC = ?", {typed}) && st.fetch()) return web::ListFilter{};
    return web::ListFilter{"LOC LIKE ? ESCAPE '\\\\'", {likePattern(typed, "", "%")}};
  };
  return l;
}

}  // namespace vok::portal
