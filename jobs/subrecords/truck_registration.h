#pragma once
// Whether a job's driver lines carry a truck registration: the typed registration is
// looked up among the job's `INV_DRIV` rows as a bound value (the thread's `INV_DRIV`
// buffer is left as it was).
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::jobs {

enum class RegistrationCheck { Carried, NotCarried, Failed };

struct RegistrationLookup {
  RegistrationCheck result;
  std::string statement;  // the statement sent (for the error message)
};

RegistrationLookup checkTruckRegistration(std::uint32_t jobNo, std::string_view registration);

}  // namespace vok::jobs
