// UpdateRATES_WBREAK: one weight break of a client charge rate; and the copy of a
// rate's weight breaks to a new rate.
#include <array>

#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "maintenance/rates/rates_windows.h"
#include "platform/db/work.h"
#include "platform/table/open_relations.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

class BreakForm : public RecordForm {
 public:
  BreakForm(Window& w, std::uint32_t rateId)
      : RecordForm("UpdateRATES_WBREAK", w, RELATE_RATES_WBREAK, FormStyle::B, "|RATES_WBREAK|"),
        rateId_(rateId) {}

 protected:
  // The link comes from rateId_ but the unit from the RATES buffer, so that buffer must hold the
  // same rate when the form primes its fields, or the break gets another rate's unit.
  void primeFields() override {
    RATES_WBREAK.REC_ID = rateId_;
    RATES_WBREAK.UM = RATES.WEIGHT_BLOCK;
  }

 private:
  std::uint32_t rateId_;
};

}  // namespace

void UpdateRATES_WBREAK(std::uint32_t rateId) {
  Window w("Rates Weight Breakpoints", {0, 0, 200, 120});
  using R = dict::RATES_WBREAK_Record;
  FormFields f(w, ACCESS_RATES_WBREAK, RATES_WBREAK);
  Control& id = f.entry(&R::REC_ID, "@n10", "Rate Record ID");
  f.entry(&R::FR_WEIGHT, "@n8.1b", "From Kgs");
  f.entry(&R::TO_WEIGHT, "@n8.1b", "To Kgs");
  f.entry(&R::UM, "@n6.1b", "Unit of Measure", "UNIT OF MEASURE");
  f.entry(&R::WEIGHT_RATE, "@n-11.4b", "Charge per U.M.");
  const FormButtons buttons = declareFormButtons(w, {.okIsDefault = false, .escCancels = false});
  std::array<table::RelationAccess*, 1> rates{&RELATE_RATES};
  // Built before the form and destroyed after it, so it spans the whole run, in which primeFields
  // reads RATES.
  table::OpenRelations opened(rates);
  BreakForm form(w, rateId);
  buttons.handTo(form);
  form.setFirstField(&id);
  form.run();
}

// One statement copies the rows inside the database and replaces just REC_ID: from rate 12 to rate
// 40, each break of 12 appears again under 40 with the same weights, unit and charge. The first
// parameter is the new id, because its placeholder stands in the select list. Breaks that toRate
// already has are not removed.
bool vok::maintenance::copyWeightBreaks(std::uint32_t fromRate, std::uint32_t toRate) {
  return db::runWork([&](db::Work& work) {
           work.run(
               "INSERT INTO rates_wbreak (REC_ID, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE) "
               "SELECT ?, FR_WEIGHT, TO_WEIGHT, UM, WEIGHT_RATE FROM rates_wbreak WHERE REC_ID = ?",
               {static_cast<long long>(toRate), static_cast<long long>(fromRate)});
         })
      .done;
}
