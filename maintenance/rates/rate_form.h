#pragma once
// What the client charge rate form and the driver cost form share: a rate keyed by
// rate date, service and the pickup and delivery towns (each looked up as the operator
// leaves it), numbered by the database, with breakpoint lines and how they apply.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary/tables/locfile.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/request.h"

namespace vok::maintenance {

// The look-up of a rate's key field named by its column ("RATE_DATE", "SERVICE",
// "FR_LOC", "TO_LOC"); a chosen row's value goes into the rate. nullopt: not a key field.
template <typename Record>
std::optional<LookUp> lookUpRateKey(Record& rate, std::string_view column, bool viewing) {
  if (column == "RATE_DATE") {
    const LookUp outcome = lookUpRateDate(rate.RATE_DATE, viewing);
    if (outcome == LookUp::Chosen) rate.RATE_DATE = RATEDATES.RATE_DATE;
    return outcome;
  }
  if (column == "SERVICE") {
    const LookUp outcome = lookUpService(rate.SERVICE.clip(), viewing);
    if (outcome == LookUp::Chosen) rate.SERVICE = SERVICE.SERVICE.view();
    return outcome;
  }
  if (column == "FR_LOC" || column == "TO_LOC") {
    auto& town = column == "FR_LOC" ? rate.FR_LOC : rate.TO_LOC;
    const LookUp outcome = lookUpLocation(town.clip(), viewing);
    if (outcome == LookUp::Chosen) town = LOCFILE.LOC.view();  // as much as the field holds
    return outcome;
  }
  return std::nullopt;
}

template <typename Record>
class RateForm : public ui::RecordForm {
 public:
  // `what` names the rate in words in the titles ("Adding a Rate").
  RateForm(std::string procedure, ui::Window& w, table::RelationAccess& relation, std::string refreshList,
           Record& rate, const std::string& what)
      : RecordForm(std::move(procedure), w, relation, ui::FormStyle::B, std::move(refreshList)), rate_(rate) {
    setActionWords("Adding a " + what, "Changing a " + what);
  }

 protected:
  void primeFields() override {
    rate_.WEIGHT_BRK_USAGE = "S";
    rate_.ITEM_BRK_USAGE = "S";
  }

  int takeAccepted(ui::Control& c) override {
    if (!acceptingAll()) {
      const std::string_view column = std::string_view(c.name).substr(c.name.find(':') + 1);
      if (const auto outcome = lookUpRateKey(rate_, column, request() == ui::request::View)) {
        window().display();
        if (*outcome == LookUp::Cancelled) {
          select(c);
          return Level::Notify;
        }
      }
    }
    return RecordForm::takeAccepted(c);
  }

  int takeCompleted() override {
    // The database numbers a new rate (a copied rate must not keep its source's id).
    if (request() == ui::request::Insert && mayWrite()) rate_.REC_ID = 0;
    return RecordForm::takeCompleted();
  }

 private:
  Record& rate_;
};

// The option box of how breakpoints apply, its radios named after the field.
template <typename Record, typename T>
void breakpointUsage(ui::FormFields<Record>& f, T Record::*field) {
  ui::Window& w = f.window();
  w.prompt(f.name(field) + ":Prompt", "Breakpoint Usage:");
  ui::Control& option = w.option(f.name(field), "", f.bind(field));
  const std::string column = f.column(field);
  w.radio(option, column + "S", "Scaled", "S");
  w.radio(option, column + "L", "Linear", "L");
  w.radio(option, column + "R", "Range", "R");
}

// Rate (or cost) lines, each but the last followed in its row by the breakpoint it runs
// to; a breakpoint without words of its own keeps an empty prompt before it.
template <typename Record, typename Rate, typename Break, std::size_t N, std::size_t M>
void breakpoints(ui::FormFields<Record>& f, const std::array<Rate Record::*, N>& rates,
                 const std::array<Break Record::*, M>& breaks, const std::string& words,
                 const char* ratePicture, const char* upTo, const char* breakPicture) {
  for (std::size_t i = 0; i < N; ++i) {
    f.entry(rates[i], ratePicture, words + std::to_string(i + 1));
    if (i >= M) continue;
    f.beside([&] {  // in the row of its rate
      if (*upTo == 0) f.window().prompt(f.name(breaks[i]) + ":Prompt", "");
      ui::Control& limit = f.entry(breaks[i], breakPicture, upTo);
      if (*upTo == 0) limit.tip = words + std::to_string(i + 1) + " applies up to this break";
    });
  }
}

}  // namespace vok::maintenance
