#include "mdb_repair/Setting.h"

#include "frontend_common/SettingFields.h"

#include <array>
#include <utility>

using Field = TSettingField<TSetting>;

// The record's values in the order they are stored. A number written by another program or
// an older version may lie outside what the controls can show; the two ranged ones are
// brought to the nearest valid value when loaded.
std::span<const Field> SettingTable()
{
    static const std::array<Field, 12> fields = {{
        {QStringLiteral("OpenFixed"), &TSetting::OpenFixed},
        {QStringLiteral("BroadMatching"), &TSetting::BroadMatching},
        {QStringLiteral("RecoverDelTable"), &TSetting::RecoverDelTable},
        {QStringLiteral("RecoverDelRec"), &TSetting::RecoverDelRec},
        {QStringLiteral("RecoverIndex"), &TSetting::RecoverIndex},
        {QStringLiteral("RecoverRelation"), &TSetting::RecoverRelation},
        {QStringLiteral("JetVersion"), &TSetting::JetVersion, std::pair(kJetVersionFirst, kJetVersionLast)},
        {QStringLiteral("TempDir"), &TSetting::TempDir},
        {QStringLiteral("BufSize"), &TSetting::BufSize, std::pair(kBufSizeMin, kBufSizeMax)},
        {QStringLiteral("UseTempFileInReport"), &TSetting::UseTempFileInReport},
        {QStringLiteral("OpenFilterIndex"), &TSetting::OpenFilterIndex},
        {QStringLiteral("SaveFilterIndex"), &TSetting::SaveFilterIndex},
    }};
    return fields;
}

void LoadSetting(TSetting &settings)
{
    LoadSettingRecord<TSetting>(kSettingSection, SettingTable(), settings);
}

void SaveSetting(const TSetting &settings)
{
    SaveSettingFields<TSetting>(kSettingSection, SettingTable(), settings);
}
