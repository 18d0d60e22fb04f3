#pragma once
// A settings file described once: one row per key, naming its section, key,
// type and default and the value of the program's state it holds. Reading,
// writing, the reset to defaults and the tests all loop over the same rows,
// so a key can no longer be written under one name and read under another,
// nor be added on one side only. The order of the rows is the order of the
// keys in a file written anew.

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/KibIniFile.h"

// The value forms of the INI layer: integers as decimal text, Booleans as
// 1 / 0, texts as they are. The variant's index is the type.
enum class SettingType { Integer = 0, Bool = 1, String = 2 };
using SettingValue = std::variant<int, bool, QString>;

// Which way a row goes. A one-way row is deliberate; where the table lists
// one, a comment says why.
enum class SettingFlow { ReadWrite, ReadOnly, WriteOnly };

template <class Owner>
struct SettingRow {
  QString section;  // empty: the section the row set is applied to
  QString key;
  SettingType type = SettingType::String;
  // Missing key: this value; none: the owner keeps the value it has.
  std::optional<SettingValue> def;
  std::function<SettingValue(const Owner&)> get;
  std::function<void(Owner&, const SettingValue&)> set;
  SettingFlow flow = SettingFlow::ReadWrite;

  bool isRead() const { return flow != SettingFlow::WriteOnly; }
  bool isWritten() const { return flow != SettingFlow::ReadOnly; }
};

template <class Owner>
using SettingTable = QList<SettingRow<Owner>>;

// A data member reached from the owner through a path of data members:
// At<&tKibDat::Parameter, &tParameter::Design>.
template <auto... Path>
struct MemberPath {};
template <auto... Path>
inline constexpr MemberPath<Path...> At{};

// The default of a row whose missing key leaves the value as it is.
struct KeepValue {};
inline constexpr KeepValue kKeepValue{};

namespace settings_detail {
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

template <class T>
constexpr SettingType TypeOf() {
  if constexpr (std::is_same_v<T, int>) return SettingType::Integer;
  if constexpr (std::is_same_v<T, bool>) return SettingType::Bool;
  if constexpr (std::is_same_v<T, QString>) return SettingType::String;
}

template <class Owner, auto... Path>
auto& Reach(Owner& owner) {
  return (owner.*....*Path);
}

template <auto First, auto... Rest>
struct PathValue {
  using Owner = typename MemberOf<decltype(First)>::Class;
  using Type = std::remove_cvref_t<decltype(Reach<Owner, First, Rest...>(std::declval<Owner&>()))>;
  static_assert(std::is_same_v<Type, int> || std::is_same_v<Type, bool> || std::is_same_v<Type, QString>,
                "a setting is an int, a bool or a QString");
};

template <auto First, auto... Rest>
auto MemberRow(const QString& section, const QString& key, std::optional<SettingValue> def, SettingFlow flow) {
  using Owner = typename PathValue<First, Rest...>::Owner;
  using Value = typename PathValue<First, Rest...>::Type;
  SettingRow<Owner> row;
  row.section = section;
  row.key = key;
  row.type = TypeOf<Value>();
  row.def = std::move(def);
  row.get = [](const Owner& o) {
    return SettingValue(std::in_place_type<Value>, Reach<const Owner, First, Rest...>(o));
  };
  row.set = [](Owner& o, const SettingValue& v) { Reach<Owner, First, Rest...>(o) = std::get<Value>(v); };
  row.flow = flow;
  return row;
}
}  // namespace settings_detail

// The row of a member: type, getter and setter follow from the member, and
// the default has the member's type.
template <auto First, auto... Rest>
auto Setting(const QString& section, const QString& key, MemberPath<First, Rest...>,
             const typename settings_detail::PathValue<First, Rest...>::Type& def,
             SettingFlow flow = SettingFlow::ReadWrite) {
  using Value = typename settings_detail::PathValue<First, Rest...>::Type;
  return settings_detail::MemberRow<First, Rest...>(section, key, SettingValue(std::in_place_type<Value>, def), flow);
}
template <auto First, auto... Rest>
auto Setting(const QString& section, const QString& key, MemberPath<First, Rest...>, KeepValue,
             SettingFlow flow = SettingFlow::ReadWrite) {
  return settings_detail::MemberRow<First, Rest...>(section, key, std::nullopt, flow);
}

