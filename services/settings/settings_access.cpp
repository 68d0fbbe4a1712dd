#include "services/settings/settings_access.h"

#include "dictionary/tables/config.h"
#include "dictionary/tables/systable.h"
#include "platform/base/error_messages.h"
#include "platform/base/error_object.h"
#include "platform/table/row_read.h"

namespace vok::services {

namespace {

// One name/value table: its buffer fields, key and access object on this thread.
template <class Record, class NameField, class ValueField>
struct SettingTable {
  vok::table::FileAccess& access;
  Record& record;
  NameField Record::*name;
  ValueField Record::*value;
  vok::table::KeyId key;

  // Keeps the table open for the duration of one call.
  struct Opened {
    vok::table::FileAccess& a;
    bool ok;
    explicit Opened(vok::table::FileAccess& access) : a(access), ok(access.open() == vok::Level::Benign) {}
    ~Opened() {
      if (ok) a.close();
    }
  };

  std::optional<std::string> read(std::string_view settingName) {
    Opened opened(access);
    if (!opened.ok) return std::nullopt;
    (record.*name) = settingName;
    // fetch() reports a refused read itself and stays quiet about a missing row.
    if (access.fetch(key) == vok::Level::Benign) return std::string((record.*value).view());
    if (access.errorCode() != vok::table::errcode::NoRecord) return std::nullopt;
    (record.*name) = settingName;
    (record.*value).clear();
    // Two programs reading a new name at once both add it: the second finds the first's row.
    if (access.addIfAbsent() != vok::Level::Benign && !readAddedByOther(settingName)) return std::nullopt;
    return std::string((record.*value).view());
  }

  // A first write meeting another program's first write of the same name updates that
  // row, so the later value stands as it would for any two writes.
  bool write(std::string_view settingName, std::string_view settingValue) {
    Opened opened(access);
    if (!opened.ok) return false;
    (record.*name) = settingName;
    if (access.fetch(key) == vok::Level::Benign) {
      (record.*value) = settingValue;
      return access.update() == vok::Level::Benign;
    }
    if (access.errorCode() != vok::table::errcode::NoRecord) return false;
    (record.*name) = settingName;
    (record.*value) = settingValue;
    if (access.validateRecord() != vok::Level::Benign) return false;
    if (access.addIfAbsent() == vok::Level::Benign) return true;
    if (!readAddedByOther(settingName)) return false;
    (record.*value) = settingValue;
    return access.update() == vok::Level::Benign;
  }

 private:
  // After a refused add: the row another program added under the same name, read with a
  // lock so that it is seen even inside an older snapshot of the caller's transaction.
  // False (reported) when the add failed otherwise or the row cannot be read.
  bool readAddedByOther(std::string_view settingName) {
    if (access.errorCode() != vok::table::errcode::DuplicateKey) return false;
    (record.*name) = settingName;
    const vok::table::RowRead row =
        vok::table::readRowByIdentity(access, &record, &record, vok::table::ReadLock::ForUpdate);
    if (row.failed) (void)access.errors()->throwMessage(vok::Msg::DriverError);  // shown; the answer is below
    return row.found;
  }
};

auto configTable() {
  using R = vok::dict::CONFIG_Record;
  return SettingTable<R, vok::Text<50>, vok::Text<255>>{ACCESS_CONFIG, CONFIG, &R::PARAMETERNAME,
                                                        &R::PARAMETERVALUE, R::PARAMETERKEY};
}

auto systableTable() {
  using R = vok::dict::SYSTABLE_Record;
  return SettingTable<R, vok::Text<50>, vok::ZText<255>>{ACCESS_SYSTABLE, SYSTABLE, &R::VARIABLENAME,
                                                         &R::VARIABLEVALUE, R::VARIABLENAMEKEY};
}

}  // namespace

std::optional<std::string> readConfigValue(std::string_view name) { return configTable().read(name); }
std::optional<std::string> readSystableValue(std::string_view name) { return systableTable().read(name); }
bool writeConfigValue(std::string_view name, std::string_view value) {
  return configTable().write(name, value);
}
bool writeSystableValue(std::string_view name, std::string_view value) {
  return systableTable().write(name, value);
}

}  // namespace vok::services

std::string GET_CONFIG_VALUE(std::string_view name) {
  return vok::services::readConfigValue(name).value_or(std::string(255, ' '));
}

void SET_CONFIG_VALUE(std::string_view name, std::string_view value) {
  vok::services::writeConfigValue(name, value);
}

std::string GET_SYSTABLE_VALUE(std::string_view name) {
  return vok::services::readSystableValue(name).value_or(std::string());
}

void SET_SYSTABLE_VALUE(std::string_view name, std::string_view value) {
  vok::services::writeSystableValue(name, value);
}
