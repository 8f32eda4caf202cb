#pragma once

// The load and save of a program's settings record, driven by a table of its fields.
//
// Each field names its value in the section, the member of the record it fills, and for
// numbers optionally the range a loaded value is clamped to. A value that is missing or
// cannot be read (a value of a foreign type makes the store's read throw) takes the field's
// default and the load goes on; when the key itself cannot be opened every field takes its
// default. A load first removes what a save that died left. A save writes all the fields with
// one rewrite of the section; a key or section that cannot be made throws RegistryError, and
// then none of them is written.
//
// A window binds the fields to the controls that show them (TSettingControl): the same table
// fills the controls from the record, reads them back into it, and gives each spin box the
// range of its field, so a loaded value, a shown one and a saved one can never disagree.
// TSettingBinding ties those controls to the program's load and save of its record, so a
// window names only its rows.

#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/RegistryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

template <typename Record>
struct TSettingField {
    using Member = std::variant<bool Record::*, int32_t Record::*, QString Record::*>;

    QString name;
    Member member;
    // For an integer: the values it may take; a stored number outside is brought to the
    // nearest end, so the controls can always show it.
    std::optional<std::pair<int32_t, int32_t>> range = std::nullopt;
};

namespace SettingFieldsDetail {

template <typename Read, typename Value>
Value ReadOrDefault(Read read, const Value &defaultValue)
{
    try {
        return read();
    } catch (const RegistryError &) {
        return defaultValue;
    }
}

template <typename Record>
void LoadFrom(const RegistryIniFile &store, const QString &section,
              std::span<const TSettingField<Record>> fields, const Record &defaults, Record &settings)
{
    for (const TSettingField<Record> &field : fields) {
        if (const auto *boolean = std::get_if<bool Record::*>(&field.member)) {
            const bool defaultValue = defaults.**boolean;
            settings.**boolean = ReadOrDefault(
                [&] { return store.ReadBool(section, field.name, defaultValue); }, defaultValue);
        } else if (const auto *integer = std::get_if<int32_t Record::*>(&field.member)) {
            const int32_t defaultValue = defaults.**integer;
            int32_t value = ReadOrDefault(
                [&] { return store.ReadInteger(section, field.name, defaultValue); }, defaultValue);
            if (field.range)
                value = std::clamp(value, field.range->first, field.range->second);
            settings.**integer = value;
        } else if (const auto *text = std::get_if<QString Record::*>(&field.member)) {
            const QString &defaultValue = defaults.**text;
            settings.**text = ReadOrDefault(
                [&] { return store.ReadString(section, field.name, defaultValue); }, defaultValue);
        }
    }
}

} // namespace SettingFieldsDetail

// Fills every field of settings from the program's key (ProgramSettingsKey()).
template <typename Record>
void LoadSettingFields(const QString &section, std::span<const TSettingField<Record>> fields,
                       const Record &defaults, Record &settings)
{
    try {
        const RegistryIniFile store(ProgramSettingsKey());
        store.RemoveInterruptedWrites(section);
        SettingFieldsDetail::LoadFrom(store, section, fields, defaults, settings);
    } catch (const RegistryError &) {
        // The key's folder cannot be made: the program starts with the defaults.
        settings = defaults;
    }
}

// Writes every field of settings to the program's key, with one rewrite of the section.
template <typename Record>
void SaveSettingFields(const QString &section, std::span<const TSettingField<Record>> fields,
                       const Record &settings)
{
    std::vector<RegistryValue> values;
    values.reserve(fields.size());
    for (const TSettingField<Record> &field : fields) {
        if (const auto *boolean = std::get_if<bool Record::*>(&field.member))
            values.push_back({field.name, settings.**boolean});
        else if (const auto *integer = std::get_if<int32_t Record::*>(&field.member))
            values.push_back({field.name, settings.**integer});
        else if (const auto *text = std::get_if<QString Record::*>(&field.member))
            values.push_back({field.name, settings.**text});
    }
    RegistryIniFile(ProgramSettingsKey()).WriteValues(section, values);
}

// The load of a program's record as every program keeps it: the record's own defaults, and the
// system's temporary folder for its TempDir.
template <typename Record>
void LoadSettingRecord(const QString &section, std::span<const TSettingField<Record>> fields, Record &settings)
{
    Record defaults;
    defaults.TempDir = KestroUtils::GetTempDir();
    LoadSettingFields<Record>(section, fields, defaults, settings);
}

