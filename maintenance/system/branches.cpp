// The branch list and the branch form.
#include "dictionary/tables/branches.h"

#include "dictionary/tables/control.h"
#include "maintenance/system/layout_helpers.h"
#include "maintenance/system/system_windows.h"
#include "platform/table/field_value.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"

using namespace vok;
using namespace vok::ui;
using vok::maint::fieldEntry;
using vok::maint::holding;

namespace {

// The company data a new branch takes over from the control record, field by field
// under the same names.
// clang-format off
constexpr const char* kCompanyFields[] = {
    "COY_NAME", "COY_ADDR1", "COY_ADDR2", "COY_ADDR3", "PO_ADDR1", "PO_ADDR2", "ABN",
    "REMIT_DET1", "REMIT_DET2", "REMIT_DET3", "INV_MSG1", "INV_MSG2", "INV_MSG3", "INV_MSG4",
    "CLIENT_MSG1", "CLIENT_MSG2", "CLIENT_MSG3", "CLIENT_MSG4", "CLIENT_MSG5",
    "FUEL_RATE1_BEFORE_SWITCH", "FUEL_RATE1_AFTER_SWITCH", "FUEL_RATE2_BEFORE_SWITCH", "FUEL_RATE2_AFTER_SWITCH",
    "FUEL_PERCENT_SWITCH_DATE", "FUEL_INTERSTATE_RATE_B", "FUEL_INTERSTATE_RATE_A", "ADMIN_FEE", "TOLL_RATE"};
// clang-format on

class BranchForm : public RecordForm {
 public:
  using RecordForm::RecordForm;

 protected:
  // A new branch starts from the company's own data; without a control record it
  // starts blank. Code and state stay blank either way.
  void primeFields() override {
    if (ACCESS_CONTROL.sendSql("SELECT * FROM control") != 0 || ACCESS_CONTROL.nextRow() != 0) return;
    const auto& to = ACCESS_BRANCHES.meta();
    const auto& from = ACCESS_CONTROL.meta();
    for (const char* name : kCompanyFields)
      table::copyField(ACCESS_BRANCHES.buffer(), to.fields[to.fieldIndex(name)], ACCESS_CONTROL.buffer(),
                       from.fields[from.fieldIndex(name)]);
  }
};

Control& addressLines(Window& w, const char* group, const char* text,
                      std::initializer_list<const char*> fields) {
  return holding(w, w.group(group, text), [&] {
    for (const char* f : fields) fieldEntry(w, ACCESS_BRANCHES, f, "@s40");
  });
}

Control& messageLines(Window& w, const char* group, const char* text,
                      std::initializer_list<const char*> fields) {
  return holding(w, w.group(group, text), [&] {
    for (const char* f : fields) fieldEntry(w, ACCESS_BRANCHES, f, "@s76");
  });
}

}  // namespace

void UpdateBRANCHES() {
  Window w("Branch Record", {0, 0, 420, 260});
  Control& sheet = w.sheet("Sheet");
  Control* code = nullptr;
  holding(w, w.tab(sheet, "GeneralTab", "General"), [&] {
    code = &fieldEntry(w, ACCESS_BRANCHES, "BRANCH", "@s3", "Branch Code");
    fieldEntry(w, ACCESS_BRANCHES, "COY_NAME", "@s50", "Name");
    addressLines(w, "SiteAddress", "Site Address", {"COY_ADDR1", "COY_ADDR2", "COY_ADDR3"});
    fieldEntry(w, ACCESS_BRANCHES, "ADMIN_FEE", "@n6.2b", "Account Fee charged per period ($)");
    fieldEntry(w, ACCESS_BRANCHES, "TOLL_RATE", "@n6.2b", "Toll surcharge rate (%)");
    addressLines(w, "PostalAddress", "Postal Address", {"PO_ADDR1", "PO_ADDR2"});
    addressLines(w, "RemittanceAddress", "Remittance Address", {"REMIT_DET1", "REMIT_DET2", "REMIT_DET3"});
    holding(w, w.group("BranchState", "Branch state"), [&] {
      w.string(
          "BranchStateText",
          "This is the state that this branch belongs to. It is used to link and select correct locations "
          "for this branch. The state code must match one of the state codes used in the Suburb/Town file.");
      fieldEntry(w, ACCESS_BRANCHES, "STATE", "@s3", "State");
    });
  });
  holding(w, w.tab(sheet, "TaxTab", "Tax and Fuel Surcharge"), [&] {
    fieldEntry(w, ACCESS_BRANCHES, "ABN", "@s15", "A.B.N.");
    holding(w, w.group("FuelGroup", "Fuel Surcharge Parameters ( Percentages and change date)"), [&] {
      w.string("BeforeText", "Job date is before change date");
      w.string("AfterText", "Job date is after change date");
      w.string("Rate1Text", "Local services (Rate 1)");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_RATE1_BEFORE_SWITCH", "@n6.2b");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_RATE1_AFTER_SWITCH", "@n6.2b");
      w.string("Rate2Text", "Local services (Rate 2)");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_RATE2_BEFORE_SWITCH", "@n6.2b");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_RATE2_AFTER_SWITCH", "@n6.2b");
      w.string("InterstateText", "Interstate services");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_INTERSTATE_RATE_B", "@n6.2b");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_INTERSTATE_RATE_A", "@n6.2b");
      fieldEntry(w, ACCESS_BRANCHES, "FUEL_PERCENT_SWITCH_DATE", "@d6", "Change Date");
    });
  });
  holding(w, w.tab(sheet, "MessagesTab", "Messages"), [&] {
    messageLines(w, "ClientMessage", "Client Statement Message",
                 {"CLIENT_MSG1", "CLIENT_MSG2", "CLIENT_MSG3", "CLIENT_MSG4", "CLIENT_MSG5"});
    messageLines(w, "InvoiceMessage", "Header Message on Client Invoice/Statement",
                 {"INV_MSG1", "INV_MSG2", "INV_MSG3", "INV_MSG4"});
  });
  const FormButtons buttons = declareFormButtons(w, {.tips = true});
  BranchForm form("UpdateBRANCHES", w, RELATE_BRANCHES, FormStyle::A, "|BRANCHES|");
  buttons.handTo(form);
  form.setFirstField(code);
  form.run();
}

void BrowseBRANCHES() {
  Window w("Valid Branch Codes", {0, 0, 520, 220});
  Control& list = w.list("List");
  Control& locator = w.entry("Locator", Binding(), "@s3");
  locator.tip = "Type the first letters of a branch code";
  auto buttons = declareListButtons(w, {.remove = "Delete", .view = "&View"});
  KeyBrowse rows(w, list, ACCESS_BRANCHES, BRANCHES.COMPANY_KEY);
  rows.addColumn("Code", "BRANCH", "@s3", 20);
  rows.addColumn("State", "STATE", "@s3", 20);
  rows.addColumn("Name", "COY_NAME", "@s40", 160);
  rows.addColumn("ABN", "ABN", "@s15", 60);
  rows.addColumn("Address 1", "COY_ADDR1", "@s35", 140);
  rows.addColumn("Address 2", "COY_ADDR2", "@s35", 140);
  rows.addColumn("Address 3", "COY_ADDR3", "@s35", 140);
  rows.addColumn("PO Address 1", "PO_ADDR1", "@s30", 120);
  rows.addColumn("PO Address 2", "PO_ADDR2", "@s30", 120);
  rows.setLocator(locator);
  ListWindow browse("BrowseBRANCHES", w, RELATE_BRANCHES, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateBRANCHES(); });
  browse.setDependencies("|BRANCHES|");
  browse.run();
}
