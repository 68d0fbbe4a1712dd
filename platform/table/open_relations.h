#pragma once
// A set of relation objects held open for as long as a window (or any other user)
// needs them: they are opened in the order given, and exactly those that opened are
// closed again, last first, when the object goes (or on close()).
#include <span>
#include <vector>

#include "platform/table/relation_access.h"

namespace vok::table {

class OpenRelations {
 public:
  // Opens each relation in turn and stops at the first that does not open.
  explicit OpenRelations(std::span<RelationAccess* const> relations);
  ~OpenRelations();
  OpenRelations(const OpenRelations&) = delete;
  OpenRelations& operator=(const OpenRelations&) = delete;

  // True when every relation given opened.
  bool ok() const { return ok_; }

  // Closes those that opened, last first; a second call closes nothing.
  void close();

 private:
  std::vector<RelationAccess*> opened_;
  bool ok_ = true;
};

}  // namespace vok::table
