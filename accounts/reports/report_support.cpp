/*
 * Supplies the pieces that several accounting reports build on: a page header, a message for a
 * refused select, a billing-period option and a long date text. They work on the band or window
 * passed in and keep no state of their own.
 */
#include "accounts/reports/report_support.h"

#include "dictionary/reads/control.h"
#include "dictionary/tables/control.h"
#include "platform/base/picture.h"
#include "platform/table/levels.h"
#include "platform/ui/message_window.h"
#include "services/settings/company_row.h"

namespace vok::accounts {

// The company name leaves 120 free on each side, so `width` has to be well above 240. With a width
// of 451 it spans 120 to 331, and the page label starts at 371.
double titleBlock(report::Band& h, double width, ui::Binding reportDate, const char* datePicture,
                  ui::Binding title, const char* dateLabel, const char* pageLabel) {
  h.text(0, 0, dateLabel, kBody).value(30, 0, 90, std::move(reportDate), datePicture, kBody);
  h.value(120, 0, width - 240, ui::Binding::field(&dict::CONTROL_Record::COY_NAME), "", kHeading,
          report::Align::Centre);
  h.text(width - 80, 0, pageLabel, kBody).pageNumber(width - 50, 0, 50, kBody, report::Align::Right);
  h.value(0, 18, width, std::move(title), "", kBold, report::Align::Centre);
  return 34;
}

void reportRefusedSelect(const table::FileAccess& access) {
  ui::message("SQL Syntax Error: " + access.errorText(), "SQL Sytax Error", Icon::Exclamation);
}

ui::Control& billingPeriodOption(ui::Window& w, std::string name, std::string text, ui::Binding binding) {
  // `name` is passed on as a copy because the radio names below are still built from it; `text`
  // and `binding` are not needed again and are moved.
  ui::Control& option = w.option(name, std::move(text), std::move(binding));
  w.radio(option, name + "_W", "Weekly", "W");
  w.radio(option, name + "_F", "Fortnightly", "F");
  w.radio(option, name + "_M", "Monthly", "M");
  return option;
}

void inGroup(ui::Window& w, const ui::Control& group, std::initializer_list<const char*> names) {
  for (const char* name : names) w[name].parent = group.id;
}

std::string longDate(Date d) { return format(d.value(), kLongDate); }

}  // namespace vok::accounts
