// The job's shipment lines (BrowseINV_DETAIL), listed inside the client's and the
// agent's job forms: read only, every line of the job the form shows, only while that
// job is the session's own.
#include <memory>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/inv_detail.h"
#include "platform/base/picture.h"
#include "platform/web/html.h"
#include "web/portal/job_pages.h"

namespace vok::portal {

using dict::INV_DETAIL_Record;

bool jobOwnedBy(std::uint32_t job, JobOwnerField field, std::string_view owner) {
  table::Rows<dict::INV_Record> jobs;
  jobs.where(table::eq(&dict::INV_Record::JOB_NO, job) && table::eq(field, owner));
  return jobs.exists().found;
}

std::shared_ptr<const web::ListDecl> shipmentLinesList(JobOwnerField ownerField, SessionOwner owner) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "BrowseINV_DETAIL";
  l->keyedBy(&INV_DETAIL_Record::POSITION);
  l->uniqueBy(&INV_DETAIL_Record::JOB_NO, &INV_DETAIL_Record::POSITION);
  // Every value stands as its picture shows it, zero included (0, 0.0, 0.000); plain
  // headings: the lines stand in their job's order.
  const auto shown = [](const char* picture) {
    return [pic = std::string(picture)](std::string_view v) { return format(v, pic); };
  };
  using web::plainColumn;
  l->columns = {plainColumn("Description", &INV_DETAIL_Record::DESCRIPTION),
                plainColumn("Equipment Type", &INV_DETAIL_Record::CONT_TYPE),
                plainColumn("Container No.", &INV_DETAIL_Record::CONTAINER_NO),
                plainColumn("Bill Of Lading", &INV_DETAIL_Record::BILL_OF_LADING),
                plainColumn("Items", &INV_DETAIL_Record::ITEMS, shown("@n4")),
                plainColumn("Weight", &INV_DETAIL_Record::WEIGHT, shown("@n8.1")),
                plainColumn("Cubic Metres", &INV_DETAIL_Record::CUBIC, shown("@n7.3")),
                plainColumn("Truck Registration", &INV_DETAIL_Record::TRUCK_REG)};
  l->orderedBy(&INV_DETAIL_Record::JOB_NO, &INV_DETAIL_Record::POSITION);
  l->emptyText = "No Shipment Lines found";
  // A row click names the job the form showed; the filter checks it is the session's.
  l->carry = {kShownJob};
  l->filter = [ownerField,
               owner = std::move(owner)](web::RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string who = owner(ctx);
    const std::string job(web::clipRight(ctx.value(kShownJob)));
    if (who.empty() || job.empty() || job.size() > 10 || job.find_first_not_of("0123456789") != job.npos)
      return std::nullopt;
    const unsigned long long asked = std::stoull(job);
    if (asked > 0xFFFFFFFFull) return std::nullopt;
    const auto number = static_cast<std::uint32_t>(asked);
    if (!jobOwnedBy(number, ownerField, who)) return std::nullopt;
    return table::eq(&INV_DETAIL_Record::JOB_NO, number);
  };
  return l;
}

}  // namespace vok::portal
