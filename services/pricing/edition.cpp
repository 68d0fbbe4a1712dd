// The edition is the CONFIG option "System Version", read when it is needed so that
// pricing does not depend on the start-up globals being loaded.
#include "dictionary/reads/config.h"
#include "dictionary/tables/config.h"
#include "services/pricing/charge_run.h"
#include "services/pricing/pricing.h"
#include "services/pricing/sql_rows.h"

namespace vok::services {

bool isSiteEdition() {
  if (!vok::dict::readRow(CONFIG, "System Version").found) return false;
  return namesSiteEdition(CONFIG);
}

bool namesSiteEdition(const dict::CONFIG_Record& option) {
  return sameName(option.PARAMETERVALUE.clip(), "ZENTA");
}

}  // namespace vok::services
