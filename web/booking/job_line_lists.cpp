// The shared declaration of the lists of a job's extra legs and containers.
#include "web/booking/job_line_lists.h"

#include "web/booking/job_lines.h"

namespace vok::booking {

namespace {
// The whole job in one table: a job has at most 255 positions of each kind.
constexpr std::size_t kJobLinesAtOnce = 1000;
}  // namespace

web::ListColumn jobLineColumn(const char* caption, const char* field, const char* sqlColumn, int sort,
                              const char* tipWords) {
  return web::sortedColumn(caption, field, sqlColumn, sort, std::string("UPPER(") + sqlColumn + ")",
                           tipWords);
}

std::shared_ptr<web::ListDecl> jobLineList(const char* procedure, const char* table, const char* keyField,
                                           const char* formPage, Permission right) {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = procedure;
  l->table = table;
  l->keyField = keyField;
  l->keyColumn = "ID";
  l->uniqueColumns = {"ID"};
  l->defaultOrder = "JOB_NO, POSITION";
  l->pageSize = kJobLinesAtOnce;
  // The job of the booking form the list stands in, bound; none: nothing is listed. The
  // form's instance goes on with the list's requests (sorts, row clicks, its record forms
  // and the refreshes after them).
  l->carry = {kLinesOfForm};
  l->filter = [](web::RequestContext& ctx) -> std::optional<web::ListFilter> {
    const auto job = formJob(ctx);
    if (!job) return std::nullopt;
    return web::ListFilter{"JOB_NO = ?", {static_cast<long long>(*job)}};
  };
  l->allowed = [right](web::RequestContext& ctx) { return permitted(ctx, right); };
  l->formPage = formPage;
  l->insertText = "Insert";
  l->changeText = "Change";
  l->deleteText = "Delete";
  l->deleteQuestion = "Are you sure you want to delete this record?";
  return l;
}

}  // namespace vok::booking
