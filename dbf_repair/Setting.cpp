/*
 * Loads and saves TSetting through one table that pairs each stored value's name with its member,
 * so loading and saving use the same names in the same order.
 */
#include "Setting.h"

#include "KestroUtils.h"
#include "SettingFields.h"

#include <array>

namespace {

using Field = TSettingField<TSetting>;

// The record's values in the order they are stored.
const std::array<Field, 11> &SettingTable()
{
    // The table is built once, on the first call, and every later load and save shares it; the
    // order of the entries is the order the values are stored in.
    static const std::array<Field, 11> fields = {{
        {QStringLiteral("OpenFixed"), &TSetting::OpenFixed},
        {QStringLiteral("RecoverDeleted"), &TSetting::RecoverDeleted},
        {QStringLiteral("RepairDate"), &TSetting::RepairDate},
        {QStringLiteral("SplitTable"), &TSetting::SplitTable},
        {QStringLiteral("MaxFieldCount"), &TSetting::MaxFieldCount},
        {QStringLiteral("ReadSrcMemoFile"), &TSetting::ReadSrcMemoFile},
        {QStringLiteral("IgnoreAllZeroSrcMemoFile"), &TSetting::IgnoreAllZeroSrcMemoFile},
        {QStringLiteral("TempDir"), &TSetting::TempDir},
        {QStringLiteral("BufSize"), &TSetting::BufSize},
        {QStringLiteral("OpenFilterIndex"), &TSetting::OpenFilterIndex},
        {QStringLiteral("SaveFilterIndex"), &TSetting::SaveFilterIndex},
    }};
    return fields;
}

} // namespace

void LoadSetting(TSetting &settings)
{
    TSetting defaults;
    // TempDir is the one default not taken from TSetting's member initialisers, so each load asks
    // for the system's temporary folder.
    defaults.TempDir = KestroUtils::GetTempDir();
    LoadSettingFields<TSetting>(kSettingSection, SettingTable(), defaults, settings);
}

void SaveSetting(const TSetting &settings)
{
    SaveSettingFields<TSetting>(kSettingSection, SettingTable(), settings);
}
