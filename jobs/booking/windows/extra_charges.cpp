// BrowseINV_ADDC and UpdateINV_ADDC: the extra charges of a job, numbered in steps of 5.
#include "dictionary/reads/inv_addc.h"
#include "dictionary/tables/inv_addc.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/positions.h"
#include "jobs/booking/standard_charge.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/rules/job_roads.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

class ChargeForm : public RecordForm {
 public:
  ChargeForm(Window& w, std::uint32_t jobNo, std::uint32_t lineNo)
      : RecordForm("UpdateINV_ADDC", w, RELATE_INV_ADDC, FormStyle::B, "|INV_ADDC|"),
        jobNo_(jobNo),
        lineNo_(lineNo) {
    // The line is written only while its job, as stored, takes priced lines: a charge
    // under a job cancelled meanwhile would be left under no job, and one on a billed job
    // would never be billed yet show on its invoice made again.
    setWriteGuard([](db::Work& work) {
      return jobrules::allowDesktopLine(work, jobrules::Action::Lines, INV_ADDC.JOB_NO);
    });
  }

 protected:
  void primeFields() override {
    INV_ADDC.JOB_NO = jobNo_;
    INV_ADDC.LINE_NO = lineNo_;
  }
  int open() override {
    if (booking::isBilled(INV) && okControl()) window().disable(*okControl(), booking::kBilledJobWhy);
    return RecordForm::open();
  }
  int takeAccepted(Control& c) override {
    if (c.name != "SelectStandard") return RecordForm::takeAccepted(c);
    // The standard charge goes only where no charge is typed: it waits for one refused.
    if (!takeEntries()) return Level::Notify;
    GLOBALREQUEST = request::Select;
    SelectADDCHG();
    // The selection took the charge in already; taking it again keeps the line right
    // whatever the selection window left behind.
    if (GLOBALRESPONSE == response::Completed) booking::applyStandardCharge();
    window().display();
    return Level::Benign;
  }

 private:
  std::uint32_t jobNo_, lineNo_;
};

// Works out the next line number before the form opens; past the range nothing opens.
class ChargeList : public ListWindow {
 public:
  using ListWindow::ListWindow;
  std::uint32_t jobNo = 0;
  std::uint32_t nextLine = 0;

  int callUpdate(int request) override {
    const auto next = booking::nextChargeLine(jobNo);
    if (!next) return response::Cancelled;
    nextLine = *next;
    return ListWindow::callUpdate(request);
  }
};

}  // namespace

void UpdateINV_ADDC(std::uint32_t jobNo, std::uint32_t lineNo) {
  Window w("Additional Charge Record", {0, 0, 260, 120});
  using R = vok::dict::INV_ADDC_Record;
  FormFields f(w, ACCESS_INV_ADDC, INV_ADDC);
  f.entry(&R::JOB_NO, "@n13", "Job Number").readOnly = true;
  f.entry(&R::LINE_NO, "@n6", "Line Number");
  Control& descr = f.entry(&R::DESCRIPTION, "@s50", "Description");
  f.entry(&R::CHARGE_AMT, "@n10.2b", "Client Charge");
  w.string("ExGst", " (excl. GST)");
  w.button("SelectStandard", "Select a Standard Charge");
  f.entry(&R::COST_AMT, "@n10.2b", "Cost Amount");
  f.check(&R::FUEL_SURCHARGE_FLAG, "Charge Fuel");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  ChargeForm form(w, jobNo, lineNo);
  buttons.handTo(form);
  form.setFirstField(&descr);
  form.run();
}

void BrowseINV_ADDC(std::uint32_t jobNo) {
  Window w("Additional Job Charges", {0, 0, 360, 180});
  Control& list = w.list("List");
  auto buttons = declareListButtons(w, {.remove = "Delete", .close = "Close"});
  SqlList rows(w, list, ACCESS_INV_ADDC, "INVA");
  rows.addColumn(
      "Line", rows.addSelectField(&dict::INV_ADDC_Record::LINE_NO, dict::INV_ADDC_Record::JOB_NO_KEY), "@n3");
  rows.addColumn("Charge", rows.addSelectField(&dict::INV_ADDC_Record::CHARGE_AMT), "@n-10.2");
  rows.addColumn("Cost", rows.addSelectField(&dict::INV_ADDC_Record::COST_AMT), "@n-10.2b");
  rows.addColumn("Fuel?", rows.addSelectField(&dict::INV_ADDC_Record::FUEL_SURCHARGE_FLAG), "@s1", 0, 'C');
  rows.addColumn("Description", rows.addSelectField(&dict::INV_ADDC_Record::DESCRIPTION), "@s50");
  rows.addColumn("Job No.", rows.addSelectField(&dict::INV_ADDC_Record::JOB_NO), "@n13");
  rows.setWhere(table::eq(&dict::INV_ADDC_Record::JOB_NO, jobNo));
  ChargeList browse("BrowseINV_ADDC", w, RELATE_INV_ADDC, rows, list);
  browse.jobNo = jobNo;
  browse.setButtons(buttons);
  browse.setForm([&browse, jobNo] { UpdateINV_ADDC(jobNo, browse.nextLine); });
  browse.setDependencies("|INV_ADDC|");
  browse.run();
}
