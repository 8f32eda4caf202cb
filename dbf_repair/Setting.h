// HVN's settings record and its store.
//
// The record lives in the section "Misc" of the program's key (ProgramSettingsKey(): "Software\"
// and the program file's name without extension), one value per field under the field's name,
// in this order and with these defaults:
//
//   value                     type     default                          range kept
//   OpenFixed                 Boolean  false
//   RecoverDeleted            Boolean  true
//   RepairDate                Boolean  true
//   SplitTable                Boolean  true
//   MaxFieldCount             integer  255                              1..32767
//   ReadSrcMemoFile           Boolean  true
//   IgnoreAllZeroSrcMemoFile  Boolean  true
//   TempDir                   text     the system's temporary folder (GetTempDir, with '/')
//   BufSize                   integer  512                              1..32767
//   OpenFilterIndex           integer  1
//   SaveFilterIndex           integer  1
//
// Booleans are stored as "0"/"1", integers as 32-bit numbers, texts as texts. A value that is
// missing or cannot be read (a text that is no number, a value of a foreign type, a damaged
// file) takes its default, and the load goes on. A stored MaxFieldCount or BufSize outside its
// range is clamped to the nearest end of it when loaded, so the spin boxes always show it.
#pragma once

#include "frontend_common/SettingFields.h"

#include <QString>

#include <cstdint>
#include <span>

struct TSetting {
    bool OpenFixed = false;
    bool RecoverDeleted = true;
    bool RepairDate = true;
    bool SplitTable = true;
    int32_t MaxFieldCount = 255;
    bool ReadSrcMemoFile = true;
    bool IgnoreAllZeroSrcMemoFile = true;
    QString TempDir;
    int32_t BufSize = 512;
    int32_t OpenFilterIndex = 1;
    int32_t SaveFilterIndex = 1;

    bool operator==(const TSetting &) const = default;
};

// The record's values in the order they are stored, with the ranges of the ranged ones.
std::span<const TSettingField<TSetting>> SettingTable();

// The ranges a loaded value is clamped to: what the two spin boxes can show.
inline constexpr int32_t kMaxFieldCountMin = 1;
inline constexpr int32_t kMaxFieldCountMax = 32767;
inline constexpr int32_t kBufSizeMin = 1;
inline constexpr int32_t kBufSizeMax = 32767;

// The section of the record.
inline const QString kSettingSection = QStringLiteral("Misc");

// Fills every field from the store, defaults for what is missing or unreadable.
void LoadSetting(TSetting &settings);
// Writes every field, with one rewrite of the section. A key or section that cannot be made
// throws RegistryError, and then no field is written.
void SaveSetting(const TSetting &settings);
