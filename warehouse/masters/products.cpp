// BrowsePRODUCT, UpdatePRODUCT and SelectPRODUCT: the products warehouse clients store,
// with the rates of the highlighted product's charge group beneath the list.
#include "dictionary/reads/product.h"
#include "dictionary/reads/product_serv.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/cust_client_client.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/product_cg.h"
#include "dictionary/tables/product_serv.h"
#include "platform/db/connection.h"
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

namespace vok::wh {
// Declared by hand instead of through a header, so this line has to be kept in step with the
// function's definition; a difference in the parameters shows up only at link time.
void chargeGroupRateColumns(ui::SqlList& rows);
}

namespace {

// Adds two things to the guarded form: a starting value for the in-use flag, and a charge group
// filled in from the product code when the form is completed. The look-ups and guards are not set
// here but by UpdatePRODUCT, on the finished object.
class ProductForm : public vok::wh::GuardedForm {
 public:
  // Filled by position from a braced list in UpdatePRODUCT. All members have the same type, so two
  // controls in the wrong order would still compile. The references require that the controls
  // outlive the form.
  struct Fields {
    Control& client;
    Control& clientsClient;
    Control& deliveryPoint;
    Control& code;
    Control& group;
  };
  ProductForm(Window& w, Fields f)
      : GuardedForm("UpdatePRODUCT", w, RELATE_PRODUCT, FormStyle::A, "|PRODUCT|"), f_(f) {}

 protected:
  // This is the flag behind the box "Product is currently in use by client".
  void primeFields() override { PRODUCT.ENABLE_FLAG = "Y"; }

  // A product saved without a charge group is its own group, created when missing.
  int takeCompleted() override {
    // A delete skips this block, as removing a product must not create a charge group.
    if (request() == request::Insert || request() == request::Change) {
      // The test below reads the PRODUCT record and not the controls, so both fields are brought
      // up to date first. Otherwise a code or group just typed could be missed.
      window().update(f_.group);
      window().update(f_.code);
      // With product code AB10 and no group, the group becomes AB10 and a product_cg row AB10 is
      // inserted if there is none. A group that was typed in is left alone, and with no product
      // code either there is nothing to copy, so the base class gets the record as it is.
      if (PRODUCT.CHARGE_GROUP.empty() && !PRODUCT.PRODUCT_CODE.empty()) {
        PRODUCT.CHARGE_GROUP = PRODUCT.PRODUCT_CODE.view();
        auto& c = db::Connection::forThread();
        // A group another operator created meanwhile stays as it is.
        (void)c.execute("INSERT IGNORE INTO product_cg (CHARGE_GROUP) VALUES (?)",
                        {PRODUCT.CHARGE_GROUP.clip()});
        // The group was set in the record by code, so the form is redrawn to show it.
        window().display();
      }
    }
    // Runs last, so the base class completes the form with the charge group already filled in.
    return GuardedForm::takeCompleted();
  }

 private:
  Fields f_;
};

// The columns appear in the order of these calls. Product code, charge group, client and ID also
// name a key of the table; the other columns pass only their field.
void productColumns(SqlList& rows) {
  rows.addColumn("Product Code",
                 rows.addSelectField(&dict::PRODUCT_Record::PRODUCT_CODE, dict::PRODUCT_Record::CODE_KEY),
                 "@s20", 80);
  rows.addColumn(
      "Charge Group",
      rows.addSelectField(&dict::PRODUCT_Record::CHARGE_GROUP, dict::PRODUCT_Record::CHARGE_GROUP_KEY),
      "@s20", 80);
  rows.addColumn("WH Client",
                 rows.addSelectField(&dict::PRODUCT_Record::CUSTFILE_CODE, dict::PRODUCT_Record::CUST_KEY),
                 "@s10", 50);
  rows.addColumn("Client's client", rows.addSelectField(&dict::PRODUCT_Record::CUST_CLIENT_CODE), "@s10", 50);
  rows.addColumn("Del. Point", rows.addSelectField(&dict::PRODUCT_Record::CUST_CLIENT_CLIENT_CODE), "@s10",
                 50);
  rows.addColumn("Plt.Q", rows.addSelectField(&dict::PRODUCT_Record::PALLET_QTY), "@n4", 24, 'R');
  // The pictures for volume and weight keep the three and two decimals that the entries in
  // UpdatePRODUCT use, so the list shows a value to the same precision as the form.
  rows.addColumn("U.Vol", rows.addSelectField(&dict::PRODUCT_Record::UNIT_VOLUME), "@n6.3", 30, 'R');
  rows.addColumn("U.Wght", rows.addSelectField(&dict::PRODUCT_Record::UNIT_WEIGHT), "@n6.2", 30, 'R');
  rows.addColumn("Height", rows.addSelectField(&dict::PRODUCT_Record::STORAGE_HEIGHT), "@n4", 24, 'R');
  rows.addColumn("Width", rows.addSelectField(&dict::PRODUCT_Record::STORAGE_WIDTH), "@n4", 24, 'R');
  rows.addColumn("Depth", rows.addSelectField(&dict::PRODUCT_Record::STORAGE_DEPTH), "@n4", 24, 'R');
  rows.addColumn("Bch", rows.addSelectField(&dict::PRODUCT_Record::BATCH_FLAG), "@s1", 16);
  rows.addColumn("Exp", rows.addSelectField(&dict::PRODUCT_Record::EXPIRE_FLAG), "@s1", 16);
  rows.addColumn("Haz", rows.addSelectField(&dict::PRODUCT_Record::HAZARD_FLAG), "@s1", 16);
  rows.addColumn("Act", rows.addSelectField(&dict::PRODUCT_Record::ENABLE_FLAG), "@s1", 16);
  rows.addColumn("ID", rows.addSelectField(&dict::PRODUCT_Record::ID, dict::PRODUCT_Record::PRIMARY_KEY),
                 "@n10", 40, 'R');
}

}  // namespace

