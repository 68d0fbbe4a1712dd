#pragma once
// The rows conditions of the row-query kit pick on the real server, by a whole-number
// field of each (its key): what a list filtered by them shows, whatever SQL they make.
#include <gtest/gtest.h>

#include <set>

#include "platform/table/row_query.h"

namespace vok::test {

template <class Record, class T>
std::set<long long> pickedRows(const table::Where<Record>& conditions, T Record::*key) {
  table::Rows<Record> rows;
  rows.where(conditions);
  std::set<long long> out;
  for (Record r{}; rows.next(r);) out.insert(static_cast<long long>(r.*key));
  EXPECT_FALSE(rows.failed()) << rows.error().describe();
  return out;
}

}  // namespace vok::test
