#pragma once
// What the accounting reports share: the company row, the page header of the listing
// reports, the amount pictures, the billing-period option of their windows and the
// message for a select the server refuses.
#include <array>
#include <initializer_list>
#include <string>

#include "dictionary/tables/control.h"
#include "platform/base/date.h"
#include "platform/report/report_layout.h"
#include "platform/table/file_access.h"
#include "platform/table/record_member.h"
#include "platform/ui/window.h"

namespace vok::accounts {

// Client amounts (9 digits, 2 places) and sums over the database (11 digits): two
// decimals, thousands separators, a leading minus.
inline constexpr const char* kAmount = "@n-13.2";
inline constexpr const char* kBigAmount = "@n-16.2";
// Dates as day, three-letter month, four-digit year ("14 DEC 2026").
inline constexpr const char* kLongDate = "@d8";

inline const report::Font kHeading{"Arial", 12, true};
inline const report::Font kBody{"Arial", 9};
inline const report::Font kBold{"Arial", 9, true};

// The company's message lines that head its invoices and statements, in order.
inline const std::array<table::MemberField, 4> kInvoiceMessages{
    &dict::CONTROL_Record::INV_MSG1, &dict::CONTROL_Record::INV_MSG2, &dict::CONTROL_Record::INV_MSG3,
    &dict::CONTROL_Record::INV_MSG4};

// The page header of a listing: "Date:" and the report date on the left, the company
// name in the middle, "Page:" and the number on the right, the title under the company
// name. Answers the y under the title.
double titleBlock(report::Band& header, double width, ui::Binding reportDate, const char* datePicture,
                  ui::Binding title, const char* dateLabel = "Date:", const char* pageLabel = "Page:");

// Tells the operator that the server refused the report's main select ("SQL Syntax
// Error: " and its message); the report goes on with no rows.
void reportRefusedSelect(const table::FileAccess& access);

// The billing-period choice of the report windows: "Weekly", "Fortnightly", "Monthly"
// as 'W', 'F', 'M'.
ui::Control& billingPeriodOption(ui::Window& w, std::string name, std::string text, ui::Binding binding);

// Puts the named controls of `w` inside `group` (a box with a caption).
void inGroup(ui::Window& w, const ui::Control& group, std::initializer_list<const char*> names);

// The ageing date of the period: "dd MON yyyy" text of a date.
std::string longDate(Date d);

}  // namespace vok::accounts
