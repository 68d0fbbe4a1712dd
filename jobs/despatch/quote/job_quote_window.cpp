// JobQuote: the job charge, fuel surcharge, GST and the client's total for a job typed
// into the thread's INV buffer, priced the way the job form prices a job but never
// stored.
#include <array>

#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/dummy.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/systable.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_pricing.h"
#include "jobs/booking/windows/job_lookups.h"
#include "jobs/despatch/quote/job_quote_windows.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/ui/keys.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/field_history.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window_manager.h"
#include "services/settings/company_row.h"

using namespace vok;
using namespace vok::ui;

namespace {

template <int D, int P>
Binding decimalLocal(Dec<D, P>& field) {
  return Binding(
      Binding::Kind::Decimal, [&field] { return field.toSql(); },
      [&field](const std::string& v) { return field.fromSql(v); });
}

class JobQuoteWindow : public WindowManager {
 public:
  explicit JobQuoteWindow(Window& w) : WindowManager("JobQuote", w) {}

  Dec<7, 2> exFuel;     // INV_CHG_EXFUEL: the job charge without fuel surcharge and extra charges
  Dec<7, 2> clientChg;  // CLIENT_CHG: the job charge with GST
  Control *clientEntry = nullptr, *calculate = nullptr;

 protected:
  int init() override {
    for (auto* r : relations()) r->open();
    return WindowManager::init();
  }

  int open() override {
    (void)readCompanyRow();
    showCharges();
    window().alerts.insert(Key::CtrlApostrophe);
    showClient();
    return WindowManager::open();
  }

  int kill() override {
    for (auto* r : relations()) r->close();
    return WindowManager::kill();
  }

  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (n == "INV:CLIENT_CODE") return clientCode();
    if (n == "INV:SERVICE" || n == "INV:FR_LOC" || n == "INV:TO_LOC") {
      const bool found =
          n == "INV:SERVICE" ? booking::lookUpService(false) : booking::lookUpTown(n == "INV:FR_LOC", false);
      refresh();
      if (found) return Level::Benign;
      select(c);
      return Level::Notify;
    }
    if (calculate && c.id == calculate->id) {
      if (!takeEntries()) return Level::Notify;
      price();
      showCharges();
      refresh();
      return Level::Benign;
    }
    const int level = WindowManager::takeAccepted(c);
    refresh();
    return level;
  }

  // OK prices again (a billed job never) and keeps the values for the history key; the
  // window stays open and nothing is stored.
  int takeCompleted() override {
    if (!(INV.STATUS == "B") && !(INV.STATUS == "P")) price();
    fieldHistory(procedure(), ACCESS_INV.meta()).assign(ACCESS_INV.buffer());
    ThisNetRefresh.send("|INV|");
    refresh();
    return Level::Notify;
  }

  // Ctrl+' in a job field puts back the value it had at the last OK.
  int takeAlertKey(Key key, Control* focus) override {
    if (key != Key::CtrlApostrophe || !focus || focus->readOnly ||
        focus->binding.record() != ACCESS_INV.buffer())
      return WindowManager::takeAlertKey(key, focus);
    const table::FieldMeta* f = focus->binding.fieldMeta();
    table::copyField(ACCESS_INV.buffer(), *f, fieldHistory(procedure(), ACCESS_INV.meta()).get(), *f);
    window().display(*focus);
    return Level::Notify;
  }

 private:
  // The tables pricing and the look-ups read, open while the window runs.
  static std::array<table::RelationAccess*, 8> relations() {
    return {&RELATE_CONTROL, &RELATE_CUSTFILE, &RELATE_DISTFILE, &RELATE_DUMMY,
            &RELATE_LOCFILE, &RELATE_RATES,    &RELATE_SERVICE,  &RELATE_SYSTABLE};
  }

