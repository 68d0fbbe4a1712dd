// The branch list and the branch form.
#include "dictionary/tables/branches.h"

#include "dictionary/tables/control.h"
#include "maintenance/system/system_windows.h"
#include "platform/table/field_value.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/standard_list.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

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
    // This read also fills the CONTROL buffer the loop copies from, so it must come first; leaving
    // here keeps whatever that buffer holds out of the new branch.
    if (!readCompanyRow()) return;
    // The two tables number their fields independently, so each name is looked up in both: "ABN"
    // may stand at one position in BRANCHES and another in CONTROL.
    const auto& to = ACCESS_BRANCHES.meta();
    const auto& from = ACCESS_CONTROL.meta();
    // The index found is used directly, so a name added to the list must be a field of both
    // tables.
    for (const char* name : kCompanyFields)
      table::copyField(ACCESS_BRANCHES.buffer(), to.fields[to.fieldIndex(name)], ACCESS_CONTROL.buffer(),
                       from.fields[from.fieldIndex(name)]);
  }
};

using BranchRow = dict::BRANCHES_Record;

// A group of lines of one width (an address, a message), one entry a line.
template <std::size_t N>
Control& lines(FormFields<BranchRow>& f, const char* group, const char* text, const char* picture,
               std::initializer_list<Text<N> BranchRow::*> fields) {
  // The function given to the group refers to the caller's list of fields, which lasts only until
  // this call returns, so it must not be kept for later.
  return f.group(group, text, [&] {
    int n = 0;
    for (auto field : fields)
      f.entry(field, picture).tip = std::string(text) + ", line " + std::to_string(++n);
  });
}

}  // namespace

// Builds the three tabs over the BRANCHES buffer, then the buttons, then the form that runs them.
// Unlike the service and control forms, it sets no rights of its own.
void UpdateBRANCHES() {
  Window w("Branch Record", {0, 0, 420, 260});
  FormFields f(w, ACCESS_BRANCHES, BRANCHES);
  Control& sheet = w.sheet("Sheet");
  // Set while the General tab is built and needed again at the end, where the cursor's first field
  // is chosen.
  Control* code = nullptr;
  f.tab(sheet, "GeneralTab", "General", [&] {
    code = &f.entry(&BranchRow::BRANCH, "@s3", "Branch Code");
    f.entry(&BranchRow::COY_NAME, "@s50", "Name");
    // The 40 is the width of the fields and the compiler holds every line to it; the picture
    // beside it is only text and has to be kept in step by hand.
    lines<40>(f, "SiteAddress", "Site Address", "@s40",
              {&BranchRow::COY_ADDR1, &BranchRow::COY_ADDR2, &BranchRow::COY_ADDR3});
    f.entry(&BranchRow::ADMIN_FEE, "@n6.2b", "Account Fee charged per period ($)");
    f.entry(&BranchRow::TOLL_RATE, "@n6.2b", "Toll surcharge rate (%)");
    lines<40>(f, "PostalAddress", "Postal Address", "@s40", {&BranchRow::PO_ADDR1, &BranchRow::PO_ADDR2});
    lines<40>(f, "RemittanceAddress", "Remittance Address", "@s40",
              {&BranchRow::REMIT_DET1, &BranchRow::REMIT_DET2, &BranchRow::REMIT_DET3});
    f.group("BranchState", "Branch state", [&] {
      w.string(
          "BranchStateText",
          "This is the state that this branch belongs to. It is used to link and select correct locations "
          "for this branch. The state code must match one of the state codes used in the Suburb/Town file.");
      f.entry(&BranchRow::STATE, "@s3", "State");
    });
  });
  f.tab(sheet, "TaxTab", "Tax and Fuel Surcharge", [&] {
    f.entry(&BranchRow::ABN, "@s15", "A.B.N.");
    // The fuel values of a new branch are copied from the control record by primeFields. From then
    // on they are the branch's own, and this form changes them in BRANCHES only.
    f.group("FuelGroup", "Fuel Surcharge Parameters ( Percentages and change date)", [&] {
      // A group per side of the change date, each row prompted with its services.
      f.group("BeforeText", "Job date is before change date", [&] {
        f.entry(&BranchRow::FUEL_RATE1_BEFORE_SWITCH, "@n6.2b", "Local services (Rate 1)");
        f.entry(&BranchRow::FUEL_RATE2_BEFORE_SWITCH, "@n6.2b", "Local services (Rate 2)");
        f.entry(&BranchRow::FUEL_INTERSTATE_RATE_B, "@n6.2b", "Interstate services");
      });
      f.group("AfterText", "Job date is after change date", [&] {
        f.entry(&BranchRow::FUEL_RATE1_AFTER_SWITCH, "@n6.2b", "Local services (Rate 1)");
        f.entry(&BranchRow::FUEL_RATE2_AFTER_SWITCH, "@n6.2b", "Local services (Rate 2)");
        f.entry(&BranchRow::FUEL_INTERSTATE_RATE_A, "@n6.2b", "Interstate services");
      });
      f.entry(&BranchRow::FUEL_PERCENT_SWITCH_DATE, "@d6", "Change Date");
    });
  });
  f.tab(sheet, "MessagesTab", "Messages", [&] {
    lines<76>(f, "ClientMessage", "Client Statement Message", "@s76",
              {&BranchRow::CLIENT_MSG1, &BranchRow::CLIENT_MSG2, &BranchRow::CLIENT_MSG3,
               &BranchRow::CLIENT_MSG4, &BranchRow::CLIENT_MSG5});
    lines<76>(f, "InvoiceMessage", "Header Message on Client Invoice/Statement", "@s76",
              {&BranchRow::INV_MSG1, &BranchRow::INV_MSG2, &BranchRow::INV_MSG3, &BranchRow::INV_MSG4});
  });
  const FormButtons buttons = declareFormButtons(w, {.tips = true});
  // BranchForm adds only the filling of a new record; everything else is the standard form. The
  // refresh text must stay equal to the one BrowseBRANCHES depends on.
  BranchForm form("UpdateBRANCHES", w, RELATE_BRANCHES, FormStyle::A, "|BRANCHES|");
  // The buttons were declared before the form existed, so they are handed to it here, before it
  // runs.
  buttons.handTo(form);
  form.setFirstField(code);
  form.run();
}

