// The control record form: the company's single CONTROL row (REC_NO 1), edited on six
// tabs. Whatever request it is started with, it changes that row; the row is created
// blank when the table is empty. OK writes the whole row back (even unchanged) and
// closes; Cancel closes without writing. Nothing on the form is validated.
#include <string>

#include "dictionary/tables/control.h"
#include "maintenance/system/layout_helpers.h"
#include "maintenance/system/system_windows.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;
using vok::maint::fieldEntry;
using vok::maint::holding;

namespace {

Control& entry(Window& w, const std::string& field, const std::string& picture,
               const std::string& prompt = {}) {
  return fieldEntry(w, ACCESS_CONTROL, field, picture, prompt);
}

bool readFirstRow() {
  ACCESS_CONTROL.set(CONTROL.REC_NO_KEY);
  return ACCESS_CONTROL.next() == table::level::Benign;
}

class ControlForm : public RecordForm {
 public:
  ControlForm(Window& w, Control& cancel)
      : RecordForm("UpdateCONTROL", w, RELATE_CONTROL, FormStyle::B, {}), cancel_(cancel) {}

 protected:
  int init() override {
    GLOBALREQUEST = request::Change;  // the one row is always changed, whatever was asked
    return RecordForm::init();
  }

  // Reads the row, creating it blank with REC_NO 1 when the table has none.
  int primeUpdate() override {
    if (readFirstRow()) return Level::Benign;
    CONTROL = {};
    CONTROL.REC_NO = 1;
    (void)ACCESS_CONTROL.tryInsert();  // judged by the read that follows
    if (readFirstRow()) return Level::Benign;
    message("The control record can be neither read nor created: " + ACCESS_CONTROL.errorText(), "Error",
            Icon::Error);
    setResponse(response::Cancelled);
    return Level::Notify;
  }

  int takeAccepted(Control& c) override {
    if (c.id == cancel_.id) {  // closes without a question and without writing
      closeWindow(response::Cancelled);
      return Level::Notify;
    }
    if (c.kind == ControlKind::Check && c.name.ends_with("_TX")) {
      window().update(c);
      window().display();
    }
    return RecordForm::takeAccepted(c);
  }

  // What the operator changed goes back over the row; the window closes whatever the
  // write answered (a refused write shows the database's message), except when another
  // operator changed the same values meanwhile: the row is then shown again as it is
  // now. No refresh notice goes out. Without "Update" nothing is written.
  int takeCompleted() override {
    if (mayWrite() && writeChanges() == Write::Changed) return Level::Notify;
    closeWindow(mayWrite() ? response::Completed : response::Cancelled);
    return Level::Benign;
  }

  // The close box: without "Update" the window just closes; with it the save question.
  int takeCloseEvent() override {
    if (!mayWrite()) {
      setResponse(response::Cancelled);
      return Level::Benign;
    }
    return RecordForm::takeCloseEvent();
  }

