#pragma once
// What the two lists of a job's lines (extra legs, containers) share: their key, their
// order, their filter (the job of the booking form they stand in, bound) and their record
// buttons.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/web/list_engine.h"
#include "web/booking/booking_pages.h"

namespace vok::booking {

// The job of the booking form a job-line list stands in (none: nothing is listed).
std::optional<std::uint32_t> jobOfLineList(web::RequestContext& ctx);

// The record buttons, the page size and the carried form instance of a job-line list, for
// a login holding `right`.
void shareJobLineList(web::ListDecl& l, const char* formPage, Permission right);

// A list of the booking form job's rows of `Record`'s table (key ID), in position order by
// default, with Insert, Change and Delete opening `formPage`, for a login holding `right`.
template <class Record>
std::shared_ptr<web::ListDecl> jobLineList(const char* procedure, const char* formPage, Permission right) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->keyedBy(&Record::ID);
  l->orderedBy(&Record::JOB_NO, &Record::POSITION);
  l->filter = [](web::RequestContext& ctx) -> std::optional<web::ListFilter> {
    const auto job = jobOfLineList(ctx);
    if (!job) return std::nullopt;
    return table::eq(&Record::JOB_NO, *job);
  };
  shareJobLineList(*l, formPage, right);
  return l;
}

}  // namespace vok::booking
