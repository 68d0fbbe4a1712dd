// New positions of a job's lines, taken with the job's lines locked.
#include "web/booking/job_line_positions.h"

#include <optional>
#include <string>

#include "platform/db/work.h"
#include "platform/table/record_copy.h"
#include "web/booking/job_lines.h"

namespace vok::booking {

namespace {

constexpr int kLastLinePosition = 255;  // a position is one byte
constexpr const char* kLineNotSaved = "The record could not be saved. Please try again.";

// The highest position of the job's lines (0: none), read through the table's access
// object with its buffer kept as it was; with `lock`, FOR UPDATE inside the caller's
// transaction, so a second insert for the job waits here until the first is committed.
// nullopt when the read failed.
std::optional<int> readHighestLine(const LinePositions& lines, std::uint32_t jobNo, bool lock) {
  table::FileAccess& access = lines.access();
  const table::RecordCopy kept(access.buffer(), access.meta().recordSize);
  std::optional<int> highest;
  if (access
          .sendSql("SELECT POSITION FROM " + std::string(lines.sqlTable) +
                       " WHERE JOB_NO = ? ORDER BY POSITION DESC LIMIT 1" + (lock ? " FOR UPDATE" : ""),
                   {static_cast<long long>(jobNo)})
          .done())
    highest = access.nextRow().done() ? lines.position() : 0;
  kept.copyTo(access.buffer());
  return highest;
}

int nextAfter(const LinePositions& lines, int highest) {
  const int next = highest < lines.first ? lines.first : highest + 1;
  return next > kLastLinePosition ? 0 : next;
}

}  // namespace

int proposedLinePosition(const LinePositions& lines, std::uint32_t jobNo) {
  return nextAfter(lines, readHighestLine(lines, jobNo, false).value_or(0));
}

web::WriteResult insertLineAtNextPosition(web::RequestContext& ctx, web::FormCall& call,
                                          const LinePositions& lines, std::uint32_t jobNo) {
  table::FileAccess& access = lines.access();
  db::Work work;
  const auto highest = readHighestLine(lines, jobNo, true);
  if (!highest) {
    const bool deadlock = access.dbError().kind == db::ErrorKind::Deadlock;
    work.refuse("Position", kLineNotSaved);
    (void)work.finish();
    if (deadlock) return web::WriteResult::TryAgain;
    call.fail(lines.field, kLineNotSaved);
    return web::WriteResult::Failed;
  }
  const int position = nextAfter(lines, *highest);
  if (position == 0) {
    work.refuse("Position", lines.full);
    (void)work.finish();
    call.fail(lines.field, lines.full);
    return web::WriteResult::Failed;
  }
  lines.setPosition(position);
  if (work.step(access.tryInsert().done())) {
    if (const std::string refusal = jobLinesChanged(ctx, jobNo); !refusal.empty()) {
      work.refuse("Job", refusal);
      call.fail(lines.field, refusal);
    }
  }
  const db::Outcome outcome = work.finish();
  if (outcome) return web::WriteResult::Done;
  if (outcome.deadlocked() || access.dbError().kind == db::ErrorKind::Deadlock)
    return web::WriteResult::TryAgain;
  if (!call.failed()) call.fail(lines.field, kLineNotSaved);
  return web::WriteResult::Failed;
}

}  // namespace vok::booking
