#pragma once
// The data of the agent portal's job tests: two agents' web users (Alice of AGT1 and
// Bert of AGT2, both "Secret-1") and jobs handed to each, with shipment lines and packs.
#include <gtest/gtest.h>

#include <string>

#include "tests/web/job_fixture.h"

namespace vok::test::agents {

using jobs::one;
using jobs::sql;

// A job handed to `agent`, dated `daysAgo` before today, in the company's rules (class,
// type, channel, client and delivery action as the office books them).
inline void addAgentJob(std::uint32_t jobNo, const char* agent, int daysAgo, const char* reference) {
  sql("INSERT INTO inv (JOB_NO, AGENT_CODE, CLIENT_CODE, JOB_DATE, JOB_SOURCE, JOB_TYPE, TO_ACTION, "
      "CHANNEL_NUM, REFERENCE, XREF_JOB_NO, FR_DET1, FR_LOC, TO_DET1, TO_LOC, ITEMS, WEIGHT, CUBIC, "
      "DRIVER_INSTR, SERVICE_TYPE, INV_CHG) VALUES (?, ?, 'B10', ?, 'Import', 'FCL', 'D', 0, ?, 'X-1', "
      "'Wharf 5', 'PORT BOTANY', 'Beta Pty', 'SOUTH BANK', 3, 1234.5, 2.5, 'Gate B', 'Sea freight', 99.50)",
      {jobNo, std::string(agent), (Date::today() - daysAgo).toSql(), std::string(reference)});
}

inline void loadAgentFixture() {
  emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "WEBFORM", "SECLOGINFAIL", "INV", "INV_DRIV",
               "INV_DETAIL", "INV_PACKID", "INV_TRIGGERS", "INV_AUDIT", "PUDELADDR"});
  sql("INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, COMPANY_NAME) "
      "VALUES (21, 'agt1', 'alice', ?, 'A', 'Alice', 'First Agents'), "
      "(22, 'AGT2', 'bert', ?, 'A', 'Bert', 'Second Agents')",
      {jobs::passwordHash(), jobs::passwordHash()});
  addAgentJob(501, "AGT1", 1, "ALICE-WAITING");
  addAgentJob(502, "AGT1", 2, "ALICE-CUSTOMS");
  addAgentJob(503, "AGT1", 40, "ALICE-OLD");
  addAgentJob(601, "AGT2", 1, "BERT-ONE");
  sql("UPDATE inv SET CUSTOM_ARRIVAL_DATE = ?, CUSTOM_ARRIVAL_TIME = '08:15:00' WHERE JOB_NO = 502",
      {(Date::today() - 1).toSql()});
  sql("INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, CONTAINER_NO, ITEMS, WEIGHT, CUBIC) VALUES "
      "(501, 1, 'Machine parts', 'ALICE-CONT', 2, 1234.5, 0), (601, 1, 'Bert cargo', 'BERT-CONT', 1, 5, 1)");
  sql("INSERT INTO inv_packid (JOB_NO, PACK_ID, ITEMS, WEIGHT, CUBIC, LENGTH, HEIGHT_UOM) VALUES "
      "(501, 'ALICE-PACK', 1, 12.5, 1.5, 12.5, 'cm'), (601, 'BERT-PACK', 1, 1, 1, 1, 'cm')");
}

}  // namespace vok::test::agents
