#pragma once
// The entries of the drop lists the sub-record forms share, read from their tables in
// key order when a form opens.
#include <string>
#include <vector>

namespace vok::jobs {

// Every `CT.TYPE` of `CONTAINER_TYPE`, in `CT.PRIMARY_KEY` order.
std::vector<std::string> containerTypes();

// Every `RC.REASON_CODE` of `REASON_CODES` in code order, each with its description.
struct ReasonCode {
  std::string code;
  std::string description;
};
std::vector<ReasonCode> reasonCodes();

}  // namespace vok::jobs
