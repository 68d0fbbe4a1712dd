#pragma once
// The `GLO.` globals of the global library.
//
// Values set while a program starts (options, connection, halt flag) are one copy per
// process, written on the program's first thread before it starts other threads. The
// login values (`GLO.LOGIN_ID`, `GLO.LOGIN_NAME`, `GLO.LOGIN_BRANCH`,
// `GLO.LOGIN_EMAIL_ADDR`) name the fields of the desktop's login (programSession(),
// platform/base/session.h); a web request has a login of its own and reads no GLO.
//
// The blocks that callers fill right before the call that reads them (the e-mail block,
// the scratch results) are one copy per thread, so two threads sending mail at once
// never mix their recipients. A report's output choices are not here: each run is handed
// its own (report::ReportOutput). The period dates are per thread too,
// seeded from the last dates that any thread published (see publishPeriodDates()).
#include <cstdint>

#include "platform/base/date_time.h"
#include "platform/base/dec_field.h"
#include "platform/base/fixed_text.h"
#include "platform/base/session.h"

namespace vok::dict {

struct GloProcess {
  Text<1> SYSTEMHALT;
  Text<120> INI_FILE;
  Text<255> DBOWNER;
  Text<10> SYSTEM_VERSION;
  Text<1> MULTI_BRANCH;
  Text<1> USE_NUM_POOL;
  Text<1> MDT_SYSTEM;
  Text<1> ALLOW_JOB_PREALLOCATION;
  Text<1> POD_REQUIRED;
  Text<1> HIDE_ACCEPT_TIME;
  Text<1> DISPLAY_PU_COY;
  Text<1> DISPLAY_DEL_COY;
  Text<1> HIDE_COST_CENTRE;
  Text<1> ENABLE_CONTAINERS;
  Text<1> ENABLE_DIMENSIONS;
  Text<1> MYOB_INV_DUMP;
  Text<20> WH_INTERFACE;
  Text<20> WH_INV_OPTION;
  Text<1> UPDATE_COMPLETEDJOBS;
};

struct GloPeriod {
  std::int32_t CURR_PERIOD = 0;
  Date DATE1, DATE2, DATE3, DATE4, DATE5, DATE6, DATE7, DATE8, DATE9, DATE10, DATE11, DATE12, DATE13;
};

struct GloThread : GloPeriod {
  ZText<255> ANYSTRING;
  Text<255> EXPORT_FILE_NAME;
  // E-mail block.
  ZText<255> EMAILTO, EMAILCC, EMAILBCC, EMAILFROM, EMAILSUBJECT, EMAILFILELIST;
  ZText<1024> EMAILMESSAGETEXT;
  ZText<80> EMAILSERVER, DOMAINNAME;
  std::uint16_t EMAILPORT = 0;
  std::uint8_t EMAILSILENT = 0;
  std::uint8_t FIRSTTIME = 0;
  Dec<9, 2> AMT_ALLOCATED;
};

GloProcess& gloProcess();

// The view that code names `GLO`: the thread's own blocks plus references to the
// process-wide values.
struct GloView : GloThread {
  GloView();
  GloProcess& shared;
  Text<1>& SYSTEMHALT;
  Text<120>& INI_FILE;
  Text<255>& DBOWNER;
  Text<10>& SYSTEM_VERSION;
  Text<1>& MULTI_BRANCH;
  Text<1>& USE_NUM_POOL;
  Text<1>& MDT_SYSTEM;
  Text<1>& ALLOW_JOB_PREALLOCATION;
  Text<1>& POD_REQUIRED;
  Text<1>& HIDE_ACCEPT_TIME;
  Text<1>& DISPLAY_PU_COY;
  Text<1>& DISPLAY_DEL_COY;
  Text<1>& HIDE_COST_CENTRE;
  Text<1>& ENABLE_CONTAINERS;
  Text<1>& ENABLE_DIMENSIONS;
  Text<1>& MYOB_INV_DUMP;
  Text<20>& WH_INTERFACE;
  Text<20>& WH_INV_OPTION;
  Text<1>& UPDATE_COMPLETEDJOBS;
  Text<12>& LOGIN_ID;
  Text<30>& LOGIN_NAME;
  Text<3>& LOGIN_BRANCH;
  Text<60>& LOGIN_EMAIL_ADDR;
};

// Makes the calling thread's period dates the ones later threads start with.
void publishPeriodDates();

// The calling thread's own globals as a new thread has them (the e-mail block empty, the period dates the
// last published).
void resetThreadGlobals();

}  // namespace vok::dict

extern thread_local vok::dict::GloView GLO;
