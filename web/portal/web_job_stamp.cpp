#include "web/portal/web_job_stamp.h"

#include "dictionary/tables/inv.h"

namespace vok::portal {

void stampWebJob(web::RequestContext& ctx) {
  // The request's own login, never the program's.
  INV.CONTACT = ctx.login().LOGIN_NAME.clip();
  INV.BOOKED_BY = ctx.login().LOGIN_ID.clip();
  INV.BOOKED_VIA = "W";
  INV.STATUS.clear();
  INV.QUOTED_JOB.clear();
  INV.CHANNEL_NUM = 0;
  INV.JOB_SOURCE = "Local";
  INV.TO_ACTION = "D";
  INV.DATE_CREATED = Date::today();
  INV.TIME_CREATED = Time::now();
}

}  // namespace vok::portal
