// UpdateCUSTFILE: the client form. Tabs of the client's own fields, its financial
// summary, e-mail options, folders and allowed web services; buttons below open the
// client's satellite windows. What the form does is its manager's (client_form.h).
#include <array>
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
#include "maintenance/clients/client_form.h"
#include "maintenance/clients/client_windows.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/file_drop.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/rights.h"
#include "services/windows/look_up_tables.h"
#include "services/windows/selection_windows.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::maint;

namespace {

using R = dict::CUSTFILE_Record;
using Choices = std::initializer_list<std::pair<const char*, const char*>>;

// An option box of radios named "FIELD:value", the way the client form names them.
template <typename T>
Control& options(FormFields<R>& f, T R::*field, const char* text, Choices values) {
  // Each pair is the stored value followed by its label: {"W", "Weekly"} stores W and shows
  // Weekly. For BILLING_PER that radio is named "BILLING_PER:W".
  Window& w = f.window();
  Control& o = w.option(f.name(field), text, f.bind(field));
  for (auto [value, label] : values) w.radio(o, std::string(f.column(field)) + ":" + value, label, value);
  return o;
}

// The money of the client shown, not edited, through one picture.
template <typename T>
Control& money(FormFields<R>& f, T R::*field, const char* prompt = "") {
  // The picture is the one showPeriods uses, so these amounts and those of the period list read
  // alike.
  return f.shown(field, "@n-17.2", prompt);
}

}  // namespace