// A field of the record and the control of a window that shows it: a Boolean in a check box,
// an integer in a spin box or as the item index of a combo box, a text (a folder) in a line
// edit, shown and read back by the rule of path boxes (KestroUtils::SetPathText and PathText), so
// a folder whose name is not shown as it is spelled is saved as it is spelled.
template <typename Record>
struct TSettingControl {
    using Control = std::variant<QCheckBox *, QSpinBox *, QComboBox *, QLineEdit *>;

    typename TSettingField<Record>::Member member;
    Control control;
};

// Shows every bound field of settings in its control.
template <typename Record>
void ShowSettingFields(std::span<const TSettingControl<Record>> controls, const Record &settings)
{
    for (const TSettingControl<Record> &bound : controls) {
        if (auto *const *box = std::get_if<QCheckBox *>(&bound.control))
            (*box)->setChecked(settings.*std::get<bool Record::*>(bound.member));
        else if (auto *const *spin = std::get_if<QSpinBox *>(&bound.control))
            (*spin)->setValue(settings.*std::get<int32_t Record::*>(bound.member));
        else if (auto *const *combo = std::get_if<QComboBox *>(&bound.control))
            (*combo)->setCurrentIndex(settings.*std::get<int32_t Record::*>(bound.member));
        else if (auto *const *edit = std::get_if<QLineEdit *>(&bound.control))
            KestroUtils::SetPathText(*edit, settings.*std::get<QString Record::*>(bound.member));
    }
}

// Reads every bound field of settings from its control; the fields without one keep their value.
template <typename Record>
void ReadSettingControls(std::span<const TSettingControl<Record>> controls, Record &settings)
{
    for (const TSettingControl<Record> &bound : controls) {
        if (auto *const *box = std::get_if<QCheckBox *>(&bound.control))
            settings.*std::get<bool Record::*>(bound.member) = (*box)->isChecked();
        else if (auto *const *spin = std::get_if<QSpinBox *>(&bound.control))
            settings.*std::get<int32_t Record::*>(bound.member) = (*spin)->value();
        else if (auto *const *combo = std::get_if<QComboBox *>(&bound.control))
            settings.*std::get<int32_t Record::*>(bound.member) = (*combo)->currentIndex();
        else if (auto *const *edit = std::get_if<QLineEdit *>(&bound.control))
            settings.*std::get<QString Record::*>(bound.member) = KestroUtils::PathText(*edit);
    }
}

// Gives every bound spin box the range of its field, the range a loaded value is clamped to.
template <typename Record>
void SetSpinBoxRanges(std::span<const TSettingField<Record>> fields,
                      std::span<const TSettingControl<Record>> controls)
{
    for (const TSettingControl<Record> &bound : controls) {
        auto *const *spin = std::get_if<QSpinBox *>(&bound.control);
        if (spin == nullptr)
            continue;
        const auto field = std::find_if(fields.begin(), fields.end(), [&bound](const TSettingField<Record> &candidate) {
            return candidate.member == bound.member;
        });
        if (field != fields.end() && field->range)
            (*spin)->setRange(field->range->first, field->range->second);
    }
}

// A window's settings record, the controls that show its fields and the program's store of it.
// A load fills the record from the store, then the controls from the record; a save reads the
// controls into the record, then writes the record. The fields without a control (the dialogs'
// filter indexes) go through the store as the record holds them.
template <typename Record>
class TSettingBinding {
public:
    using LoadRecord = void (*)(Record &);
    using SaveRecord = void (*)(const Record &);

    // fields: the record's table, whose ranges the spin boxes take; load and save: the
    // program's own (its section, its table, its defaults).
    TSettingBinding(std::span<const TSettingField<Record>> fields, LoadRecord load, SaveRecord save)
        : m_fields(fields), m_load(load), m_save(save)
    {
    }

    // Binds each control to its field and gives every spin box the range of its field.
    void Bind(std::vector<TSettingControl<Record>> controls)
    {
        m_controls = std::move(controls);
        SetSpinBoxRanges<Record>(m_fields, m_controls);
    }

    // settings as the controls show them; the fields without a control as settings holds them.
    Record Shown(const Record &settings) const
    {
        Record shown = settings;
        ReadSettingControls<Record>(m_controls, shown);
        return shown;
    }

    // Loads settings from the store and shows them.
    void Load(Record &settings) const
    {
        m_load(settings);
        ShowSettingFields<Record>(m_controls, settings);
    }

    // Takes the shown values into settings and writes it; a store that cannot be written throws
    // RegistryError, and settings keeps the shown values all the same.
    void Save(Record &settings) const
    {
        ReadSettingControls<Record>(m_controls, settings);
        m_save(settings);
    }

private:
    std::span<const TSettingField<Record>> m_fields;
    LoadRecord m_load;
    SaveRecord m_save;
    std::vector<TSettingControl<Record>> m_controls;
};
