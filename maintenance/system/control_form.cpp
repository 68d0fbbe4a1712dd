// The control record form: the company's single CONTROL row (REC_NO 1), edited on six
// tabs. Whatever request it is started with, it changes that row; the row is created
// blank when the table is empty. OK writes the whole row back (even unchanged) and
// closes; Cancel closes without writing. Nothing on the form is validated.
#include <array>
#include <cstdint>
#include <string>

#include "dictionary/tables/control.h"
#include "maintenance/system/system_windows.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"

using namespace vok;
using namespace vok::ui;

namespace {

using R = dict::CONTROL_Record;
using Fields = FormFields<R>;

bool readFirstRow() {
  ACCESS_CONTROL.set(CONTROL.REC_NO_KEY);
  return ACCESS_CONTROL.next() == Level::Benign;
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

// The lines of one of the company's addresses, each saying which line it is.
template <typename T>
void addressLines(Fields& f, std::initializer_list<T R::*> lines, const std::string& which) {
  int n = 0;
  for (auto line : lines) f.entry(line, "@s40", {}, which + ", line " + std::to_string(++n));
}

// The lines of one of the company's messages, each saying which line it is.
template <typename T>
void messageLines(Fields& f, std::initializer_list<T R::*> lines, const std::string& which) {
  int n = 0;
  for (auto line : lines) f.entry(line, "@s76", {}, which + ", line " + std::to_string(++n));
}

void generalTab(Fields& f) {
  f.entry(&R::COY_NAME, "@s50", "Company Name");
  f.group("SiteAddress", "Site Address", [&] {
    addressLines(f, {&R::COY_ADDR1, &R::COY_ADDR2, &R::COY_ADDR3}, "Site address");
  });
  f.group("PostalAddress", "Postal Address", [&] {
    addressLines(f, {&R::PO_ADDR1, &R::PO_ADDR2}, "Postal address");
  });
  f.group("RemittanceAddress", "Remittance Address", [&] {
    addressLines(f, {&R::REMIT_DET1, &R::REMIT_DET2, &R::REMIT_DET3}, "Remittance address");
  });
  f.entry(&R::ADMIN_FEE, "@n5.2b", "Account Fee charged per period ($)");
  f.entry(&R::TOLL_RATE, "@n5.2b", "Toll Surcharge rate (%)");
  f.entry(&R::LAST_STMNT, "@n_10b", "Last Statement No. Used");
  f.entry(&R::ROUND_UP_TO, "@n4.2b", "Round Client Job Charges to next").tip =
      "Round client charges to next, e.g. 0.10 (10 cents)";
}

void periodTab(Fields& f) {
  Window& w = f.window();
  // One group a billing period (the grid's columns), each with the grid's fourteen rows
  // as prompts: every date says which period and which row it is.
  using Dates = std::array<Date R::*, 14>;
  const std::array<std::pair<const char*, Dates>, 3> columns{{
      {"Weekly",
       {&R::NEXT_PEND_W, &R::AGE_PER1_W, &R::AGE_PER2_W, &R::AGE_PER3_W, &R::AGE_PER4_W, &R::AGE_PER5_W,
        &R::AGE_PER6_W, &R::AGE_PER7_W, &R::AGE_PER8_W, &R::AGE_PER9_W, &R::AGE_PER10_W, &R::AGE_PER11_W,
        &R::AGE_PER12_W, &R::AGE_PER13_W}},
      {"Fortnightly",
       {&R::NEXT_PEND_F, &R::AGE_PER1_F, &R::AGE_PER2_F, &R::AGE_PER3_F, &R::AGE_PER4_F, &R::AGE_PER5_F,
        &R::AGE_PER6_F, &R::AGE_PER7_F, &R::AGE_PER8_F, &R::AGE_PER9_F, &R::AGE_PER10_F, &R::AGE_PER11_F,
        &R::AGE_PER12_F, &R::AGE_PER13_F}},
      {"Monthly",
       {&R::NEXT_PEND_M, &R::AGE_PER1_M, &R::AGE_PER2_M, &R::AGE_PER3_M, &R::AGE_PER4_M, &R::AGE_PER5_M,
        &R::AGE_PER6_M, &R::AGE_PER7_M, &R::AGE_PER8_M, &R::AGE_PER9_M, &R::AGE_PER10_M, &R::AGE_PER11_M,
        &R::AGE_PER12_M, &R::AGE_PER13_M}},
  }};
  auto rowText = [](std::size_t row) {
    if (row == 0) return std::string("Current Period");
    if (row == 1) return std::string("Last Period");
    return std::to_string(row) + " Periods Past";
  };
  for (const auto& [heading, dates] : columns)
    f.group(std::string(heading) + "Heading", heading, [&] {
      for (std::size_t row = 0; row < dates.size(); ++row) f.entry(dates[row], "@d6", rowText(row));
    });
  f.group("PjobDates", "Permanent Job Dates", [&] {
    w.string("PjobText", "Dates jobs last scheduled");
    const std::pair<const char*, Date R::*> days[] = {
        {"Monday", &R::PJOB_MON},   {"Tuesday", &R::PJOB_TUE}, {"Wednesday", &R::PJOB_WED},
        {"Thursday", &R::PJOB_THU}, {"Friday", &R::PJOB_FRI},  {"Saturday", &R::PJOB_SAT}};
    // Two days a row, so the tab stays within the screen beside the period columns.
    for (std::size_t i = 0; i < std::size(days); ++i) {
      auto entry = [&, i] { f.entry(days[i].second, "@d6", days[i].first); };
      if (i % 2 == 0)
        entry();
      else
        f.beside(entry);
    }
  });
}

void taxTab(Fields& f) {
  f.group("GstRates", "GST rates and starting dates", [&] {
    f.entry(&R::GST_PERCENT1, "@n5.2", "GST Percentage rate %");
    f.entry(&R::GST_START_DATE1, "@d6", "on Invoices dated from");
    f.entry(&R::GST_PERCENT2, "@n5.2", "GST Percentage rate %");
    f.entry(&R::GST_START_DATE2, "@d6", "on Invoices dates from");
  });
  f.entry(&R::ABN, "@s15", "A.B.N.");
  f.entry(&R::ACN_NO, "@s15", "A.C.N.");
  f.entry(&R::TAXFILE_NO, "@s15", "Taxfile No.");
  f.entry(&R::PAYG_PERCENT, "@n5.2", "PAYG Percent to deduct when Driver has no ABN");
  f.group("FuelGroup", "Fuel Surcharge Parameters (percentages and change date)", [&] {
    struct Rates {
      const char* text;
      decltype(&R::FUEL_RATE1_BEFORE_SWITCH) before, after;
    };
    const Rates rows[] = {
        {"Local services (Rate 1)", &R::FUEL_RATE1_BEFORE_SWITCH, &R::FUEL_RATE1_AFTER_SWITCH},
        {"Local services (Rate 2)", &R::FUEL_RATE2_BEFORE_SWITCH, &R::FUEL_RATE2_AFTER_SWITCH},
        {"Interstate services", &R::FUEL_INTERSTATE_RATE_B, &R::FUEL_INTERSTATE_RATE_A}};
    f.group("BeforeText", "Job date is before change date", [&] {
      for (const Rates& r : rows) f.entry(r.before, "@n6.2b", r.text);
    });
    f.group("AfterText", "Job date is after change date", [&] {
      for (const Rates& r : rows) f.entry(r.after, "@n6.2b", r.text);
    });
    f.entry(&R::FUEL_PERCENT_SWITCH_DATE, "@d6", "Change date");
  });
}

void driverTab(Fields& f) {
  Window& w = f.window();
  f.group("Deductions", "Deduction Descriptions", [&] {
    const std::array names{&R::DRIV_DED1, &R::DRIV_DED2, &R::DRIV_DED3, &R::DRIV_DED4, &R::DRIV_DED5,
                           &R::DRIV_DED6, &R::DRIV_DED7, &R::DRIV_DED8, &R::DRIV_DED9};
    const std::array taxable{&R::DRIV_DED1_TX, &R::DRIV_DED2_TX, &R::DRIV_DED3_TX,
                             &R::DRIV_DED4_TX, &R::DRIV_DED5_TX, &R::DRIV_DED6_TX,
                             &R::DRIV_DED7_TX, &R::DRIV_DED8_TX, &R::DRIV_DED9_TX};
    for (std::size_t i = 0; i < names.size(); ++i) {
      f.entry(names[i], "@s30", std::to_string(i + 1));
      f.check(taxable[i], "Taxable");
    }
  });
  f.entry(&R::DRIV_PEND, "@d6", "Current Pay Period");
  f.entry(&R::LAST_DRIV_PEND, "@d6", "Last Driver Period");
  f.entry(&R::UNIT_RATE, "@n6.4", "Award Unit Rate");
  f.entry(&R::CITY_LOC, "@s20", "City Location Name");
  w.string("AwardText", "Used to calculate Award pay");
}

void messagesTab(Fields& f) {
  f.group("ClientMessage", "Client Statement Message", [&] {
    messageLines(f, {&R::CLIENT_MSG1, &R::CLIENT_MSG2, &R::CLIENT_MSG3, &R::CLIENT_MSG4, &R::CLIENT_MSG5},
                 "Client statement message");
  });
  f.group("InvoiceMessage", "Header Message on Client Invoice/Statement", [&] {
    messageLines(f, {&R::INV_MSG1, &R::INV_MSG2, &R::INV_MSG3, &R::INV_MSG4},
                 "Invoice/statement header message");
  });
}

void defaultsTab(Fields& f) {
  // Stored as byte 1 / 0.
  const struct {
    const char* text;
    std::uint8_t R::*field;
    const char* tip;
  } byteBoxes[] = {
      {"When creating a job default date to \"today\"", &R::DEFAULT_JOB_DATE, "Default Job date to today"},
      {"When creating a job default Pickup Address to client's site address", &R::DEFAULT_CLIENT_PICK_UP, ""},
      {"When creating a job make the \"Line/Docket\" number the same as the Job No.", &R::DEFAULT_JOB_TO_CON,
       "default Job No. To CON _NOTE when adding ?"}};
  for (const auto& b : byteBoxes) f.check(b.field, b.text, "1", "0").tip = b.tip;
  // Stored as 'Y' / blank.
  const std::pair<const char*, Text<1> R::*> boxes[] = {
      {"When creating a new job default number of Items/Parcels to 1", &R::DEFAULT_ITEMS_FLAG},
      {"When creating a new job default the weight to 1", &R::DEFAULT_WEIGHT_FLAG},
      {"Charge Fuel On Quoted Jobs", &R::FUEL_ON_QUOTED_JOBS},
      {"Charge TOLLs On Quoted Jobs", &R::TOLL_ON_QUOTED_JOBS},
      {"Tick to Print Fuel Surcharge advise line on client Invoice/Statement", &R::PRINT_FUEL_LINE_ON_STMNT},
      {"Tick to make the Reference field mandatory when booking jobs", &R::REFERENCE_REQUIRED},
      {"Print Additional Job Charges on client invoice and activity reports", &R::PRINT_ADDITIONAL_CHGS}};
  for (const auto& [text, field] : boxes) f.check(field, text);
}

}  // namespace

void UpdateCONTROL() {
  Window w("Control Record", {0, 0, 460, 330});
  Fields f(w, ACCESS_CONTROL, CONTROL);
  Control& sheet = f.sheet();
  f.tab(sheet, "GeneralTab", "General", [&] { generalTab(f); });
  f.tab(sheet, "PeriodTab", "Client Period Dates", [&] { periodTab(f); });
  f.tab(sheet, "TaxTab", "GST, Tax and Fuel Surcharge", [&] { taxTab(f); });
  f.tab(sheet, "DriverTab", "Driver Parameters", [&] { driverTab(f); });
  f.tab(sheet, "MessagesTab", "Messages", [&] { messagesTab(f); });
  f.tab(sheet, "DefaultsTab", "System Defaults", [&] { defaultsTab(f); });
  Control& ok = w.button("OK", "&OK");
  ok.isDefault = true;
  Control& cancel = w.button("Cancel", "&Cancel");
  ControlForm form(w, cancel);
  form.setActionWords("Company settings", "Company settings");
  form.setOkControl(&ok);
  form.setFirstField(&w["CON:COY_NAME"]);
  form.protect(rightNameList({"Access", "Update"}));
  form.restrictControl(1, ok, true);
  form.run();
}
