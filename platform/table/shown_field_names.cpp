/*
 * Keeps one thread-local function that the constructor replaces and the destructor restores, so
 * nested objects must end in reverse order, on their own thread.
 */
#include "platform/table/shown_field_names.h"

#include <utility>

namespace vok::table {

namespace {
thread_local FieldShownAs shownAsOnThread;
}

ShownFieldNames::ShownFieldNames(FieldShownAs shownAs) : previous_(std::move(shownAsOnThread)) {
  shownAsOnThread = std::move(shownAs);
}

ShownFieldNames::~ShownFieldNames() { shownAsOnThread = std::move(previous_); }

const FieldShownAs& ShownFieldNames::current() { return shownAsOnThread; }

}  // namespace vok::table