 private:
  Control& cancel_;
};

void generalTab(Window& w) {
  entry(w, "COY_NAME", "@s50", "Company Name");
  holding(w, w.group("SiteAddress", "Site Address"), [&] {
    for (const char* f : {"COY_ADDR1", "COY_ADDR2", "COY_ADDR3"}) entry(w, f, "@s40");
  });
  holding(w, w.group("PostalAddress", "Postal Address"), [&] {
    for (const char* f : {"PO_ADDR1", "PO_ADDR2"}) entry(w, f, "@s40");
  });
  holding(w, w.group("RemittanceAddress", "Remittance Address"), [&] {
    for (const char* f : {"REMIT_DET1", "REMIT_DET2", "REMIT_DET3"}) entry(w, f, "@s40");
  });
  entry(w, "ADMIN_FEE", "@n5.2b", "Account Fee charged per period ($)");
  entry(w, "TOLL_RATE", "@n5.2b", "Toll Surcharge rate (%)");
  entry(w, "LAST_STMNT", "@n_10b", "Last Statement No. Used");
  entry(w, "ROUND_UP_TO", "@n4.2b", "Round Client Job Charges to next").tip =
      "Round client charges to next, e.g. 0.10 (10 cents)";
}

void periodTab(Window& w) {
  for (const char* heading : {"Weekly", "Fortnightly", "Monthly"})
    w.string(std::string(heading) + "Heading", heading);
  auto row = [&](const std::string& text, const std::string& stem) {
    w.string(stem + "Row", text);
    for (const char* billing : {"W", "F", "M"}) entry(w, stem + billing, "@d6");
  };
  row("Current Period", "NEXT_PEND_");
  row("Last Period", "AGE_PER1_");
  for (int n = 2; n <= 13; ++n) row(std::to_string(n) + " Periods Past", "AGE_PER" + std::to_string(n) + "_");
  holding(w, w.group("PjobDates", "Permanent Job Dates"), [&] {
    w.string("PjobText", "Dates jobs last scheduled");
    const std::pair<const char*, const char*> days[] = {{"Monday", "PJOB_MON"},    {"Tuesday", "PJOB_TUE"},
                                                        {"Wednesday", "PJOB_WED"}, {"Thursday", "PJOB_THU"},
                                                        {"Friday", "PJOB_FRI"},    {"Saturday", "PJOB_SAT"}};
    for (const auto& [day, field] : days) entry(w, field, "@d6", day);
  });
}

void taxTab(Window& w) {
  holding(w, w.group("GstRates", "GST rates and starting dates"), [&] {
    entry(w, "GST_PERCENT1", "@n5.2", "GST Percentage rate %");
    entry(w, "GST_START_DATE1", "@d6", "on Invoices dated from");
    entry(w, "GST_PERCENT2", "@n5.2", "GST Percentage rate %");
    entry(w, "GST_START_DATE2", "@d6", "on Invoices dates from");
  });
  entry(w, "ABN", "@s15", "A.B.N.");
  entry(w, "ACN_NO", "@s15", "A.C.N.");
  entry(w, "TAXFILE_NO", "@s15", "Taxfile No.");
  entry(w, "PAYG_PERCENT", "@n5.2", "PAYG Percent to deduct when Driver has no ABN");
  holding(w, w.group("FuelGroup", "Fuel Surcharge Parameters (percentages and change date)"), [&] {
    w.string("BeforeText", "Job date is before change date");
    w.string("AfterText", "Job date is after change date");
    const char* rows[][3] = {
        {"Local services (Rate 1)", "FUEL_RATE1_BEFORE_SWITCH", "FUEL_RATE1_AFTER_SWITCH"},
        {"Local services (Rate 2)", "FUEL_RATE2_BEFORE_SWITCH", "FUEL_RATE2_AFTER_SWITCH"},
        {"Interstate services", "FUEL_INTERSTATE_RATE_B", "FUEL_INTERSTATE_RATE_A"}};
    for (const auto& r : rows) {
      w.string(std::string(r[1]) + "Row", r[0]);
      entry(w, r[1], "@n6.2b");
      entry(w, r[2], "@n6.2b");
    }
    entry(w, "FUEL_PERCENT_SWITCH_DATE", "@d6", "Change date");
  });
}

void driverTab(Window& w) {
  holding(w, w.group("Deductions", "Deduction Descriptions"), [&] {
    for (int n = 1; n <= 9; ++n) {
      const std::string field = "DRIV_DED" + std::to_string(n);
      entry(w, field, "@s30", std::to_string(n));
      w.check("CON:" + field + "_TX", "Taxable", Binding::field(ACCESS_CONTROL, field + "_TX"), "Y", "");
    }
  });
  entry(w, "DRIV_PEND", "@d6", "Current Pay Period");
  entry(w, "LAST_DRIV_PEND", "@d6", "Last Driver Period");
  entry(w, "UNIT_RATE", "@n6.4", "Award Unit Rate");
  entry(w, "CITY_LOC", "@s20", "City Location Name");
  w.string("AwardText", "Used to calculate Award pay");
}

void messagesTab(Window& w) {
  holding(w, w.group("ClientMessage", "Client Statement Message"), [&] {
    for (int n = 1; n <= 5; ++n) entry(w, "CLIENT_MSG" + std::to_string(n), "@s76");
  });
  holding(w, w.group("InvoiceMessage", "Header Message on Client Invoice/Statement"), [&] {
    for (int n = 1; n <= 4; ++n) entry(w, "INV_MSG" + std::to_string(n), "@s76");
  });
}

void defaultsTab(Window& w) {
  struct Box {
    const char* text;
    const char* field;
    bool flagByte;  // stored as byte 1 / 0, otherwise as 'Y' / blank
  };
  static constexpr Box boxes[] = {
      {"When creating a job default date to \"today\"", "DEFAULT_JOB_DATE", true},
      {"When creating a job default Pickup Address to client's site address", "DEFAULT_CLIENT_PICK_UP", true},
      {"When creating a job make the \"Line/Docket\" number the same as the Job No.", "DEFAULT_JOB_TO_CON",
       true},
      {"When creating a new job default number of Items/Parcels to 1", "DEFAULT_ITEMS_FLAG", false},
      {"When creating a new job default the weight to 1", "DEFAULT_WEIGHT_FLAG", false},
      {"Charge Fuel On Quoted Jobs", "FUEL_ON_QUOTED_JOBS", false},
      {"Charge TOLLs On Quoted Jobs", "TOLL_ON_QUOTED_JOBS", false},
      {"Tick to Print Fuel Surcharge advise line on client Invoice/Statement", "PRINT_FUEL_LINE_ON_STMNT",
       false},
      {"Tick to make the Reference field mandatory when booking jobs", "REFERENCE_REQUIRED", false},
      {"Print Additional Job Charges on client invoice and activity reports", "PRINT_ADDITIONAL_CHGS",
       false}};
  for (const Box& b : boxes) {
    Control& c = w.check(std::string("CON:") + b.field, b.text, Binding::field(ACCESS_CONTROL, b.field),
                         b.flagByte ? "1" : "Y", b.flagByte ? "0" : "");
    if (std::string_view(b.field) == "DEFAULT_JOB_DATE") c.tip = "Default Job date to today";
    if (std::string_view(b.field) == "DEFAULT_JOB_TO_CON")
      c.tip = "default Job No. To CON _NOTE when adding ?";
  }
}

}  // namespace

void UpdateCONTROL() {
  Window w("Control Record", {0, 0, 460, 330});
  Control& sheet = w.sheet("Sheet");
  holding(w, w.tab(sheet, "GeneralTab", "General"), [&] { generalTab(w); });
  holding(w, w.tab(sheet, "PeriodTab", "CLient Period Dates"), [&] { periodTab(w); });
  holding(w, w.tab(sheet, "TaxTab", "GST, Tax and Fuel Surcharge"), [&] { taxTab(w); });
  holding(w, w.tab(sheet, "DriverTab", "Driver Parameters"), [&] { driverTab(w); });
  holding(w, w.tab(sheet, "MessagesTab", "Messages"), [&] { messagesTab(w); });
  holding(w, w.tab(sheet, "DefaultsTab", "System Defaults"), [&] { defaultsTab(w); });
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  ControlForm form(w, cancel);
  form.setActionWords("Changing a CONTROL Record", "Changing a CONTROL Record");
  form.setOkControl(&ok);
  form.setFirstField(&w["CON:COY_NAME"]);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, ok, true);
  form.run();
}
