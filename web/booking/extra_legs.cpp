// The extra legs of the job being booked: BrowseINV_FOJ and UpdateINV_FOJ.
#include "web/booking/extra_legs.h"

#include <memory>
#include <string>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_foj.h"
#include "platform/web/record_page.h"
#include "web/booking/booking_pages.h"
#include "web/booking/job_line_forms.h"
#include "web/booking/job_line_lists.h"
#include "web/booking/job_line_positions.h"
#include "web/booking/job_lines.h"
#include "web/portal/job_form_takeovers.h"

namespace vok::booking {

using dict::INV_FOJ_Record;
using web::FormCall;
using web::FormField;
using web::RequestContext;

namespace {

constexpr int kFirstExtraLeg = 3;  // positions 1 and 2 are the job's own pick-up and delivery

const LinePositions& legPositions() {
  static const LinePositions p{"inv_foj",
                               kFirstExtraLeg,
                               &INV_FOJ_Record::POSITION,
                               "No further leg can be added: the job's legs take every position up to 255.",
                               []() -> table::FileAccess& { return ACCESS_INV_FOJ; },
                               [] { return static_cast<int>(INV_FOJ.POSITION); },
                               [](int position) { INV_FOJ.POSITION = static_cast<std::uint8_t>(position); }};
  return p;
}

// The service of the job as stored; blank when it has no row yet (a new booking).
std::string storedJobService(std::uint32_t job) {
  auto stored = std::make_unique<dict::INV_Record>();
  return dict::readRow(*stored, job).found ? std::string(stored->SERVICE.clip()) : std::string();
}

}  // namespace

std::shared_ptr<const web::ListDecl> extraLegList() {
  using dict::INV_FOJ_Record;
  using web::sortedColumn;
  auto l = jobLineList<INV_FOJ_Record>("BrowseINV_FOJ", "UpdateINV_FOJ", Permission::ExtraJobLegs);
  l->columns = {sortedColumn("Suburb/Town", &INV_FOJ_Record::TO_LOC, 2, "TO_LOC"),
                sortedColumn("Company Name", &INV_FOJ_Record::TO_DET1, 1, "TO DET 1"),
                sortedColumn("Address 1", &INV_FOJ_Record::TO_DET2, 3, "TO DET 2"),
                sortedColumn("Address 2", &INV_FOJ_Record::TO_DET3, 4, "TO DET 3"),
                sortedColumn("Address 3", &INV_FOJ_Record::TO_DET4, 5, "TO DET 4")};
  return l;
}

std::shared_ptr<const web::FormDecl> extraLegForm() {
  using R = INV_FOJ_Record;
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateINV_FOJ";
  f->heading = "Update Extra Job Legs";
  f->tabStyle = 2;
  f->cancelButton = true;
  web::RecordPage<R> page(*f, ACCESS_INV_FOJ, INV_FOJ);
  page.key(&R::ID, R::ID_KEY);
  const JobLineForm<R> line{&R::JOB_NO, &R::TO_LOC};
  // A changed leg takes no position another leg of the job holds.
  bindToFormJob(*f, page, line, Permission::ExtraJobLegs,
                [](RequestContext&, FormCall& call, const web::RecordPage<R>::Change& change) {
                  ACCESS_INV_FOJ.setPosition(&change.stored);  // the leg itself is no duplicate of itself
                  if (ACCESS_INV_FOJ.duplicateKeyTest(R::JOB_NO_KEY))
                    call.fail(&R::POSITION,
                              "Creates Duplicate Record on JOB_NO_KEY --> Job Number, Position");
                });

  // A new leg's position is given when it is written (one above the job's highest).
  // A changed leg's position is 3 or more (1 and 2 are the job's own pick-up and delivery).
  FormField position = page.field(&R::POSITION, "Position", "@n3", "From 3 to 255");
  position.readOnlyOnInsert = true;
  position.number = FormField::NumberEntry{.min = Decimal(kFirstExtraLeg)};
  FormField suburb = page.field(&R::TO_LOC, "Suburb/Town", "@s30");
  suburb.required = true;
  suburb.lookup = "SelectLOCFILE";
  suburb.takeLookup = [](RequestContext&, FormCall& call, std::string_view key) {
    return portal::takeSuburb(call, key, &R::TO_LOC);
  };
  FormField action = page.field(&R::TO_ACTION, "Action to perform");
  action.kind = web::FieldKind::Select;
  action.required = true;
  action.choices = [](RequestContext&) {
    return std::vector<std::pair<std::string, std::string>>{
        {"D", "Delivery"}, {"P", "Pickup"}, {"B", "Delivery & Pickup"}};
  };
  f->tabs = {
      {"Extra Job Leg",
       {page.shown(&R::JOB_NO, "Job Number", "@n_10"), position,
        page.field(&R::TO_DET1, "Company Name", "@s30"), page.field(&R::TO_DET2, "Address Line 1", "@s30"),
        page.field(&R::TO_DET3, "", "@s30"), page.field(&R::TO_DET4, "", "@s30"), suburb, action}}};
  // A new leg of the booking form's job, delivering unless the clerk chooses otherwise; the
  // position shown is the one it would take now.
  f->prime = [](RequestContext& ctx, FormCall& call) {
    const auto job = formJob(ctx);
    call.set(&R::JOB_NO, job ? std::to_string(*job) : std::string());
    const int next = job ? proposedLinePosition(legPositions(), *job) : 0;
    call.set(&R::POSITION, next > 0 ? std::to_string(next) : std::string());
    call.set(&R::TO_ACTION, "D");
  };
  // Written under the job its instance holds (never the request's) at the next free position.
  page.insert([line](RequestContext& ctx, FormCall& call, R& leg) {
    const std::uint32_t job = instanceJob(call, line);
    if (const std::string why = linesClosed(ctx, job); !why.empty()) {
      call.fail(line.shownAt, why);
      return web::WriteResult::Failed;
    }
    leg.ID = 0;
    leg.JOB_NO = job;
    // A client's new leg goes on the job's service (the form has none of its own), so it
    // never rides free and every road prices it alike. A new booking has no row yet: its
    // save gives its legs its service.
    leg.SERVICE = storedJobService(job);
    return insertLineAtNextPosition(ctx, call, legPositions(), job);
  });
  return f;
}

}  // namespace vok::booking
