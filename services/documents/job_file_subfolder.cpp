/*
 * Cuts the decimal digits as text, so 1000000 gives "1/000" but 1000 gives "0/1".
 */
#include "services/documents/job_file_subfolder.h"

std::string JobFileSubfolder(std::uint32_t jobNo) {
  const std::string digits = std::to_string(jobNo);
  const std::size_t n = digits.size();
  if (n > 6) return digits.substr(0, n - 6) + "/" + digits.substr(n - 6, 3);
  if (n >= 4) return "0/" + digits.substr(0, n - 3);
  return "0/0";
}
