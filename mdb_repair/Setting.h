// MRV's settings record and its store.
//
// The record lives in the section "Misc" of the program's key (ProgramSettingsKey(): "Software\"
// and the program file's name without extension), one value per field under the field's name,
// in this order and with these defaults:
//
//   value                 type     default                                  range kept
//   OpenFixed             Boolean  false
//   BroadMatching         Boolean  true
//   RecoverDelTable       Boolean  true
//   RecoverDelRec         Boolean  true
//   RecoverIndex          Boolean  false
//   RecoverRelation       Boolean  false
//   JetVersion            integer  0 (output format "Automatically Determined")  0..2
//   TempDir               text     the system's temporary folder (GetTempDir, with '/')
//   BufSize               integer  512                                      1..32767
//   UseTempFileInReport   Boolean  true
//   OpenFilterIndex       integer  1
//   SaveFilterIndex       integer  1
//
// Booleans are stored as "0"/"1", integers as 32-bit numbers, texts as texts. A value that is
// missing or cannot be read (a text that is no number, a value of a foreign type, a damaged
// file) takes its default, and the load goes on. A stored JetVersion or BufSize outside its
// range is clamped to the nearest end of it when loaded, so the format box always shows an
// item and the option word always carries a format the engine knows.
#pragma once

#include "frontend_common/SettingFields.h"

#include <QString>

#include <cstdint>
#include <span>

struct TSetting {
    bool OpenFixed = false;
    bool BroadMatching = true;
    bool RecoverDelTable = true;
    bool RecoverDelRec = true;
    bool RecoverIndex = false;
    bool RecoverRelation = false;
    int32_t JetVersion = 0;
    QString TempDir;
    int32_t BufSize = 512;
    bool UseTempFileInReport = true;
    int32_t OpenFilterIndex = 1;
    int32_t SaveFilterIndex = 1;

    bool operator==(const TSetting &) const = default;
};

// The ranges a loaded value is clamped to.
inline constexpr int32_t kJetVersionFirst = 0; // "Automatically Determined"
inline constexpr int32_t kJetVersionLast = 2;  // "Microsoft Access 2000 format"
inline constexpr int32_t kBufSizeMin = 1;
inline constexpr int32_t kBufSizeMax = 32767;

// The record's values in the order they are stored, with the ranges of the ranged ones.
std::span<const TSettingField<TSetting>> SettingTable();

// The section of the record.
inline const QString kSettingSection = QStringLiteral("Misc");

// Fills every field from the store, defaults for what is missing or unreadable, the two
// numbers clamped to their ranges.
void LoadSetting(TSetting &settings);
// Writes every field, with one rewrite of the section. A key or section that cannot be made
// throws RegistryError, and then no field is written.
void SaveSetting(const TSetting &settings);
