/*
 * Converts between the INI file and the variant values that settings tables carry: reading picks
 * the typed read call from the row's declared type, while writing picks it from the alternative
 * the value actually holds.
 */
#include "core/settings/SettingsTable.h"

SettingValue ReadSettingValue(const kib::KibIniFile& ini, const QString& section, const QString& key, SettingType type,
                              const SettingValue& def) {
  switch (type) {
    case SettingType::Integer:
      // def must hold the alternative that matches type, or std::get throws bad_variant_access.
      return ini.ReadInteger(section, key, std::get<int>(def));
    case SettingType::Bool:
      return ini.ReadBool(section, key, std::get<bool>(def));
    case SettingType::String:
      break;
  }
  return ini.ReadString(section, key, std::get<QString>(def));
}

void WriteSettingValue(kib::KibIniFile& ini, const QString& section, const QString& key, const SettingValue& value) {
  if (const int* i = std::get_if<int>(&value))
    ini.WriteInteger(section, key, *i);
  else if (const bool* b = std::get_if<bool>(&value))
    ini.WriteBool(section, key, *b);
  else
    ini.WriteString(section, key, std::get<QString>(value));
}
