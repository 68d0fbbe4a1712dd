/*
 * The list of opened relations is the only record of what must be closed: it grows as each one
 * opens and shrinks as each one closes.
 */
#include "platform/table/open_relations.h"

#include "platform/table/levels.h"

namespace vok::table {

OpenRelations::OpenRelations(std::span<RelationAccess* const> relations) {
  opened_.reserve(relations.size());
  for (RelationAccess* r : relations) {
    if (r->open() != Level::Benign) {
      ok_ = false;
      return;
    }
    opened_.push_back(r);
  }
}

OpenRelations::~OpenRelations() { close(); }

void OpenRelations::close() {
  while (!opened_.empty()) {
    opened_.back()->close();
    opened_.pop_back();
  }
}

}  // namespace vok::table