// Edits the row held in the shared PRODUCT record. The controls are declared before the form
// because ProductForm keeps references to them, and the look-ups and guards must be attached
// before run(), which works with whatever has been set by then.
void UpdatePRODUCT() {
  Window w("Client Product", {0, 0, 340, 300});
  FormFields f(w, ACCESS_PRODUCT, PRODUCT);
  using R = dict::PRODUCT_Record;
  f.entry(&R::ID, "@n10b", "Record ID").readOnly = true;
  Control& client = f.entry(&R::CUSTFILE_CODE, "@s10", "Warehouse Client");
  Control& clientsClient = f.entry(&R::CUST_CLIENT_CODE, "@s10", "Client's client");
  Control& point = f.entry(&R::CUST_CLIENT_CLIENT_CODE, "@s10", "Delivery Point");
  Control& code = f.entry(&R::PRODUCT_CODE, "@s20", "Product Code");
  Control& descr = f.entry(&R::DESCR, "@s60", "Description");
  f.entry(&R::PALLET_QTY, "@n4b", "Units per Pallet");
  f.entry(&R::UNIT_VOLUME, "@n6.3b", "Volume per Unit").tip = "( in Cubic Metres, to 3 decimal places )";
  f.entry(&R::UNIT_WEIGHT, "@n6.2b", "Unit Weight").tip = "( in Kilograms, to 2 decimal places )";
  f.entry(&R::STORAGE_HEIGHT, "@n4b", "Storage: Height").tip = "( in centimetres )";
  f.entry(&R::STORAGE_WIDTH, "@n4b", "Width");
  f.entry(&R::STORAGE_DEPTH, "@n4b", "Depth");
  f.check(&R::ENABLE_FLAG, "Product is currently in use by client");
  f.check(&R::EXPIRE_FLAG, "Select by Expiry Date");
  f.check(&R::BATCH_FLAG, "Select by Batch Number");
  Control& group = f.entry(&R::CHARGE_GROUP, "@s20", "Charge Group");
  group.tip =
      "If you leave it blank it will default to the \"Produc Code\" \nTo search for existing Group enter the "
      "starting letters or *ALL to display all groups";
  w.string("GroupHint", "*ALL or Starting Characters");
  ProductForm form(w, {client, clientsClient, point, code, group});
  // The description is put in capitals along with the five code fields, though it is not a code
  // and ProductForm does not hold it.
  for (Control* c : {&client, &clientsClient, &point, &code, &descr, &group}) form.addCapitals(*c);
  // The chain of codes and the charge group, checked as each is left and again on OK.
  const auto clientCode = [] { return PRODUCT.CUSTFILE_CODE.clip(); };
  const auto clientsClientCode = [] { return PRODUCT.CUST_CLIENT_CODE.clip(); };
  // The client comes first because the next two look-ups depend on it: a client's client is sought
  // under the client now in PRODUCT, and a delivery point under both. The lambdas read the record
  // at each call, so a changed client takes effect at once.
  form.addLookUp(client, vok::wh::warehouseClientLookUp(true), LookUpWhen::AlsoOnOk);
  form.addLookUp(clientsClient, vok::wh::clientsClientLookUp(clientCode), LookUpWhen::AlsoOnOk);
  form.addLookUp(point, vok::wh::deliveryPointLookUp(clientCode, clientsClientCode), LookUpWhen::AlsoOnOk);
  form.addLookUp(group,
                 {.access = ACCESS_PRODUCT_CG,
                  .key = PRODUCT_CG.CHARGE_GROUP_KEY,
                  .selection = [](const std::string& typed) { SelectPRODUCT_CG(typed); }},
                 LookUpWhen::AlsoOnOk);
  // Stock and order lines name a product by its code alone.
  form.deleteGuard = [] { return vok::wh::productInUse(PRODUCT.PRODUCT_CODE.clip()); };
  // Compares the record as it was opened with the one now on the form. Changing ab1 to AB1 passes
  // without a query, because case is ignored. Changing AB1 to AB2 asks whether AB1 is in use,
  // since that old code is what stock and order lines carry. An empty answer lets the change
  // through.
  form.changeGuard = [](const void* opened) -> std::string {
    // The guard receives an untyped pointer, so the cast is right only while this form is opened
    // on the product table.
    const auto& was = *static_cast<const dict::PRODUCT_Record*>(opened);
    if (upper(was.PRODUCT_CODE.clip()) == upper(PRODUCT.PRODUCT_CODE.clip())) return {};
    return vok::wh::productInUse(was.PRODUCT_CODE.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&client);
  form.run();
}

// Two linked lists in one window: products above, and below them the rates whose charge group
// equals that of the highlighted product. The rates hang on the group and not on the product, so
// products that share a group show the same rates, and editing one here changes it for all of
// them.
void BrowsePRODUCT() {
  Window w("Client Products", {0, 0, 520, 320});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  w.group("RatesGroup", "Charges related to highlighted Product");
  Control& rateList = w.list("RateList");
  Control& rateAdd = w.button("RateInsert", "Add");
  Control& rateEdit = w.button("RateChange", "Edit");
  Control& rateDelete = w.button("RateDelete", "Delete");
  SqlList rows(w, list, ACCESS_PRODUCT, "PRO");
  productColumns(rows);
  rows.setLocator(locator, &clear);
  SqlList rates(w, rateList, ACCESS_PRODUCT_SERV, "PRSRV");
  vok::wh::chargeGroupRateColumns(rates);
  vok::wh::LinkedListWindow browse("BrowsePRODUCT", w, RELATE_PRODUCT, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdatePRODUCT);
  // The child keeps the addresses of local objects, which is sound because run() returns before
  // they go out of scope.
  browse.addChild({.rows = &rates,
                   .list = &rateList,
                   .relation = &RELATE_PRODUCT_SERV,
                   .buttons = {.insert = &rateAdd, .change = &rateEdit, .remove = &rateDelete},
                   .filter =
                       [&](bool selected) {
                         // With no product highlighted, PRODUCT names no current row to filter by,
                         // so the list is emptied instead of showing rates that belong to nothing.
                         if (selected)
                           rates.setWhere(table::eq(&dict::PRODUCT_SERV_Record::CHARGE_GROUP,
                                                    PRODUCT.CHARGE_GROUP.clip()));
                         else
                           rates.setNoRows();
                       },
                   .form = &UpdatePRODUCT_SERV});
  // Both tables are named because the window shows rows of both.
  browse.setDependencies("|PRODUCT|PRODUCT_SERV|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

void SelectPRODUCT(const std::string& mode, const std::string& client, const std::string& clientsClient,
                   const std::string& deliveryPoint) {
  Window w("Select Product", {0, 0, 360, 220});
  Control& list = w.list("List");
  auto buttons = declareSelectButtons(w, "&Select", "Close");
  SqlList rows(w, list, ACCESS_PRODUCT, "PRO");
  rows.addColumn("Product Code",
                 rows.addSelectField(&dict::PRODUCT_Record::PRODUCT_CODE, dict::PRODUCT_Record::CODE_KEY),
                 "@s20", 80);
  rows.addColumn("Plt Qty", rows.addSelectField(&dict::PRODUCT_Record::PALLET_QTY), "@n4", 30, 'R');
  rows.addColumn("ID", rows.addSelectField(&dict::PRODUCT_Record::ID, dict::PRODUCT_Record::PRIMARY_KEY),
                 "@n10", 40, 'R');
  rows.addColumn("CUSTFILE ID", rows.addSelectField(&dict::PRODUCT_Record::CUSTFILE_CODE), "@s10", 50);
  rows.addColumn("CUST CLIENT ID", rows.addSelectField(&dict::PRODUCT_Record::CUST_CLIENT_CODE), "@s10", 50);
  rows.addColumn("CUST CLIENT CLIENT ID", rows.addSelectField(&dict::PRODUCT_Record::CUST_CLIENT_CLIENT_CODE),
                 "@s10", 50);
  // Stock In ignores the client's client and the delivery point. Stock Out tests both as well: if
  // the caller passes CC1, a product that names CC1 can be listed, while one that names CC2 is
  // left out, and the delivery point must pass its own test too.
  if (mode == "Stock In")
    rows.setWhere(table::eq(&dict::PRODUCT_Record::CUSTFILE_CODE, clip(client)));
  else if (mode == "Stock Out")
    // A product of any client's client (none named) or of this one; so for the delivery point.
    rows.setWhere(table::eq(&dict::PRODUCT_Record::CUSTFILE_CODE, clip(client)) &&
                  table::in(&dict::PRODUCT_Record::CUST_CLIENT_CODE,
                            std::vector<std::string>{"", clip(clientsClient)}) &&
                  table::in(&dict::PRODUCT_Record::CUST_CLIENT_CLIENT_CODE,
                            std::vector<std::string>{"", clip(deliveryPoint)}));
  SelectWindow window("SelectPRODUCT", w, RELATE_PRODUCT, rows, list, *buttons.select, *buttons.close);
  window.run();
}
