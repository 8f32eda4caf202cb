#include "Setting.h"

#include "KestroUtils.h"
#include "platform/RegistryStore.h"

namespace {

// One value of the record: a read that throws (a value of a foreign type) gives the default.
template <typename Read, typename Value>
Value ReadOrDefault(Read read, Value defaultValue)
{
    try {
        return read(defaultValue);
    } catch (const RegistryError &) {
        return defaultValue;
    }
}

void LoadFrom(const RegistryIniFile &store, const TSetting &defaults, TSetting &settings)
{
    auto boolean = [&store](const QString &name, bool defaultValue) {
        return ReadOrDefault([&](bool d) { return store.ReadBool(kSettingSection, name, d); }, defaultValue);
    };
    auto integer = [&store](const QString &name, int32_t defaultValue) {
        return ReadOrDefault([&](int32_t d) { return store.ReadInteger(kSettingSection, name, d); },
                             defaultValue);
    };
    auto text = [&store](const QString &name, const QString &defaultValue) {
        return ReadOrDefault([&](const QString &d) { return store.ReadString(kSettingSection, name, d); },
                             defaultValue);
    };

    settings.OpenFixed = boolean(QStringLiteral("OpenFixed"), defaults.OpenFixed);
    settings.RecoverDeleted = boolean(QStringLiteral("RecoverDeleted"), defaults.RecoverDeleted);
    settings.RepairDate = boolean(QStringLiteral("RepairDate"), defaults.RepairDate);
    settings.SplitTable = boolean(QStringLiteral("SplitTable"), defaults.SplitTable);
    settings.MaxFieldCount = integer(QStringLiteral("MaxFieldCount"), defaults.MaxFieldCount);
    settings.ReadSrcMemoFile = boolean(QStringLiteral("ReadSrcMemoFile"), defaults.ReadSrcMemoFile);
    settings.IgnoreAllZeroSrcMemoFile =
        boolean(QStringLiteral("IgnoreAllZeroSrcMemoFile"), defaults.IgnoreAllZeroSrcMemoFile);
    settings.TempDir = text(QStringLiteral("TempDir"), defaults.TempDir);
    settings.BufSize = integer(QStringLiteral("BufSize"), defaults.BufSize);
    settings.OpenFilterIndex = integer(QStringLiteral("OpenFilterIndex"), defaults.OpenFilterIndex);
    settings.SaveFilterIndex = integer(QStringLiteral("SaveFilterIndex"), defaults.SaveFilterIndex);
}

} // namespace

void LoadSetting(TSetting &settings)
{
    TSetting defaults;
    defaults.TempDir = KestroUtils::GetTempDir();
    try {
        LoadFrom(RegistryIniFile(ProgramSettingsKey()), defaults, settings);
    } catch (const RegistryError &) {
        // The key's folder cannot be made: the program starts with the defaults.
        settings = defaults;
    }
}

void SaveSetting(const TSetting &settings)
{
    RegistryIniFile store(ProgramSettingsKey());
    store.WriteBool(kSettingSection, QStringLiteral("OpenFixed"), settings.OpenFixed);
    store.WriteBool(kSettingSection, QStringLiteral("RecoverDeleted"), settings.RecoverDeleted);
    store.WriteBool(kSettingSection, QStringLiteral("RepairDate"), settings.RepairDate);
    store.WriteBool(kSettingSection, QStringLiteral("SplitTable"), settings.SplitTable);
    store.WriteInteger(kSettingSection, QStringLiteral("MaxFieldCount"), settings.MaxFieldCount);
    store.WriteBool(kSettingSection, QStringLiteral("ReadSrcMemoFile"), settings.ReadSrcMemoFile);
    store.WriteBool(kSettingSection, QStringLiteral("IgnoreAllZeroSrcMemoFile"),
                    settings.IgnoreAllZeroSrcMemoFile);
    store.WriteString(kSettingSection, QStringLiteral("TempDir"), settings.TempDir);
    store.WriteInteger(kSettingSection, QStringLiteral("BufSize"), settings.BufSize);
    store.WriteInteger(kSettingSection, QStringLiteral("OpenFilterIndex"), settings.OpenFilterIndex);
    store.WriteInteger(kSettingSection, QStringLiteral("SaveFilterIndex"), settings.SaveFilterIndex);
}