  // The client code: looked up, then an inactive client is refused; an active one
  // fills a blank service and (when the company says so) a blank pick-up suburb.
  int clientCode() {
    if (INV.CLIENT_CODE.empty()) return refreshed(Level::Benign);
    if (!booking::lookUpClient(false)) {
      select(*clientEntry);
      return refreshed(Level::Notify);
    }
    if (!booking::fetchClient(INV.CLIENT_CODE.clip())) return refreshed(Level::Benign);
    if (!(CUSTFILE.STATUS == "A")) {
      booking::tell(CUSTFILE.CLIENT_CODE.clip() + " is an inactive client. Please select an active client.",
                    "Warning");
      INV.CLIENT_CODE.clear();
      select(*clientEntry);
      return refreshed(Level::Notify);
    }
    if (INV.SERVICE.empty()) INV.SERVICE = CUSTFILE.DEFAULT_SERVICE.view();
    if (INV.FR_LOC.empty() && CONTROL.DEFAULT_CLIENT_PICK_UP != 0) INV.FR_LOC = CUSTFILE.PU_LOC.view();
    return refreshed(Level::Benign);
  }

  // The client charge of the job in INV; the pricing leaves charge, fuel surcharge,
  // extra charges, GST and kilometres in the buffer.
  void price() {
    booking::priceJob(exFuel);
    exFuel = booking::chargeExFuel(INV);
  }

  void showCharges() {
    exFuel = booking::chargeExFuel(INV);
    clientChg = booking::clientCharge(INV);
  }

  // The client's name and note show the client of the code as it stands now.
  void showClient() {
    if (INV.CLIENT_CODE.empty() || !booking::fetchClient(INV.CLIENT_CODE.clip())) CUSTFILE = {};
  }

  void refresh() {
    if (!acceptingAll()) showClient();
    window().display();
  }

  int refreshed(int level) {
    refresh();
    return level;
  }
};

}  // namespace

void JobQuote() {
  Window w("Job Quote", {0, 0, 330, 260});
  using R = vok::dict::INV_Record;
  FormFields finv(w, ACCESS_INV, INV);
  Control& clientCode = finv.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  FormFields client(w, ACCESS_CUSTFILE, CUSTFILE);
  client.shown(&vok::dict::CUSTFILE_Record::NAME, "@s35");
  finv.entry(&R::JOB_DATE, "@d6", "Job Date");
  client.shown(&vok::dict::CUSTFILE_Record::MISC, "@s60");
  finv.entry(&R::FR_LOC, "@s20", "Pickup", "Pickup City/Town/Suburb");
  finv.entry(&R::TO_LOC, "@s20", "Delivery", "Delivery City/Town/Suburb");
  finv.entry(&R::KM, "@n4", "Klms:");

  finv.group("ServiceGroup", "Service Parameters", [&] {
    finv.entry(&R::SERVICE, "@s10", "Service Code");
    finv.entry(&R::ITEMS, "@n4b", "Items/Parcels");
    finv.entry(&R::WEIGHT, "@n8.1b", "Weight (Kgs)");
    finv.entry(&R::CUBIC, "@n7.3b", "Cubic Metres");
    finv.entry(&R::HIRE_TIME, "@t1", "Hire Time");
  });

  JobQuoteWindow window(w);
  finv.group("ChargeGroup", "Client Charge", [&] {
    ui::CriteriaFields(w).entry(
        {"INV_CHG_EXFUEL:Prompt", "Job Charge", "INV_CHG_EXFUEL", decimalLocal(window.exFuel), "@n9.2"});
    finv.entry(&R::FUEL_SURCHARGE_AMT, "@n9.2", "Fuel Surcharge", "included in INV_CHG");
    finv.entry(&R::GST_AMT, "@n9.2", "GST charged", "this is NOT included in INV_CHG amount");
    ui::CriteriaFields(w).entry(ui::Criterion::shown("CLIENT_CHG:Prompt", "Client Charge", "CLIENT_CHG",
                                                     decimalLocal(window.clientChg), "@n$10.2"));
  });

  Control& calculate = w.button("Calculate", "&Calculate Charge");
  const FormButtons buttons =
      declareFormButtons(w, {.cancel = "Cancel", .okIsDefault = false, .escCancels = false});
  window.clientEntry = &clientCode;
  window.calculate = &calculate;
  buttons.handTo(window);
  window.setFirstField(&clientCode);
  window.run();
}
