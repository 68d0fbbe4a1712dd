#pragma once
// SERVICE rows straight in the table, for tests that look past the windows.
#include <string>

namespace vok::test {

void addService(const std::string& code, const std::string& descr);
// A service's description as stored ("<none>" when there is no such service).
std::string storedServiceDescr(const std::string& code);

}  // namespace vok::test
