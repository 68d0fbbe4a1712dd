#pragma once
// What the two lists of a job's lines (extra legs, containers) share: their columns,
// their filter (the job of the booking form they stand in, bound) and their record buttons.
#include <memory>

#include "platform/web/list_engine.h"
#include "web/booking/booking_pages.h"

namespace vok::booking {

// A column of a job-line list: sorted by the upper-cased text, shown as plain text.
web::ListColumn jobLineColumn(const char* caption, const char* field, const char* sqlColumn, int sort,
                              const char* tipWords);

// A list of the booking form job's rows of `table` (key "ID"), in position order by default,
// with Insert, Change and Delete opening `formPage`, for a login holding `right`.
std::shared_ptr<web::ListDecl> jobLineList(const char* procedure, const char* table, const char* keyField,
                                           const char* formPage, Permission right);

}  // namespace vok::booking
