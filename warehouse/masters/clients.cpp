// BrowseCUSTFILEwarehouse, ChangeCUSTFILEwarehouse, UpdateCUST_CLIENT,
// UpdateCUST_CLIENT_CLIENT, the three client selection windows and BrowseCUST_CLIENT:
// the warehouse clients, their own clients and those clients' delivery points.
#include "dictionary/library/glo.h"
#include "dictionary/reads/cust_client.h"
#include "dictionary/reads/cust_client_client.h"
#include "dictionary/reads/custfile.h"
#include "dictionary/tables/carrier.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/client_chain.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/masters/references.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/linked_lists.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The choices for STATE in the forms of both clients' clients and delivery points, through
// partyAddress.
const std::vector<std::string> kStates = {"NSW", "VIC", "QLD", "SA", "WA", "TAS", "NT", "ACT"};

// The common form of a client's client and a delivery point. The two differ in table and in how a
// new record is filled, so each caller passes its relation and a priming function, and sets its
// own delete and change guards after construction.
class PartyForm : public vok::wh::GuardedForm {
 public:
  // The code and the preferred carrier keep capitals; the carrier is checked as it is
  // left and again on OK.
  PartyForm(std::string procedure, Window& w, table::RelationAccess& relation, std::string refresh,
            Control& code, Control& carrier, std::function<void()> prime)
      : GuardedForm(std::move(procedure), w, relation, FormStyle::A, std::move(refresh)),
        prime_(std::move(prime)) {
    addLookUp(carrier, vok::wh::carrierLookUp(), LookUpWhen::AlsoOnOk);
    addCapitals(code);
    addCapitals(carrier);
  }

 protected:
  // Runs the caller's function. It is called without a test, so a caller must pass a real
  // function: calling an empty std::function throws.
  void primeFields() override { prime_(); }

 private:
  std::function<void()> prime_;
};

// The name, address and contact of a client's client or a delivery point.
template <typename R>
void partyAddress(FormFields<R>& f) {
  // R can be any record type that has these members under the same names. A field renamed or
  // dropped in just one of the two tables therefore fails to compile here, and a field added here
  // appears on both forms.
  f.entry(&R::NAME, "@s35", "Name");
  f.entry(&R::ADDR1, "@s30", "Address Line 1");
  f.entry(&R::ADDR2, "@s30", "Address Line 2");
  f.entry(&R::ADDR3, "@s25", "Suburb/Town");
  f.entry(&R::PCODE, "@s4", "Post code");
  f.dropList(&R::STATE, kStates, "State");
  f.entry(&R::PHONE, "@s20", "Phone");
  f.entry(&R::CONTACT, "@s20", "Contact Name");
}

// Their preferred carrier (returned), when and by whom they were created, and their
// delivery instructions.
template <typename R>
Control& partyDelivery(FormFields<R>& f) {
  // The control is returned because PartyForm needs it to attach the carrier look-up and capitals.
  Control& carrier = f.entry(&R::CARRIER_CODE, "@s10", "Preferred Carrier");
  f.entry(&R::CREATED_DATE, "@d6b", "Date created").readOnly = true;
  f.entry(&R::CREATED_BY, "@s12", "Created By").readOnly = true;
  f.entry(&R::DELIVERY_INSTR, "@s255", "Delivery Instructions");
  return carrier;
}

// The columns of SelectCUSTFILEwh. BrowseCUSTFILEwarehouse builds its own set, which also shows
// the warehouse flag, so a change here does not reach it.
void clientColumns(SqlList& rows) {
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::CUSTFILE_Record::CLIENT_CODE, dict::CUSTFILE_Record::CODE_KEY),
                 "@s10", 50);
  rows.addColumn("Name", rows.addSelectField(&dict::CUSTFILE_Record::NAME, dict::CUSTFILE_Record::NAME_KEY),
                 "@s35", 140);
  rows.addColumn("ID", rows.addSelectField(&dict::CUSTFILE_Record::ID), "@n10", 40, 'R');
}