void BrowseBRANCHES() {
  Window w("Valid Branch Codes", {0, 0, 520, 220});
  Control& list = w.list("List");
  // The step locator of the codes, under the caption of their column.
  Control& locator = declareKeyLocator(w, "Code", "@s3", "Type the first letters of a branch code");
  auto buttons = declareListButtons(w, {.remove = "Delete", .view = "&View"});
  // COMPANY_KEY sets the order of the rows, and the locator attached below searches in that order.
  KeyBrowse rows(w, list, ACCESS_BRANCHES, BRANCHES.COMPANY_KEY);
  rows.addColumn("Code", &dict::BRANCHES_Record::BRANCH, "@s3", 20);
  rows.addColumn("State", &dict::BRANCHES_Record::STATE, "@s3", 20);
  // The list shows less than the form edits: a name of 45 characters fits the form's @s50 but
  // shows only its first 40 here. The address columns are cut in the same way, at 35 and 30
  // characters of 40. This affects the display alone, not the stored value.
  rows.addColumn("Name", &dict::BRANCHES_Record::COY_NAME, "@s40", 160);
  rows.addColumn("ABN", &dict::BRANCHES_Record::ABN, "@s15", 60);
  rows.addColumn("Address 1", &dict::BRANCHES_Record::COY_ADDR1, "@s35", 140);
  rows.addColumn("Address 2", &dict::BRANCHES_Record::COY_ADDR2, "@s35", 140);
  rows.addColumn("Address 3", &dict::BRANCHES_Record::COY_ADDR3, "@s35", 140);
  rows.addColumn("PO Address 1", &dict::BRANCHES_Record::PO_ADDR1, "@s30", 120);
  rows.addColumn("PO Address 2", &dict::BRANCHES_Record::PO_ADDR2, "@s30", 120);
  rows.setLocator(locator);
  ListWindow browse("BrowseBRANCHES", w, RELATE_BRANCHES, rows, list);
  browse.setButtons(buttons);
  browse.setForm([] { UpdateBRANCHES(); });
  // Matches the refresh text given to BranchForm, which is how the list learns that a branch was
  // saved.
  browse.setDependencies("|BRANCHES|");
  browse.run();
}
