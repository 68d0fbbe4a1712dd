#pragma once
// The rate lists' common ground: the rows of one rate date, narrowed by a service prefix
// and a second code prefix (a rate code or a driver code), all bound and matched
// literally; the rate-date entry looked up when accepted and "&Get Records" applying
// the selection. Each list adds its own copy of a rate.
#include <functional>
#include <string>
#include <vector>

#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/service.h"
#include "maintenance/rates/rate_lookups.h"
#include "platform/base/text_util.h"
#include "platform/db/param.h"
#include "platform/table/row_query.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"

namespace vok::maintenance {

// The selection bar: the rate date (`datePrompt`), the service and rate code prefixes
// and "&Get Records".
struct RateSelection {
  ui::Control& date;
  ui::Control& service;
  ui::Control& code;
};
inline RateSelection declareRateSelection(ui::Window& w, const std::string& datePrompt) {
  ui::Control& date = ui::CriteriaFields(w).entry(
      {"SEL_RATE_DATE:Prompt", datePrompt, "SEL_RATE_DATE", ui::Binding(), "@d6"});
  ui::Control& service = ui::CriteriaFields(w).entry(
      {"SEL_SERVICE:Prompt", "Service begins with", "SEL_SERVICE", ui::Binding(), "@s6"});
  ui::Control& code = ui::CriteriaFields(w).entry(
      {"SEL_RATE_CODE:Prompt", "Rate Code begins with", "SEL_RATE_CODE", ui::Binding(), "@s10"});
  ui::declareSelectionBar(w, {.clear = ui::ClearButton::None});
  return {date, service, code};
}

class RateDateList : public ui::ListWindow {
 public:
  // `codeField` is the field of the list's rates the second prefix narrows
  // (`&RATES_Record::RATE_CODE`).
  template <class Record, class C>
  RateDateList(std::string procedure, ui::Window& w, table::RelationAccess& relation, ui::SqlList& rows,
               ui::Control& list, C Record::*codeField)
      : ListWindow(std::move(procedure), w, relation, rows, list),
        rows_(rows),
        narrow_([codeField](ui::SqlList& to, Date date, const std::string& service, const std::string& code) {
          // No rate date: no rates (a rate always has one).
          if (date.empty()) return to.setNoRows();
          table::Where<Record> rates = table::eq(&Record::RATE_DATE, date);
          if (!service.empty()) rates = rates && table::startsWith(&Record::SERVICE, service);
          if (!code.empty()) rates = rates && table::startsWith(codeField, code);
          to.setWhere(rates);
        }) {}
  Date date;
  std::string service, code;

  // The selection bar bound to the list, which opens on the newest rate date.
  void startWith(const RateSelection& bar) {
    bar.date.binding = ui::Binding::local(date);
    bar.service.binding = ui::Binding::local(service);
    bar.code.binding = ui::Binding::local(code);
    date = newestRateDate();
    applySelection();
  }

  void applySelection() { narrow_(rows_, date, clip(service), clip(code)); }

 protected:
  int takeAccepted(ui::Control& c) override {
    if (c.name == "SEL_RATE_DATE" && !acceptingAll()) {
      const LookUp outcome = lookUpRateDate(date, false);
      if (outcome == LookUp::Chosen) date = RATEDATES.RATE_DATE;
      window().display();
      if (outcome == LookUp::Cancelled) {
        select(c);
        return Level::Notify;
      }
      return Level::Benign;
    }
    if (c.name == "GetRecords") {
      applySelection();
      rows_.load();
      return Level::Notify;
    }
    return ListWindow::takeAccepted(c);
  }

  ui::SqlList& rows_;

 private:
  std::function<void(ui::SqlList&, Date, const std::string&, const std::string&)> narrow_;
};

}  // namespace vok::maintenance
