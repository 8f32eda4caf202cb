#include "Setting.h"

#include "KestroUtils.h"
#include "platform/RegistryStore.h"

#include <algorithm>

namespace {

// Reads of one key's section; a value of a foreign type (the read throws) gives the default.
class SectionReader {
public:
    explicit SectionReader(const RegistryIniFile &store) : m_store(store) {}

    bool Boolean(const QString &name, bool defaultValue) const
    {
        try {
            return m_store.ReadBool(kSettingSection, name, defaultValue);
        } catch (const RegistryError &) {
            return defaultValue;
        }
    }

    int32_t Integer(const QString &name, int32_t defaultValue) const
    {
        try {
            return m_store.ReadInteger(kSettingSection, name, defaultValue);
        } catch (const RegistryError &) {
            return defaultValue;
        }
    }

    QString Text(const QString &name, const QString &defaultValue) const
    {
        try {
            return m_store.ReadString(kSettingSection, name, defaultValue);
        } catch (const RegistryError &) {
            return defaultValue;
        }
    }

private:
    const RegistryIniFile &m_store;
};

void LoadFrom(const RegistryIniFile &store, const TSetting &defaults, TSetting &settings)
{
    const SectionReader read(store);
    settings.OpenFixed = read.Boolean(QStringLiteral("OpenFixed"), defaults.OpenFixed);
    settings.BroadMatching = read.Boolean(QStringLiteral("BroadMatching"), defaults.BroadMatching);
    settings.RecoverDelTable = read.Boolean(QStringLiteral("RecoverDelTable"), defaults.RecoverDelTable);
    settings.RecoverDelRec = read.Boolean(QStringLiteral("RecoverDelRec"), defaults.RecoverDelRec);
    settings.RecoverIndex = read.Boolean(QStringLiteral("RecoverIndex"), defaults.RecoverIndex);
    settings.RecoverRelation = read.Boolean(QStringLiteral("RecoverRelation"), defaults.RecoverRelation);
    // A number written by another program or an older version may lie outside what the
    // controls can show; it is brought to the nearest valid value.
    settings.JetVersion = std::clamp(read.Integer(QStringLiteral("JetVersion"), defaults.JetVersion),
                                     kJetVersionFirst, kJetVersionLast);
    settings.TempDir = read.Text(QStringLiteral("TempDir"), defaults.TempDir);
    settings.BufSize = std::clamp(read.Integer(QStringLiteral("BufSize"), defaults.BufSize), kBufSizeMin,
                                  kBufSizeMax);
    settings.UseTempFileInReport =
        read.Boolean(QStringLiteral("UseTempFileInReport"), defaults.UseTempFileInReport);
    settings.OpenFilterIndex = read.Integer(QStringLiteral("OpenFilterIndex"), defaults.OpenFilterIndex);
    settings.SaveFilterIndex = read.Integer(QStringLiteral("SaveFilterIndex"), defaults.SaveFilterIndex);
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
    store.WriteBool(kSettingSection, QStringLiteral("BroadMatching"), settings.BroadMatching);
    store.WriteBool(kSettingSection, QStringLiteral("RecoverDelTable"), settings.RecoverDelTable);
    store.WriteBool(kSettingSection, QStringLiteral("RecoverDelRec"), settings.RecoverDelRec);
    store.WriteBool(kSettingSection, QStringLiteral("RecoverIndex"), settings.RecoverIndex);
    store.WriteBool(kSettingSection, QStringLiteral("RecoverRelation"), settings.RecoverRelation);
    store.WriteInteger(kSettingSection, QStringLiteral("JetVersion"), settings.JetVersion);
    store.WriteString(kSettingSection, QStringLiteral("TempDir"), settings.TempDir);
    store.WriteInteger(kSettingSection, QStringLiteral("BufSize"), settings.BufSize);
    store.WriteBool(kSettingSection, QStringLiteral("UseTempFileInReport"), settings.UseTempFileInReport);
    store.WriteInteger(kSettingSection, QStringLiteral("OpenFilterIndex"), settings.OpenFilterIndex);
    store.WriteInteger(kSettingSection, QStringLiteral("SaveFilterIndex"), settings.SaveFilterIndex);
}