// Controls are declared first and handed to the manager as pointers, then rights, look-ups, tables
// and drop lists are attached, and form.run comes last. The manager points at locals of this
// function, so they have to live until run returns.
void UpdateCUSTFILE() {
  Window w("Client Record", {0, 0, 520, 340});
  w.designedHeight = 340;
  FormFields f(w, ACCESS_CUSTFILE, CUSTFILE);
  // Made before the tabs, because they store control pointers in it and bind displays to its
  // strings.
  ClientForm form(w);
  // The order is tied to ClientRight: "Access" is at position 0, "Update" at 1 as kUpdate, "Credit
  // Limit" at 2 as kCreditLimit, up to "Export Statement" at 5. A name inserted in the middle
  // would shift the rights behind it.
  form.protect(rightNameList(
      {"Access", "Update", "Credit Limit", "Active Flag", "Other Information", "Export Statement"}));
  Control& sheet = f.sheet();

  // Filled while the General tab is declared and used after it, for the rights and the drop lists
  // near the end.
  Control* active = nullptr;
  Control* branch = nullptr;
  Control* state = nullptr;
  f.tab(sheet, "GeneralTab", "General", [&] {
    // ClientForm compares accepted controls with this pointer to check the code, and init locks
    // the control for an existing client.
    form.code = &f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
    // Ticked stores "A" and unticked stores "I". A new client starts as "A", so the box opens
    // ticked.
    active = &f.check(&R::STATUS, "Active", "A", "I");
    // Declared without choices; the FileDrop on BRANCHES supplies them near the end of this
    // function. The state list below works the same way.
    branch = &f.dropList(&R::BRANCH, {}, "Branch");
    f.entry(&R::NAME, "@s35", "Client Name");
    // Bound to the manager's string, which takeOpenedClient builds and cuts to the same 42.
    w.displayString("CreatedLine", Binding::local(form.createdLine), "@s42");
    w.group("PostalGroup", "Postal Address");
    // These lines have no prompt of their own beside them, so the last argument tells them apart.
    f.entry(&R::ADDR1, "@s30", {}, "Postal address, line 1");
    f.entry(&R::ADDR2, "@s30", {}, "Postal address, line 2");
    f.entry(&R::ADDR3, "@s25", {}, "Postal address, line 3");
    f.entry(&R::PCODE, "@s4", {}, "Postal address, postcode");
    w.group("SiteGroup", "Site Address");
    f.entry(&R::OP_ADDR1, "@s30", {}, "Site address, line 1");
    f.entry(&R::OP_ADDR2, "@s30", {}, "Site address, line 2");
    f.entry(&R::OP_ADDR3, "@s25", {}, "Site address, line 3");
    f.entry(&R::OP_PCODE, "@s4", {}, "Site address, postcode");
    // Kept so that the location look-up can be attached once the tabs are declared, as is done for
    // the service code below.
    form.puLoc = &f.entry(&R::PU_LOC, "@s20", "City/Town");
    f.entry(&R::ABN, "@s15", "ABN");
    w.group("OperationalGroup", "Operational details");
    form.service = &f.entry(&R::DEFAULT_SERVICE, "@s6", "Default Service Code");
    // takeAccepted recognises this control by its pointer and has the table validate the number.
    // REF_LEN on the accounting tab gets the same treatment.
    form.channel = &f.entry(&R::DEFAULT_CHANNEL_NUM, "@n1", "Send jobs for this client to channel number",
                            "Leave as zero to omit client based channel test");
    f.entry(&R::MISC, "@s60", "Display when creating a job");
    f.entry(&R::FREQ_OF_BOOKINGS, "@n3b", "Frequency of bookings - at least one job every");
    // Placed beside the number, so that the line reads as one sentence: at least one job every 7
    // days.
    w.string("FreqDays", "days").beside = true;
    f.check(&R::COD_CLIENT, "COD Only Client").tip = "Tick if jobs for this client are COD only.";
    f.check(&R::EXCLUDE_FROM_STATS, "Exclude Jobs for this account for Service Stats");
    f.entry(&R::SALES_REP, "@s3", "Sales Rep.");
    w.group("ContactGroup", "Contact Information");
    f.entry(&R::PHONE, "@s20", "Phone");
    f.entry(&R::FAX, "@s20", "Fax");
    f.entry(&R::CONTACT1, "@s20", "Contact(s)");
    f.entry(&R::CONTACT2, "@s20", {}, "Second contact");
    f.entry(&R::CONTACT3, "@s20", {}, "Third contact");
    state = &f.dropList(&R::STATE, {}, "State");
    w.group("ClassGroup", "Client Groups/Classification (free format)");
    f.entry(&R::CLASS, "@s6", "1.");
    f.entry(&R::CLASS_2, "@s6", "2.");
    w.string("ClassHint", "e.g. LAW,  TRAVEL,  MFG  etc. ");
    // No pointer is kept for this button. ClientForm::satellite matches the name "ViewAudit", so
    // the two texts have to change together.
    w.button("ViewAudit", "View &Audit");
    form.copyAddress = &w.button("CopyAddress", "Copy Postal Address to Site Address");
  });

  // Declared outside the tab because the "Export Statement" right is applied to it after the tabs
  // are built.
  Control* exportInvoices = nullptr;
  f.tab(sheet, "AccountingTab", "Accounting Information", [&] {
    w.group("RateCodesGroup", "Client Rate Codes");
    w.string("RateCodesCaption", "Rate Codes");
    w.string("DiscountCaption", "Discount");
    f.entry(&R::RATE_CODE, "@s10", {}, "First rate code");
    // Sits next to its rate code, so that each row of the group is one code with its discount.
    f.entry(&R::JOB_DISC, "@n-7.2b", {}, "Discount with the first rate code").beside = true;
    f.entry(&R::RATE_CODE2, "@s10", {}, "Second rate code");
    f.entry(&R::JOB_DISC2, "@n-7.2b", {}, "Discount with the second rate code").beside = true;
    f.entry(&R::RATE_CODE3, "@s10", {}, "Third rate code");
    f.entry(&R::JOB_DISC3, "@n-7.2b", {}, "Discount with the third rate code").beside = true;
    w.group("ChequeGroup", "Cheques Received Details");
    f.entry(&R::CHQ_NAME, "@s30", "Name on Cheque");
    f.entry(&R::CHQ_BANK, "@s12", "Bank Name");
    f.entry(&R::CHQ_BRANCH, "@s12", "Bank Branch");
    // "C" is the value takeCompleted tests. With another choice the local percentages and the
    // switch date of the group below are cleared when the form is saved.
    options(f, &R::FUEL_SURCHARGE_FLAG, "Fuel Surcharge",
            {{"1", "Rate 1"}, {"2", "Rate 2"}, {"N", "No Surcharge"}, {"C", "Custom"}});
    w.group("FuelGroup", "Custom Fuel Rates (%)");
    // The group reads as a sentence: local services 12.50 up to 1 July, then 14.00. The interstate
    // pair shares the date but survives a change away from Custom.
    f.entry(&R::FUEL_PERCENT_BEFORE_SWITCH, "@n7.2b", "Local services");
    f.entry(&R::FUEL_PERCENT_INTERSTATE_B, "@n7.2b", "Interstate services");
    f.entry(&R::FUEL_PERCENT_SWITCH_DATE, "@d6b", "up to date");
    w.string("FuelThen", "then");
    f.entry(&R::FUEL_PERCENT_AFTER_SWITCH, "@n7.2b", "Local services");
    f.entry(&R::FUEL_PERCENT_INTERSTATE_A, "@n7.2b", "Interstate services");
    f.entry(&R::MSG_ON_INVOICE, "@s99", "Message to print on Invoice");
    w.string("InvoiceHint", "This message will print on all client Invoice/Statements");
    w.group("StatementGroup", "Statement Options");
    // This field stores "1" or "0", so the pair is given. Checks declared without one use the form
    // builder's own values.
    f.check(&R::DO_REF_SUMMARY, "Print Reference Summary on Statement ", "1", "0");
    // A new client starts with 1 here, set by primeFields.
    form.refLen = &f.entry(&R::REF_LEN, "@n3b", "# of significant characters in reference");
    f.check(&R::DEDUCT_SETTL_DISC_ON_INV, "Deduct Settlement Discount on Invoice?", "1", "0");
    f.entry(&R::SETTL_DISC, "@n7.2b", "Settlement Discount");
    f.entry(&R::TERMS, "@n3", "Trading Terms (days)");
    // The manager makes this read-only for an operator without the "Credit Limit" right, which is
    // why it is missing from the restrictions at the end. The starting limit of 999999 fits the
    // seven places.
    form.creditLimit = &f.entry(&R::CREDIT_LIMIT, "@n7", "Credit Limit");
    f.entry(&R::CC_PERCENTAGE, "@n7.2", "Credit Card Surcharge Percentage");
    f.check(&R::CHARGE_ADMIN, "Charge Account Fee on Statement ", "1", "0");
    f.check(&R::CHARGE_TOLL, "Charge Toll Surcharge on Statement");
    w.group("RateDatesGroup", "Rate Increase change dates");
    // The middle date is the first day of the new rates. With rates dated 1 January, a change date
    // of 1 July and new rates dated 1 July, 30 June still uses the January rates and 1 July uses
    // the new ones.
    form.rateDate1 = &f.entry(&R::RATE_DATE1, "@d6", "Rates Dated");
    f.entry(&R::RATE_DATE_CHANGE, "@d6", "are applicable up to (but not including)");
    form.rateDate2 = &f.entry(&R::RATE_DATE2, "@d6", "then from the above date use Rates Dated");
    exportInvoices = &f.check(&R::EXPORT_INVOICES, "Export to other accounting system (e.g. MYOB)");
    // The period list is built from this value when the client is opened or reloaded. A new choice
    // here does not redraw the list at once.
    options(f, &R::BILLING_PER, "Billing Period",
            {{"D", "Daily"}, {"W", "Weekly"}, {"F", "Fortnightly"}, {"M", "Monthly"}});
  });

  f.tab(sheet, "NotesTab", "General Notes", [&] { f.text(&R::NOTES); });

  f.tab(sheet, "FinancialsTab", "Financials Summary", [&] {
    // The closed periods as a table: each row names its period by the date it ended.
    Control& periods = w.list("PeriodList", {{"Period ending", 70, 'L'},
                                             {"Amount O/S (incl.GST)", 70, 'R'},
                                             {"Sales (ex. GST)", 70, 'R'},
                                             {"", 0, 'L'}});
    // Until this is set showPeriods returns early. It writes three cells a row, for the three
    // titled columns above, so a column put between them needs its cell there.
    form.periodList = &periods;
    money(f, &R::CURR_OS, "Current Period Bal");
    money(f, &R::CURR_SALES, "Current Period");
    money(f, &R::BFWD, "Brought Forward");
    money(f, &R::UNALLOC_AMT, "Unallocated Amt.");
    // The stored total, shown as it is. deleteClient refuses the client unless this, the current
    // balance and the amount brought forward are zero.
    money(f, &R::TOTAL_OS, "Total O/S");
    // Spells out the parts of the total: current, closed periods and unallocated. The text is the
    // manager's, rebuilt together with the period list.
    w.displayString("TotalSum", Binding::local(form.totalSum), "@s80");
    money(f, &R::YTD_SALES, "YTD Sales");
    f.shown(&R::LAST_SALE, "@d6b", "Date of Last Job");
    f.shown(&R::LAST_CASH_DATE, "@d6b", "Last Cash Receipt");
    money(f, &R::LAST_CASH_AMT, "Amt.Received");
  });

  f.tab(sheet, "EmailTab", "Email Addresses", [&] {
    // Shared by the three e-mail option boxes. The initializer list owns nothing that outlives
    // this variable, so it is used up inside the tab and not kept.
    const Choices emailOptions{{"A", "Automatically"}, {"P", "Prompt"}, {"S", "Skip Emailing"}};
    w.group("InvoiceMailGroup", "Email Invoice/Statement to");
    f.entry(&R::EMAIL_INVOICE_TO_NAME, "@s29", "Name");
    f.entry(&R::EMAIL_INVOICE_TO_ADDRESS, "@s60", "Address");
    // The blank first choice lets the operator do without an additional format. The activity
    // report's list has no blank, as it names the report's own format.
    f.dropList(&R::EMAIL_INVOICE_FORMAT, {"", "CSV", "XLS"}, "Additional Report Format to PDF file");
    options(f, &R::EMAIL_INVOICE, "Email Invoice option", emailOptions);
    w.group("ActivityMailGroup", "Email Activity Report to");
    options(f, &R::EMAIL_ACTIVITY, "Email Activity option", emailOptions);
    f.entry(&R::EMAIL_ACTIVITY_TO_NAME, "@s29", "Name");
    f.entry(&R::EMAIL_ACTIVITY_TO_ADDRESS, "@s60", "Address");
    f.dropList(&R::EMAIL_ACTIVITY_FORMAT, {"PDF", "CSV", "ALL"}, "Report Format");
    w.group("KpiMailGroup", "Email KPI Report to");
    f.entry(&R::EMAIL_KPI_TO_NAME, "@s29", "Name");
    f.entry(&R::EMAIL_KPI_TO_ADDRESS, "@s60", "Address");
    options(f, &R::EMAIL_KPI, "Email KPI option", emailOptions);
  });

  // The tab itself is kept, so that the "Other Information" right can be applied to it as a whole.
  Control& other = f.tab(sheet, "OtherTab", "Other Information", [&] {
    const char* folderPrompts[4] = {"Document Directory Path", "Import Job Dire", "POD and other job details",
                                    "Miscellaneous Directory"};
    // The index ties the prompts, the entry, the "..." button and the proposal to one entry of
    // kFolders. A fifth folder would need more text in both prompt arrays here, and the loops up
    // to 4 in setDefaultFolders changed.
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
      form.folders[i] = &f.entry(kFolders[i].member, "@s99", folderPrompts[i]);
      Control& pick = w.button(std::string("Choose") + kFolders[i].field, "...");
      form.chooseFile[i] = &pick;
    }
    w.group("DefaultsGroup", "Default root directory paths");
    // Comes before the button that stores the paths, because setDefaultFolders works from the
    // proposals this one has filled in.
    form.showDefaults = &w.button("ShowDefaults", "Display the default directory paths for this client");
    form.setDefaults = &w.button("SetDefaults", "Set default directories for this client");
    const char* defaultPrompts[4] = {"Documents:", "Import Jobs:", "POD:", "Miscellaneous:"};
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
      const std::string name = std::string("Default") + kFolders[i].field;
      // Shows form.defaults[i], which showDefaultFolders fills and then redraws through
      // defaultShown. A proposal may be longer than the 99 that are stored, so the display is
      // wider than the entry.
      form.defaultShown[i] = &ui::CriteriaFields(w).entry(ui::Criterion::shown(
          name + ":Prompt", defaultPrompts[i], name, Binding::local(form.defaults[i]), "@s255"));
    }
    w.string("DefaultsNote1",
             "The default \"root\" & \"sub-dir\" paths can be maintained through the "
             "\"System Parameters\" option");
    w.string("DefaultsNote2", "The above directory paths are internal pointers from this account.");
    w.string("DefaultsNote3",
             "How and what data is placed in these directories is determined by the client "
             "implementing this system.");
  });

  // The list control comes from inside the tab, and the SqlList below can be built only once it
  // exists.
  Control* webList = nullptr;
  f.tab(sheet, "WebServicesTab", "Allowed Web Services", [&] {
    webList = &w.list("WebServiceList");
    // Gives the names WebServiceAdd, WebServiceEdit and WebServiceDelete, which takeAccepted and
    // webServiceButton compare as text.
    for (const char* name : {"Add", "Edit", "Delete"}) w.button(std::string("WebService") + name, name);
  });
  // Holds the columns and the connection to CUSTWEBSRV. Which client's rows appear is decided by
  // the manager's loadWebServices, through its filter on the code.
  SqlList webServices(w, *webList, ACCESS_CUSTWEBSRV, "CWS");
  webServices.addColumn(
      "Pos.",
      webServices.addSelectField(&dict::CUSTWEBSRV_Record::LINE_NO, dict::CUSTWEBSRV_Record::USER_ID_KEY),
      "@n7", 20, 'R');
  webServices.addColumn("Service Code", webServices.addSelectField(&dict::CUSTWEBSRV_Record::SERVICE_CODE),
                        "@s10", 44);
  webServices.addColumn("Account Code", webServices.addSelectField(&dict::CUSTWEBSRV_Record::CLIENT_CODE),
                        "@s10", 44);
  // While this pointer is null the manager skips loading and ignores the three buttons.
  form.webServices = &webServices;

  // These buttons stand outside the tabs. Apart from the jobs button, which is known by pointer,
  // they are matched by name in the manager, so a renamed button would stop opening its window.
  w.button("PermanentJobs", "&Permanent Jobs");
  w.button("ServiceDiscounts", "Service Discounts");
  w.button("LegRates", "Leg Specific Rates");
  w.button("CubicExceptions", "Cubic Conversion Exceptions");
  form.jobs = &w.button("JobsEnquiry", "&Jobs Enquiry");
  Control& payments = w.button("PaymentsCredits", "Payments and Credits");
  w.button("ClientCalls", "Client Notes/Calls");
  w.button("ClientComplaints", "Client Complaints");
  w.button("ClientContacts", "Client Contacts");
  // usable where receivables are part of the program
  if (!ui::hasProcedure("BROWSEPCJFILECLIENT"))
    w.disable(payments, "Receivables are not part of this program.");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false});

  // OK follows the "Update" right; the active flag, the other information tab and the export check
  // each follow their own.
  form.restrictControl(kUpdate, buttons.ok, false);
  form.restrictControl(kActiveFlag, *active, false);
  form.restrictControl(kOtherInformation, other, false);
  form.restrictControl(kExportStatement, *exportInvoices, false);
  buttons.handTo(form);
  // The town, the default service and both rate dates must name rows of their tables.
  form.addLookUp(*form.puLoc, svc::locationLookUp());
  form.addLookUp(*form.service, svc::serviceLookUp());
  // One description serves both rate dates. The selection window takes no starting value, so the
  // typed text passed to it is ignored.
  const ui::LookUpTable rateDates{.access = ACCESS_RATEDATES,
                                  .key = RATEDATES.RATE_DATE_KEY,
                                  .selection = [](const std::string&) { SELECTRATEDATES(); }};
  form.addLookUp(*form.rateDate1, rateDates);
  form.addLookUp(*form.rateDate2, rateDates);
  // For an existing client init marks the code to be skipped, so this matters mainly when a client
  // is added.
  form.setFirstField(form.code);

  // The tables behind the drop lists, the look-ups and the web services, with CONTROL. They are
  // opened before the drop lists are made, and the array is declared ahead of its user so that it
  // outlives it.
  std::array<table::RelationAccess*, 7> relations{&RELATE_BRANCHES, &RELATE_CONTROL,   &RELATE_CUSTWEBSRV,
                                                  &RELATE_LOCFILE,  &RELATE_RATEDATES, &RELATE_SERVICE,
                                                  &RELATE_STATES};
  table::OpenRelations open(relations);
  // A local that has to last through form.run, like the one for the states. Both are attached
  // before the run, so that the form knows them from the start.
  FileDrop branches(*branch, ACCESS_BRANCHES, dict::BRANCHES_Record::COMPANY_KEY, "BRANCH");
  branches.attach(form);
  FileDrop states(*state, ACCESS_STATES, dict::STATES_Record::STATE_KEY, "STATE");
  states.attach(form);
  // Control stays here while the operator works. The locals above are released only after it
  // returns, in reverse order, so the drop lists go before the opened tables.
  form.run();
}
