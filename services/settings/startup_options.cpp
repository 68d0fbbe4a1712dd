/*
 * Reads the halt flag from the ini file, then connects, then copies the stored options into the
 * global flags. The order matters: a halted system must not reach the database, and the options
 * can be read only once a connection string exists. Each option is cut to its flag's width and
 * upper-cased on the way, so screens can compare against capitals.
 */
#include "services/settings/startup_options.h"

#include <cstddef>
#include <string>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/current_dir.h"
#include "services/settings/settings_access.h"

namespace vok::services {

std::string haltIniPath() { return fileInCurrentDirectory("VOK.INI"); }

}  // namespace vok::services

namespace {

// Upper-cased, cut to `width` characters, and stored into the target.
template <class Target>
void store(Target& target, const std::string& value, std::size_t width) {
  // With width 1, "yes" is stored as "Y", so a one-letter flag accepts a whole word in the
  // setting.
  target = vok::upper(value.substr(0, width));
}

std::string config(std::string_view name) { return GET_CONFIG_VALUE(name); }

void loadOptions() {
  store(GLO.MULTI_BRANCH, config("Multi Branch Version"), 1);
  store(GLO.SYSTEM_VERSION, config("System Version"), 10);
  store(GLO.USE_NUM_POOL, config("Use Unused Number Pool"), 1);
  store(GLO.MDT_SYSTEM, config("Despatch To MDT System"), 1);
  store(GLO.ALLOW_JOB_PREALLOCATION, config("Allow Job Preallocation"), 1);
  // The one option here that comes from SYSTABLE; the others are read from CONFIG.
  store(GLO.POD_REQUIRED, GET_SYSTABLE_VALUE("POD Name Required"), 1);
  store(GLO.HIDE_ACCEPT_TIME, config("Hide Time Accepted Column"), 1);
  store(GLO.DISPLAY_PU_COY, config("Display Pickup Company"), 1);
  store(GLO.DISPLAY_DEL_COY, config("Display Delivery Company"), 1);
  store(GLO.HIDE_COST_CENTRE, config("Hide Cost Centre"), 1);
  store(GLO.ENABLE_CONTAINERS, config("Enable Containers"), 1);
  store(GLO.ENABLE_DIMENSIONS, config("Enable Dimensions"), 1);
  store(GLO.MYOB_INV_DUMP, config("MYOB Invoice Dump"), 1);
  store(GLO.WH_INTERFACE, config("Warehouse Interface"), 1);
  store(GLO.WH_INV_OPTION, config("Warehouse Invoice Option"), 20);
  // The default is written back as well, so the settings list shows the value in force.
  if (GLO.WH_INV_OPTION.empty()) {
    GLO.WH_INV_OPTION = "COMBINED";
    SET_CONFIG_VALUE("Warehouse Invoice Option", "COMBINED");
  }
}

}  // namespace

void INITIALISEAPP() {
  const std::string iniPath = vok::services::haltIniPath();
  GLO.INI_FILE = iniPath;
  vok::IniFile ini(iniPath);
  // Only the first character is kept, so "YES" halts the system just as "Y" does.
  GLO.SYSTEMHALT = ini.fetch("Global", "SystemHalt").substr(0, 1);
  if (GLO.SYSTEMHALT == "Y") return;

  CONNECTTOMYSQL();
  // Without a connection string every option read would fail: the flags stay blank
  // (standard edition, pool on, every 'Y' feature off).
  if (GLO.DBOWNER.empty()) return;
  loadOptions();
}
