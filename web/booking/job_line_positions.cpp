// New positions of a job's lines, taken with the job's lines locked.
#include "web/booking/job_line_positions.h"

#include <string>

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

namespace {

constexpr int kLastLinePosition = 255;  // a position is one byte

// The highest position of the job's lines, FOR UPDATE inside the caller's transaction:
// a second insert for the job waits here until the first is committed. nullopt when
// the read failed.
std::optional<int> readHighestLine(std::string_view sqlTable, std::uint32_t jobNo, bool lock) {
  db::Statement st;
  if (!st.run("SELECT POSITION FROM " + std::string(sqlTable) +
                  " WHERE JOB_NO = ? ORDER BY POSITION DESC LIMIT 1" + (lock ? " FOR UPDATE" : ""),
              {static_cast<long long>(jobNo)}))
    return std::nullopt;
  if (!st.fetch()) return st.failed() ? std::nullopt : std::optional<int>(0);
  return static_cast<int>(db::integerOf(st, "POSITION").value_or(0));
}

}  // namespace

int highestLinePosition(std::string_view sqlTable, std::uint32_t jobNo) {
  return readHighestLine(sqlTable, jobNo, false).value_or(0);
}

int nextLinePosition(const LinePositions& lines, int highest) {
  const int next = highest < lines.first ? lines.first : highest + 1;
  return next > kLastLinePosition ? 0 : next;
}

web::WriteResult insertLineAtNextPosition(web::RequestContext& ctx, web::FormCall& call,
                                          table::FileAccess& access, const LinePositions& lines,
                                          std::uint32_t jobNo, void (*setPosition)(int)) {
  db::Work work;
  const auto highest = readHighestLine(lines.sqlTable, jobNo, true);
  if (!work.step(highest.has_value())) {
    const db::Outcome failed = work.finish();
    if (failed.deadlocked()) return web::WriteResult::TryAgain;
    call.fail(lines.field, "The record could not be saved. Please try again.");
    return web::WriteResult::Failed;
  }
  const int position = nextLinePosition(lines, *highest);
  if (position == 0) {
    work.refuse("Position", lines.full);
    (void)work.finish();
    call.fail(lines.field, lines.full);
    return web::WriteResult::Failed;
  }
  setPosition(position);
  if (work.step(access.tryInsert().done())) jobLinesChanged(ctx, jobNo);
  const db::Outcome outcome = work.finish();
  if (outcome) return web::WriteResult::Done;
  if (outcome.deadlocked() || access.dbError().kind == db::ErrorKind::Deadlock)
    return web::WriteResult::TryAgain;
  if (!call.failed()) call.fail(lines.field, "The record could not be saved. Please try again.");
  return web::WriteResult::Failed;
}

}  // namespace vok::booking
