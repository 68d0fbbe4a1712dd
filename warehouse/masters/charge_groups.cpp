// BrowsePRODUCT_CG, UpdatePRODUCT_CG, SelectPRODUCT_CG, BrowsePRODUCT_SERV and
// UpdatePRODUCT_SERV: the charge groups that price storage and handling, and their
// banded rates per charge type.
#include "dictionary/reads/product_cg.h"
#include "dictionary/reads/product_serv.h"
#include "dictionary/tables/product.h"
#include "dictionary/tables/product_cg.h"
#include "dictionary/tables/product_serv.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/select_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/rights.h"
#include "warehouse/masters/master_windows.h"
#include "warehouse/masters/references.h"
#include "warehouse/windows/guarded_form.h"
#include "warehouse/windows/window_parts.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The texts themselves are stored in CHARGE_TYPE, so rewording one leaves existing rates with the
// old wording. The order matters too: the first entry is the type a new rate starts with, and the
// drop list of UpdatePRODUCT_SERV offers them in this order.
const std::vector<std::string> kChargeTypes = {"Pallet Storage", "Unit Storage", "Pallet In",
                                               "Pallet Out",     "Unit In",      "Unit Out"};

// Ties the rate to an existing charge group. The look-up on the group field searches PRODUCT_CG by
// name, and a name not found leads to SelectPRODUCT_CG with the typed text as its starting
// characters.
class RateForm : public vok::wh::GuardedForm {
 public:
  RateForm(Window& w, Control& group)
      : GuardedForm("UpdatePRODUCT_SERV", w, RELATE_PRODUCT_SERV, FormStyle::A,
                    "|PRODUCT_SERV|PRODUCT_SERV|") {
    addCapitals(group);
    // The group must name a charge group; checked as it is left and again on OK.
    addLookUp(group,
              {.access = ACCESS_PRODUCT_CG,
               .key = PRODUCT_CG.CHARGE_GROUP_KEY,
               .selection = [](const std::string& typed) { SelectPRODUCT_CG(typed); },
               .required = true},
              LookUpWhen::AlsoOnOk);
  }

 protected:
  void primeFields() override {
    // Takes the group from whatever record the PRODUCT buffer holds at that moment. Opened for a
    // product with group CHILLED, a new rate starts as CHILLED; the operator can still type
    // another group, which the look-up then checks.
    PRODUCT_SERV.CHARGE_GROUP = PRODUCT.CHARGE_GROUP.view();
    PRODUCT_SERV.CHARGE_TYPE = kChargeTypes.front();
  }
};

void rateColumns(SqlList& rows) {
  rows.addColumn("Charge Group",
                 rows.addSelectField(&dict::PRODUCT_SERV_Record::CHARGE_GROUP,
                                     dict::PRODUCT_SERV_Record::CHARGE_GROUP_KEY),
                 "@s20", 80);
  // The rate and break columns read from left to right as bands. With breaks of 10, 50 and 100,
  // Rate 1 runs up to 10, Rate 2 up to 50, Rate 3 up to 100, and Rate 4 takes what lies beyond,
  // which is why it has no break of its own.
  rows.addColumn("Charge Type", rows.addSelectField(&dict::PRODUCT_SERV_Record::CHARGE_TYPE), "@s20", 80);
  rows.addColumn("Rate 1", rows.addSelectField(&dict::PRODUCT_SERV_Record::RATE_1), "@n-7.2", 36, 'R');
  rows.addColumn("up to", rows.addSelectField(&dict::PRODUCT_SERV_Record::BREAK_1), "@n13", 40, 'R');
  rows.addColumn("Rate 2", rows.addSelectField(&dict::PRODUCT_SERV_Record::RATE_2), "@n-7.2", 36, 'R');
  rows.addColumn("up to", rows.addSelectField(&dict::PRODUCT_SERV_Record::BREAK_2), "@n13", 40, 'R');
  rows.addColumn("Rate 3", rows.addSelectField(&dict::PRODUCT_SERV_Record::RATE_3), "@n-7.2", 36, 'R');
  rows.addColumn("up to", rows.addSelectField(&dict::PRODUCT_SERV_Record::BREAK_3), "@n13", 40, 'R');
  rows.addColumn("Rate 4 thereafter", rows.addSelectField(&dict::PRODUCT_SERV_Record::RATE_4), "@n-7.2", 40,
                 'R');
  rows.addColumn("ID",
                 rows.addSelectField(&dict::PRODUCT_SERV_Record::ID, dict::PRODUCT_SERV_Record::PRIMARY_KEY),
                 "@n10", 40, 'R');
}

}  // namespace