// The row of element i of an array member (numbered keys).
template <auto Array>
auto ElementSetting(const QString& section, const QString& key, int i,
                    const typename settings_detail::MemberOf<decltype(Array)>::Type::value_type& def,
                    SettingFlow flow = SettingFlow::ReadWrite) {
  using Owner = typename settings_detail::MemberOf<decltype(Array)>::Class;
  using Value = typename settings_detail::MemberOf<decltype(Array)>::Type::value_type;
  SettingRow<Owner> row;
  row.section = section;
  row.key = key;
  row.type = settings_detail::TypeOf<Value>();
  row.def = SettingValue(std::in_place_type<Value>, def);
  row.get = [i](const Owner& o) { return SettingValue(std::in_place_type<Value>, (o.*Array)[i]); };
  row.set = [i](Owner& o, const SettingValue& v) { (o.*Array)[i] = std::get<Value>(v); };
  row.flow = flow;
  return row;
}

// The row of a value reached or converted by code of its own (numbered
// entries, a value checked on reading): the accessor pair get / set.
template <class Owner, class Value, class Get, class Set>
SettingRow<Owner> AccessorSetting(const QString& section, const QString& key, const Value& def, Get get, Set set,
                                  SettingFlow flow = SettingFlow::ReadWrite) {
  static_assert(std::is_same_v<Value, int> || std::is_same_v<Value, bool> || std::is_same_v<Value, QString>,
                "a setting is an int, a bool or a QString");
  SettingRow<Owner> row;
  row.section = section;
  row.key = key;
  row.type = settings_detail::TypeOf<Value>();
  row.def = SettingValue(std::in_place_type<Value>, def);
  row.get = [get](const Owner& o) { return SettingValue(std::in_place_type<Value>, get(o)); };
  row.set = [set](Owner& o, const SettingValue& v) { set(o, std::get<Value>(v)); };
  row.flow = flow;
  return row;
}

// Appends the rows of a part of the owner (one window's record) under a
// section of their own. A row that keeps its value takes the value of
// defaults instead, so reading the section never depends on what was there.
template <class Owner, class Part>
void AppendSection(SettingTable<Owner>& to, const SettingTable<Part>& rows, Part Owner::*part, const QString& section,
                   const Part& defaults) {
  for (const SettingRow<Part>& row : rows) {
    SettingRow<Owner> lifted;
    lifted.section = section;
    lifted.key = row.key;
    lifted.type = row.type;
    lifted.def = row.def ? row.def : std::optional<SettingValue>(row.get(defaults));
    lifted.get = [get = row.get, part](const Owner& o) { return get(o.*part); };
    lifted.set = [set = row.set, part](Owner& o, const SettingValue& v) { set(o.*part, v); };
    lifted.flow = row.flow;
    to.append(std::move(lifted));
  }
}

// One value of the file in the row's type; def when the key is missing or
// its text is no value of that type.
SettingValue ReadSettingValue(const kib::KibIniFile& ini, const QString& section, const QString& key, SettingType type,
                              const SettingValue& def);
void WriteSettingValue(kib::KibIniFile& ini, const QString& section, const QString& key, const SettingValue& value);

// Reads every row that is read. section: the section of the rows that name
// none (a row set applied to several sections).
template <class Owner>
void ReadSettings(const SettingTable<Owner>& rows, Owner& owner, const kib::KibIniFile& ini,
                  const QString& section = QString()) {
  for (const SettingRow<Owner>& row : rows) {
    if (!row.isRead()) continue;
    const SettingValue def = row.def ? *row.def : row.get(owner);
    row.set(owner, ReadSettingValue(ini, row.section.isEmpty() ? section : row.section, row.key, row.type, def));
  }
}

// Writes every row that is written, in the table's order.
template <class Owner>
void WriteSettings(const SettingTable<Owner>& rows, const Owner& owner, kib::KibIniFile& ini,
                   const QString& section = QString()) {
  for (const SettingRow<Owner>& row : rows)
    if (row.isWritten()) WriteSettingValue(ini, row.section.isEmpty() ? section : row.section, row.key, row.get(owner));
}
