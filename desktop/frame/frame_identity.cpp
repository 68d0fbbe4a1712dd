/*
 * Works out what the frame shows and keeps about the operator and the database: two functions that
 * only handle text, and one that reads a table and writes a global.
 */
#include "desktop/frame/frame_identity.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/sysuser.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"

namespace vok::desktop {

std::string operatorCaption(std::string_view designed, std::string_view name, std::string_view loginId) {
  return std::string(designed) + " - " + clip(left(name)) + " (" + clip(left(loginId)) + ")";
}

std::string companyOfConnection(std::string_view connectionString) {
  // Pairs "key=value;" with the value perhaps in braces ("}}" a brace of the value).
  std::size_t at = 0;
  while (at < connectionString.size()) {
    const std::size_t eq = connectionString.find('=', at);
    if (eq == std::string_view::npos) break;
    const std::string key = upper(clip(left(connectionString.substr(at, eq - at))));
    std::string value;
    std::size_t next = eq + 1;
    if (next < connectionString.size() && connectionString[next] == '{') {
      for (++next; next < connectionString.size(); ++next) {
        if (connectionString[next] == '}') {
          // A doubled brace adds one brace and the value goes on: {a}}b;c} gives a}b;c, since a
          // semicolon inside braces does not end the value.
          if (next + 1 < connectionString.size() && connectionString[next + 1] == '}') {
            value += '}';
            ++next;
            continue;
          }
          ++next;
          break;
        }
        value += connectionString[next];
      }
      next = connectionString.find(';', next);
    } else {
      const std::size_t end = connectionString.find(';', next);
      // Without a further semicolon, end is npos and the value runs to the end of the string; the
      // npos in next then ends the loop.
      value = std::string(connectionString.substr(next, end == std::string_view::npos ? end : end - next));
      next = end;
    }
    if (key == "DATABASE" || key == "DB") return value;
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return {};
}

bool readLoginBranch(std::string_view loginId) {
  dict::SYSUSER_Record user;
  const table::RowRead read = table::Rows<dict::SYSUSER_Record>()
                                  .where(table::eq(&dict::SYSUSER_Record::LOGIN, clip(loginId)))
                                  .first(user);
  // A failed read and a missing row differ: with no row the result is still true and LOGIN_BRANCH
  // keeps its old value, so MainFrame::finishOpening blanks it first.
  if (read.failed) return false;
  if (read.found) GLO.LOGIN_BRANCH = user.BRANCH_ACCESS.clip();
  return true;
}

}  // namespace vok::desktop