// Edits the name of a charge group, its only field on the form. Rates refer to a group by this
// name and not by a number, so renaming or deleting a group in use would leave them pointing at
// nothing; the two guards stand in the way of that.
void UpdatePRODUCT_CG() {
  Window w("Product Charge Group", {0, 0, 220, 80});
  FormFields f(w, ACCESS_PRODUCT_CG, PRODUCT_CG);
  using R = dict::PRODUCT_CG_Record;
  Control& group = f.entry(&R::CHARGE_GROUP, "@s20", "Charge Group");
  vok::wh::GuardedForm form("UpdatePRODUCT_CG", w, RELATE_PRODUCT_CG, FormStyle::A,
                            "|PRODUCT_CG|PRODUCT_CG|");
  form.addCapitals(group);
  // The guard reads the PRODUCT_CG buffer when it runs, not when it is set, so it tests the group
  // being deleted. A guard answers with text, and an empty text means there is no objection.
  form.deleteGuard = [] { return vok::wh::chargeGroupInUse(PRODUCT_CG.CHARGE_GROUP.clip()); };
  form.changeGuard = [](const void* opened) -> std::string {
    // The pointer carries the record as it was when the form opened. The cast is valid only while
    // this form edits PRODUCT_CG, so a guard copied to another form needs that form's record type.
    const auto& was = *static_cast<const dict::PRODUCT_CG_Record*>(opened);
    // A change of case alone is no rename: "Chilled" to "CHILLED" passes without a usage check.
    // For "CHILLED" to "FROZEN" the names differ, and the check below asks about CHILLED, the old
    // name, since that is the one other records still hold.
    if (upper(was.CHARGE_GROUP.clip()) == upper(PRODUCT_CG.CHARGE_GROUP.clip())) return {};
    return vok::wh::chargeGroupInUse(was.CHARGE_GROUP.clip());
  };
  f.okCancel(form, {.tips = true});
  form.setFirstField(&group);
  form.run();
}

void BrowsePRODUCT_CG() {
  Window w("Product Charge Groups", {0, 0, 200, 200});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_PRODUCT_CG, "PROCC");
  rows.addColumn(
      "Charge Group",
      rows.addSelectField(&dict::PRODUCT_CG_Record::CHARGE_GROUP, dict::PRODUCT_CG_Record::CHARGE_GROUP_KEY),
      "@s20", 100);
  ListWindow browse("BrowsePRODUCT_CG", w, RELATE_PRODUCT_CG, rows, list);
  browse.setButtons(buttons);
  browse.setForm(&UpdatePRODUCT_CG);
  browse.setDependencies("|PRODUCT_CG|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

void SelectPRODUCT_CG(const std::string& start) {
  Window w("Select Product Charge Group", {0, 0, 200, 200});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& select = w.button("Select", "&Select");
  Control& close = w.button("Close", "Close");
  close.hidden = true;  // closing the window otherwise answers cancelled
  SqlList rows(w, list, ACCESS_PRODUCT_CG, "PROCC");
  rows.addColumn(
      "",
      rows.addSelectField(&dict::PRODUCT_CG_Record::CHARGE_GROUP, dict::PRODUCT_CG_Record::CHARGE_GROUP_KEY),
      "@s20", 100);
  // *ALL, in either case, leaves the list unfiltered; without this test it would be taken as a
  // prefix and match only names that begin with those characters. With "CH" the list offers
  // CHEMICAL and CHILLED.
  if (upper(clip(start)) != "*ALL")
    rows.setWhere(table::startsWith(&dict::PRODUCT_CG_Record::CHARGE_GROUP, clip(start)));
  rows.setLocator(locator, &clear);
  SelectWindow window("SelectPRODUCT_CG", w, RELATE_PRODUCT_CG, rows, list, select, close);
  window.run();
}

void UpdatePRODUCT_SERV() {
  Window w("Charge Group Rate", {0, 0, 300, 200});
  FormFields f(w, ACCESS_PRODUCT_SERV, PRODUCT_SERV);
  using R = dict::PRODUCT_SERV_Record;
  f.entry(&R::ID, "@n10b", "ID").readOnly = true;
  Control& group = f.entry(&R::CHARGE_GROUP, "@s20", "Charge Group");
  group.tip =
      "Enter *ALL to view all charge groups else enter\nthe starting characters to select those that start\n"
      "with these characters";
  w.string("GroupHint", "*ALL or Starting Characters");
  // Offers the same list that primeFields takes its default from, so the primed type is always one
  // of the choices.
  f.dropList(&R::CHARGE_TYPE, kChargeTypes, "Charge Type");
  f.entry(&R::RATE_1, "@n-7.2", "Rate 1");
  f.entry(&R::BREAK_1, "@n13", "up to");
  f.entry(&R::RATE_2, "@n-7.2", "Rate 2");
  f.entry(&R::BREAK_2, "@n13", "up to");
  f.entry(&R::RATE_3, "@n-7.2", "Rate 3");
  f.entry(&R::BREAK_3, "@n13", "up to");
  f.entry(&R::RATE_4, "@n-7.2", "Rate 4");
  w.string("Thereafter", "thereafter");
  RateForm form(w, group);
  f.okCancel(form, {.tips = true});
  form.setFirstField(&group);
  form.run();
}

void BrowsePRODUCT_SERV() {
  Window w("Charge Group Rates", {0, 0, 480, 220});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = declareListButtons(w, vok::wh::kListButtonTexts);
  SqlList rows(w, list, ACCESS_PRODUCT_SERV, "PRSRV");
  // The same columns reach the product window through chargeGroupRateColumns at the end, so a
  // change to rateColumns shows in both places.
  rateColumns(rows);
  rows.setWhere(table::ne(&dict::PRODUCT_SERV_Record::CHARGE_GROUP, ""));
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowsePRODUCT_SERV", w, RELATE_PRODUCT_SERV, rows, list);
  browse.setButtons(buttons);
  // A rate added from this list is primed with the group in the PRODUCT buffer, not with the group
  // of the highlighted row.
  browse.setForm(&UpdatePRODUCT_SERV);
  browse.setDependencies("|PRODUCT_SERV|");
  browse.protect(rightNameList({"Access"}));
  browse.run();
}

namespace vok::wh {
// The rate list of the product window shows these columns too.
void chargeGroupRateColumns(ui::SqlList& rows) { rateColumns(rows); }
}  // namespace vok::wh
