#include "jobs/subrecords/cubic_factor.h"

#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"

namespace vok::jobs {

int cubicConversionFactor(std::string_view clientCode, std::string_view service) {
  const std::string client = clip(clientCode), code = clip(service);
  if (ACCESS_CUSTCUBCONV.sendSql("SELECT * FROM custcubconv WHERE CLIENT_CODE = ? AND SERVICE = ?",
                                 {client, code}) == Level::Benign &&
      ACCESS_CUSTCUBCONV.nextRow() == Level::Benign && CUSTCUBCONV.CUB_CONV != 0)
    return CUSTCUBCONV.CUB_CONV;
  if (ACCESS_SERVICE.sendSql("SELECT * FROM service WHERE SERVICE = ?", {code}) == Level::Benign &&
      ACCESS_SERVICE.nextRow() == Level::Benign)
    return SERVICE.CUB_CONV;
  return 0;
}

}  // namespace vok::jobs