void deliveryPointColumns(SqlList& rows) {
  // Selected first and without a column, so that the ID is field number 0; the last column below
  // refers to it by that number.
  rows.addSelectField(&dict::CUST_CLIENT_CLIENT_Record::ID, dict::CUST_CLIENT_CLIENT_Record::PRIMARY_KEY);
  rows.addColumn("Code",
                 rows.addSelectField(&dict::CUST_CLIENT_CLIENT_Record::CUST_CLIENT_CLIENT_CODE,
                                     dict::CUST_CLIENT_CLIENT_Record::CLIENT_CODE_KEY),
                 "@s10", 50);
  rows.addColumn("Name", rows.addSelectField(&dict::CUST_CLIENT_CLIENT_Record::NAME), "@s35", 140);
  rows.addColumn("CUST CLIENT ID", rows.addSelectField(&dict::CUST_CLIENT_CLIENT_Record::CUST_CLIENT_CODE),
                 "@s20", 60);
  rows.addSelectField(&dict::CUST_CLIENT_CLIENT_Record::CUSTFILE_CODE);
  // Field 0 is the ID selected at the top, shown here as the last column without being selected
  // twice. Selecting another field ahead of it would make this column show that field instead.
  rows.addColumn("ID", 0, "@n10", 40, 'R');
}

}  // namespace

void ChangeCUSTFILEwarehouse() {
  Window w("Form CUSTFILE", {0, 0, 260, 110});
  FormFields f(w, ACCESS_CUSTFILE, CUSTFILE);
  using R = dict::CUSTFILE_Record;
  // Clients are only flagged here, not created or removed, so these two requests are turned away
  // before the form is built. Clearing the request keeps it from reaching the next procedure that
  // reads it, and the Cancelled response tells the caller that nothing was saved.
  if (GLOBALREQUEST == request::Insert || GLOBALREQUEST == request::Delete) {
    message(GLOBALREQUEST == request::Insert ? "This form cannot be used to insert a record"
                                             : "This form cannot be used to delete a record",
            "Invalid Request", Icon::Exclamation);
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = response::Cancelled;
    return;
  }
  f.entry(&R::CLIENT_CODE, "@s10", "Client Code").readOnly = true;
  f.entry(&R::ID, "@n10b", "Unique ID").readOnly = true;
  f.entry(&R::NAME, "@s35", "Name").readOnly = true;
  // The one field that can be edited. "Y" marks a warehouse client, the value the browse and
  // SelectCUSTFILEwh filter on, so a change here decides whether the client can be chosen in that
  // selection.
  Control& flag = f.check(&R::WAREHOUSE_CLIENT, "Warehouse client");
  RecordForm form("ChangeCUSTFILEwarehouse", w, RELATE_CUSTFILE, FormStyle::A, "|CUSTFILE|");
  f.okCancel(form, {.tips = true});
  form.setFirstField(&flag);
  form.protect(rightNameList({"Access"}));
  form.run();
}

