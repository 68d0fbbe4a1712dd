// The job's shipment lines (BrowseINV_DETAIL), listed inside the client's and the
// agent's job forms: read only, every line of the job the form shows, only while that
// job is the session's own.
#include <memory>

#include "platform/base/picture.h"
#include "platform/web/html.h"
#include "web/portal/job_pages.h"

namespace vok::portal {

std::shared_ptr<const web::ListDecl> shipmentLinesList(const std::string& ownerColumn, SessionOwner owner) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "BrowseINV_DETAIL";
  l->table = "inv_detail";
  l->keyField = "IDET:POSITION";
  l->keyColumn = "POSITION";
  l->uniqueColumns = {"JOB_NO", "POSITION"};
  // Every value stands as its picture shows it, zero included (0, 0.0, 0.000).
  auto column = [](const char* caption, const char* field, const char* sqlColumn, int sort,
                   const char* sortExpression, const char* picture = nullptr) {
    web::ListColumn c;
    c.caption = caption;
    c.field = field;
    c.column = sqlColumn;
    c.sortNumber = sort;
    c.sortExpression = sortExpression;
    if (picture) c.format = [pic = std::string(picture)](std::string_view v) { return format(v, pic); };
    c.sortable = false;  // plain headings: the lines stand in their job's order
    return c;
  };
  l->columns = {column("Description", "IDET:DESCRIPTION", "DESCRIPTION", 3, "UPPER(DESCRIPTION)"),
                column("Equipment Type", "IDET:CONT_TYPE", "CONT_TYPE", 4, "UPPER(CONT_TYPE)"),
                column("Container No.", "IDET:CONTAINER_NO", "CONTAINER_NO", 5, "UPPER(CONTAINER_NO)"),
                column("Bill Of Lading", "IDET:BILL_OF_LADING", "BILL_OF_LADING", 6, "UPPER(BILL_OF_LADING)"),
                column("Items", "IDET:ITEMS", "ITEMS", 8, "ITEMS", "@n4"),
                column("Weight", "IDET:WEIGHT", "WEIGHT", 7, "WEIGHT", "@n8.1"),
                column("Cubic Metres", "IDET:CUBIC", "CUBIC", 9, "CUBIC", "@n7.3"),
                column("Truck Registration", "IDET:TRUCK_REG", "TRUCK_REG", 10, "UPPER(TRUCK_REG)")};
  l->defaultOrder = "JOB_NO, POSITION";
  l->emptyText = "No Shipment Lines found";
  // A row click names the job the form showed; the filter checks it is the session's.
  l->carry = {kShownJob};
  l->filter = [ownerColumn,
               owner = std::move(owner)](web::RequestContext& ctx) -> std::optional<web::ListFilter> {
    const std::string who = owner(ctx);
    const std::string job(web::clipRight(ctx.value(kShownJob)));
    if (who.empty() || job.empty() || job.size() > 10 || job.find_first_not_of("0123456789") != job.npos)
      return std::nullopt;
    return web::ListFilter{
        "JOB_NO = ? AND EXISTS (SELECT 1 FROM inv WHERE inv.JOB_NO = ? AND inv." + ownerColumn + " = ?)",
        {std::stoull(job), std::stoull(job), who}};
  };
  return l;
}

}  // namespace vok::portal
