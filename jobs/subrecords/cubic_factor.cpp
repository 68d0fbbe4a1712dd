/*
 * Tries the client's own row before the service's, with both codes clipped before they serve as
 * keys; a missing row and a zero factor fall through alike.
 */
#include "jobs/subrecords/cubic_factor.h"

#include "dictionary/reads/custcubconv.h"
#include "dictionary/reads/service.h"
#include "platform/base/text_util.h"

namespace vok::jobs {

int cubicConversionFactor(std::string_view clientCode, std::string_view service) {
  const std::string client = clip(clientCode), code = clip(service);
  if (dict::readRow(CUSTCUBCONV, client, code) && CUSTCUBCONV.CUB_CONV != 0) return CUSTCUBCONV.CUB_CONV;
  return dict::readRow(SERVICE, code) ? SERVICE.CUB_CONV : 0;
}

}  // namespace vok::jobs