// The client code is used only to prime a new record; an existing record keeps the CUSTFILE_CODE
// it has. Since that field is read-only on the form, a new record gets its owner from this
// argument alone.
void UpdateCUST_CLIENT(const std::string& client) {
  Window w("Form CUST_CLIENT", {0, 0, 320, 260});
  FormFields f(w, ACCESS_CUST_CLIENT, CUST_CLIENT);
  using R = dict::CUST_CLIENT_Record;
  f.entry(&R::ID, "@n10b", "Record ID").readOnly = true;
  f.entry(&R::CUSTFILE_CODE, "@s10", "Custfile Link ID").readOnly = true;
  Control& code = f.entry(&R::CUST_CLIENT_CODE, "@s10", "Client Code");
  partyAddress(f);
  Control& carrier = partyDelivery(f);
  // The capture copies the code, so the priming function does not depend on the caller's string
  // staying alive.
  PartyForm form("UpdateCUST_CLIENT", w, RELATE_CUST_CLIENT, "|CUST_CLIENT|", code, carrier, [client] {
    CUST_CLIENT.CUSTFILE_CODE = clip(client);
    CUST_CLIENT.CREATED_DATE = Date::today();
    CUST_CLIENT.CREATED_BY = GLO.LOGIN_ID.view();
  });
  // Products, orders, stock, rates and delivery points name a client's client by its
  // codes: while they do, it keeps its code and is not deleted.
  form.deleteGuard = [] {
    return vok::wh::clientsClientInUse(CUST_CLIENT.CUSTFILE_CODE.clip(), CUST_CLIENT.CUST_CLIENT_CODE.clip());
  };
  form.changeGuard = [](const void* opened) -> std::string {
    const auto& was = *static_cast<const dict::CUST_CLIENT_Record*>(opened);
    // Correcting "abc1" to "ABC1" is not a rename and passes at once. Changing ABC1 to ABC2 goes
    // on to the usage check, which is given the codes from the opened record: other records still
    // refer to ABC1, and asking about ABC2 would miss them.
    if (upper(was.CUST_CLIENT_CODE.clip()) == upper(CUST_CLIENT.CUST_CLIENT_CODE.clip())) return {};
    return vok::wh::clientsClientInUse(was.CUSTFILE_CODE.clip(), was.CUST_CLIENT_CODE.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&code);
  form.run();
}

// The caller must have the client's client in the CUST_CLIENT buffer as well as passing its code,
// because the preferred carrier of a new point is read from there.
void UpdateCUST_CLIENT_CLIENT(const std::string& client, const std::string& clientsClient) {
  Window w("Form CUST_CLIENT_CLIENT", {0, 0, 320, 280});
  FormFields f(w, ACCESS_CUST_CLIENT_CLIENT, CUST_CLIENT_CLIENT);
  using R = dict::CUST_CLIENT_CLIENT_Record;
  f.entry(&R::ID, "@n10b", "Record ID").readOnly = true;
  f.entry(&R::CUST_CLIENT_CODE, "@s20", "Client Link").readOnly = true;
  Control& code = f.entry(&R::CUST_CLIENT_CLIENT_CODE, "@s10", "Delivery Point Code");
  partyAddress(f);
  f.entry(&R::EMAIL_ADDR, "@s60", "Email Address");
  Control& carrier = partyDelivery(f);
  // Taken once as the form is set up and copied into the priming function. If the client's client
  // prefers carrier FAST, a new point starts with FAST, and the operator can replace it.
  const std::string preferred = CUST_CLIENT.CARRIER_CODE.clip();
  PartyForm form("UpdateCUST_CLIENT_CLIENT", w, RELATE_CUST_CLIENT_CLIENT, "|CUST_CLIENT_CLIENT|", code,
                 carrier, [client, clientsClient, preferred] {
                   CUST_CLIENT_CLIENT.CUSTFILE_CODE = clip(client);
                   CUST_CLIENT_CLIENT.CUST_CLIENT_CODE = clip(clientsClient);
                   CUST_CLIENT_CLIENT.CARRIER_CODE = preferred;
                   CUST_CLIENT_CLIENT.CREATED_DATE = Date::today();
                   CUST_CLIENT_CLIENT.CREATED_BY = GLO.LOGIN_ID.view();
                 });
  form.deleteGuard = [] {
    // A delivery point is named by its three codes together. The point code alone would not do, as
    // two clients' clients may each have a point MAIN.
    const auto& p = CUST_CLIENT_CLIENT;
    return vok::wh::deliveryPointInUse(p.CUSTFILE_CODE.clip(), p.CUST_CLIENT_CODE.clip(),
                                       p.CUST_CLIENT_CLIENT_CODE.clip());
  };
  form.changeGuard = [](const void* opened) -> std::string {
    const auto& was = *static_cast<const dict::CUST_CLIENT_CLIENT_Record*>(opened);
    // Only the point's own code is compared, because the client's client code is read-only on this
    // form and the client code is not shown. As in UpdateCUST_CLIENT, a change of case passes and
    // a real rename is checked under the old codes.
    if (upper(was.CUST_CLIENT_CLIENT_CODE.clip()) == upper(CUST_CLIENT_CLIENT.CUST_CLIENT_CLIENT_CODE.clip()))
      return {};
    return vok::wh::deliveryPointInUse(was.CUSTFILE_CODE.clip(), was.CUST_CLIENT_CODE.clip(),
                                       was.CUST_CLIENT_CLIENT_CODE.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&code);
  form.run();
}

// Shows three linked lists: clients, the chosen client's own clients, and the delivery points of
// the chosen one of those. Each lower list takes its filter from the record buffer of the list
// above, so a new choice higher up must be followed by a reload below.
void BrowseCUSTFILEwarehouse() {
  Window w("Client File", {0, 0, 420, 360});
  // Must agree with the first filter set on clientRows and be spelled as in the drop list, since
  // takeAccepted compares this text to choose the filter. The entry is bound to this local string,
  // which therefore has to live until run() returns.
  std::string status = "Warehouse Clients";
  Control& statusList = ui::CriteriaFields(w).entry(
      ui::Criterion::dropList("SEL_STATUS:Prompt", "Select", "SEL_STATUS", Binding::local(status, 22),
                              {"Warehouse Clients", "Non Warehouse Clients"}));
  Control& clients = w.list("LIST");
  auto [locator, clear] = declareLocator(w);
  Control& changeStatus = w.button("CHANGE", "Change Client Status");
  Control& ccList = w.list("LIST:2");
  Control& ccAdd = w.button("INSERT", "Add");
  Control& ccEdit = w.button("CHANGE:2", "Edit");
  Control& ccDelete = w.button("DELETE", "Delete");
  Control& dpList = w.list("LIST:3");
  Control& dpAdd = w.button("INSERT:2", "Add");
  Control& dpEdit = w.button("CHANGE:3", "Edit");
  Control& dpDelete = w.button("DELETE:2", "Delete");
  Control& close = w.button("Close", "Close");
  SqlList clientRows(w, clients, ACCESS_CUSTFILE, "CST");
  clientRows.addColumn(
      "Client Code",
      clientRows.addSelectField(&dict::CUSTFILE_Record::CLIENT_CODE, dict::CUSTFILE_Record::CODE_KEY), "@s10",
      50);
  clientRows.addColumn("WH", clientRows.addSelectField(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT), "@s1", 20,
                       'C');
  clientRows.addColumn(
      "Name", clientRows.addSelectField(&dict::CUSTFILE_Record::NAME, dict::CUSTFILE_Record::NAME_KEY),
      "@s35", 140);
  clientRows.addColumn("ID", clientRows.addSelectField(&dict::CUSTFILE_Record::ID), "@n10", 40, 'R');
  // The starting filter, matching the initial "Warehouse Clients" choice; later choices replace it
  // in takeAccepted.
  clientRows.setWhere(table::eq(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT, "Y"));
  clientRows.setLocator(locator, &clear);
  SqlList ccRows(w, ccList, ACCESS_CUST_CLIENT, "CC");
  ccRows.addSelectField(&dict::CUST_CLIENT_Record::ID, dict::CUST_CLIENT_Record::PRIMARY_KEY);
  ccRows.addColumn(
      "Code",
      ccRows.addSelectField(&dict::CUST_CLIENT_Record::CUST_CLIENT_CODE, dict::CUST_CLIENT_Record::CUST_KEY),
      "@s10", 50);
  ccRows.addColumn("Name", ccRows.addSelectField(&dict::CUST_CLIENT_Record::NAME), "@s35", 140);
  ccRows.addColumn("CUSTFILE ID", ccRows.addSelectField(&dict::CUST_CLIENT_Record::CUSTFILE_CODE), "@s10",
                   50);
  // Not shown, but needed: UpdateCUST_CLIENT_CLIENT reads the carrier from the CUST_CLIENT buffer
  // to prime a new delivery point.
  ccRows.addSelectField(&dict::CUST_CLIENT_Record::CARRIER_CODE);
  SqlList dpRows(w, dpList, ACCESS_CUST_CLIENT_CLIENT, "CCC");
  deliveryPointColumns(dpRows);

  // Adds the status drop list and the change button to the linked lists' own handling. It holds
  // references to locals of this function, which is sound because the object is declared after
  // them and run() ends before they go.
  struct Browse : vok::wh::LinkedListWindow {
    Browse(Window& w, SqlList& rows, Control& list, Control& statusList, std::string& status,
           Control& changeStatus)
        : LinkedListWindow("BrowseCUSTFILEwarehouse", w, RELATE_CUSTFILE, rows, list),
          statusList_(statusList),
          status_(status),
          changeStatus_(changeStatus),
          clientRows_(rows) {}
    int takeAccepted(Control& c) override {
      if (c.id == statusList_.id) {
        // The second choice takes every value other than "Y", not just "N". The status string
        // already holds the new choice here, as the drop list is bound to it.
        clientRows_.setWhere(status_ == "Warehouse Clients"
                                 ? table::eq(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT, "Y")
                                 : table::ne(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT, "Y"));
        clientRows_.load();
        // After the client list has been refilled, the lower lists would still show the clients
        // and delivery points of the earlier choice; they are reloaded to follow the new one.
        reloadChildren();
        return Level::Notify;
      }
      if (c.id == changeStatus_.id) {
        // Opens ChangeCUSTFILEwarehouse, the form set below, on the selected client. Clearing the
        // flag while warehouse clients are listed means that client no longer meets the filter, so
        // the lower lists are reloaded here too.
        callUpdate(request::Change);
        reloadChildren();
        return Level::Notify;
      }
      // Other controls, such as the buttons of the lower lists, are left to the base class;
      // without this call they would do nothing.
      return LinkedListWindow::takeAccepted(c);
    }
    Control& statusList_;
    std::string& status_;
    Control& changeStatus_;
    SqlList& clientRows_;
  } browse(w, clientRows, clients, statusList, status, changeStatus);
  // Only Close is handed over. There is no insert or delete button for clients, and the status
  // button is handled in takeAccepted.
  browse.setButtons({.close = &close});
  browse.setForm(&ChangeCUSTFILEwarehouse);
  browse.addChild({.rows = &ccRows,
                   .list = &ccList,
                   .relation = &RELATE_CUST_CLIENT,
                   .buttons = {.insert = &ccAdd, .change = &ccEdit, .remove = &ccDelete},
                   .filter =
                       [&](bool selected) {
                         // With no client selected the list is emptied on purpose; otherwise it
                         // would keep the filter, and so the rows, of the client chosen before.
                         if (selected)
                           ccRows.setWhere(table::eq(&dict::CUST_CLIENT_Record::CUSTFILE_CODE,
                                                     CUSTFILE.CLIENT_CODE.clip()));
                         else
                           ccRows.setNoRows();
                       },
                   .form = [] { UpdateCUST_CLIENT(CUSTFILE.CLIENT_CODE.clip()); }});
  browse.addChild({.rows = &dpRows,
                   .list = &dpList,
                   .relation = &RELATE_CUST_CLIENT_CLIENT,
                   .buttons = {.insert = &dpAdd, .change = &dpEdit, .remove = &dpDelete},
                   .filter =
                       [&](bool selected) {
                         // Both codes come from the selected client's client. Its own code is not
                         // enough: clients A and B may each have a client SHOP, and the points of
                         // both would be listed together.
                         if (selected)
                           dpRows.setWhere(table::eq(&dict::CUST_CLIENT_CLIENT_Record::CUSTFILE_CODE,
                                                     CUST_CLIENT.CUSTFILE_CODE.clip()) &&
                                           table::eq(&dict::CUST_CLIENT_CLIENT_Record::CUST_CLIENT_CODE,
                                                     CUST_CLIENT.CUST_CLIENT_CODE.clip()));
                         else
                           dpRows.setNoRows();
                       },
                   .form =
                       [] {
                         // The codes are read when a button opens the form, not when the list is
                         // declared, so a new point goes under the rows selected at that moment.
                         UpdateCUST_CLIENT_CLIENT(CUSTFILE.CLIENT_CODE.clip(),
                                                  CUST_CLIENT.CUST_CLIENT_CODE.clip());
                       }});
  browse.setDependencies("|CUSTFILE|CUST_CLIENT|CUST_CLIENT_CLIENT|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

void SelectCUSTFILEwh(const std::string& prefix) {
  Window w("Select Client", {0, 0, 300, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_CUSTFILE, "CST");
  clientColumns(rows);
  // Both branches keep the warehouse flag, so *ALL means every warehouse client and not every
  // client on file. With "AB", client AB1 is offered only if its flag is "Y".
  if (upper(clip(prefix)) == "*ALL")
    rows.setWhere(table::eq(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT, "Y"));
  else
    rows.setWhere(table::startsWith(&dict::CUSTFILE_Record::CLIENT_CODE, clip(prefix)) &&
                  table::eq(&dict::CUSTFILE_Record::WAREHOUSE_CLIENT, "Y"));
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectCUSTFILEwh", w, RELATE_CUSTFILE, rows, list, *buttons.select, *buttons.close);
  window.run();
}

void SelectCUST_CLIENT(const std::string& client, const std::string& prefix) {
  Window w("Select Warehouse Client's client", {0, 0, 300, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_CUST_CLIENT, "CC");
  rows.addSelectField(&dict::CUST_CLIENT_Record::ID, dict::CUST_CLIENT_Record::PRIMARY_KEY);
  rows.addColumn(
      "Code",
      rows.addSelectField(&dict::CUST_CLIENT_Record::CUST_CLIENT_CODE, dict::CUST_CLIENT_Record::CUST_KEY),
      "@s10", 50);
  rows.addColumn("Name", rows.addSelectField(&dict::CUST_CLIENT_Record::NAME), "@s35", 140);
  rows.addColumn("CUSTFILE ID", rows.addSelectField(&dict::CUST_CLIENT_Record::CUSTFILE_CODE), "@s10", 50);
  // The client must match exactly while the typed code is only a prefix. For client ACME and "S",
  // ACME's SHOP and STORE are offered, but not the SHOP of another client. The exact match keeps
  // the choice within the parent that clientsClientLookUp searches under.
  rows.setWhere(table::eq(&dict::CUST_CLIENT_Record::CUSTFILE_CODE, clip(client)) &&
                table::startsWith(&dict::CUST_CLIENT_Record::CUST_CLIENT_CODE, clip(prefix)));
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectCUST_CLIENT", w, RELATE_CUST_CLIENT, rows, list, *buttons.select,
                      *buttons.close);
  window.run();
}

void SelectCUST_CLIENT_CLIENT(const std::string& client, const std::string& clientsClient,
                              const std::string& prefix) {
  Window w("Select Delivery Point/Sub-Client", {0, 0, 320, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_CUST_CLIENT_CLIENT, "CCC");
  deliveryPointColumns(rows);
  // Two exact parent codes and one prefix, the same order as in deliveryPointLookUp. If either
  // parent is still blank on the form, that blank is what gets compared, so the parents need to be
  // entered first.
  rows.setWhere(table::eq(&dict::CUST_CLIENT_CLIENT_Record::CUSTFILE_CODE, clip(client)) &&
                table::eq(&dict::CUST_CLIENT_CLIENT_Record::CUST_CLIENT_CODE, clip(clientsClient)) &&
                table::startsWith(&dict::CUST_CLIENT_CLIENT_Record::CUST_CLIENT_CLIENT_CODE, clip(prefix)));
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectCUST_CLIENT_CLIENT", w, RELATE_CUST_CLIENT_CLIENT, rows, list, *buttons.select,
                      *buttons.close);
  window.run();
}

// A list for viewing only: it has no update form and just a Close button. No filter is set, so it
// runs across clients, and the CUSTFILE ID column tells which client each row belongs to.
void BrowseCUST_CLIENT() {
  Window w("Our Client's Clients", {0, 0, 420, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_CUST_CLIENT, "CC");
  rows.addSelectField(&dict::CUST_CLIENT_Record::ID, dict::CUST_CLIENT_Record::PRIMARY_KEY);
  rows.addColumn(
      "Code",
      rows.addSelectField(&dict::CUST_CLIENT_Record::CUST_CLIENT_CODE, dict::CUST_CLIENT_Record::CUST_KEY),
      "@s10", 50);
  rows.addColumn("Name", rows.addSelectField(&dict::CUST_CLIENT_Record::NAME), "@s35", 140);
  rows.addColumn("Delivery Instructions", rows.addSelectField(&dict::CUST_CLIENT_Record::DELIVERY_INSTR),
                 "@s254", 140);
  rows.addColumn("CUSTFILE ID", rows.addSelectField(&dict::CUST_CLIENT_Record::CUSTFILE_CODE), "@s10", 50);
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseCUST_CLIENT", w, RELATE_CUST_CLIENT, rows, list);
  browse.setButtons({.close = &close});
  browse.run();
}
