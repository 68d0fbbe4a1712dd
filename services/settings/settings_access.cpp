#include "services/settings/settings_access.h"

#include "dictionary/tables/config.h"
#include "dictionary/tables/systable.h"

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
    if (access.add() != vok::Level::Benign) {
      // Another program added the same name in the meantime: its row is as good.
      if (access.errorCode() != vok::table::errcode::DuplicateKey) return std::nullopt;
      (record.*name) = settingName;
      if (access.fetch(key) != vok::Level::Benign) return std::nullopt;
    }
    return std::string((record.*value).view());
  }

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
    return access.insert() == vok::Level::Benign;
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
