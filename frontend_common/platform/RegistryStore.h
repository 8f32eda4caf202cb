// The store that stands in for the per-user registry: one file per key under the user's
// configuration folder ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config), the key
// path's '\' turned into '/': the section "Misc" of the key "Software\HVN" is the file
// ~/.config/Software/HVN/Misc. Folders are made with mode 0700, files with mode 0600.
//
// Each value keeps its type (text, 32-bit number, or another type written by something else),
// so the typed reading rules of the settings hold:
//   ReadBool     a number, true when not 0; a text that is a number counts as that number;
//                any other text gives the default
//   ReadInteger  a number, or a decimal text; any other text gives the default
//   ReadString   a text; a number gives its decimal text
// A value of another type makes any read throw RegistryError("Invalid data type for '%s'").
// A missing value gives the default, and so does a value whose line cannot be read or whose
// name is given twice: each line is read on its own, so the other values keep theirs, and a
// write keeps every line it does not replace as it was (RegistryStore.cpp has the format).
//
// A write updates the section file through a temporary file in the same folder
// (".<section>.XXXXXX"), one fsync and a rename, so a crash never leaves a torn file; the
// values of one save are written together (WriteValues), so a save that dies leaves all of
// them old or all new. A temporary file that a dead save left is removed by the next load
// (RemoveInterruptedWrites). WriteInteger keeps a value that already exists as text a text
// (decimal), as the registry class does. A folder or file that cannot be made, or a section
// file that exists but cannot be read (it is not replaced), throws
// RegistryError("Failed to create key %s") with a second line: the section file's path and
// the system's reason ("/home/u/.config/Software/HVN/Misc: Read-only file system").
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <variant>

// The store's error texts: %s is the value's name, or the key and its section, "Software\HVN\Misc".
inline const QString SInvalidDataType = QStringLiteral("Invalid data type for '%s'");
inline const QString SFailedToCreateKey = QStringLiteral("Failed to create key %s");

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// One value of a write: its name, and a Boolean ("0" / "1"), a number or a text.
struct RegistryValue {
    QString name;
    std::variant<bool, int32_t, QString> value;
};

class RegistryIniFile {
public:
    // keyPath as the programs name it, for example "Software\\HVN". Opening creates the key's
    // folder when missing (a load already creates it); sections are made by the first write.
    explicit RegistryIniFile(const QString &keyPath);

    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    int32_t ReadInteger(const QString &section, const QString &name, int32_t defaultValue) const;
    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;

    void WriteBool(const QString &section, const QString &name, bool value);      // "0" / "1"
    void WriteInteger(const QString &section, const QString &name, int32_t value);
    void WriteString(const QString &section, const QString &name, const QString &value);
    // Writes all the values into the section with one rewrite of its file: all of them, or
    // (when it throws) none.
    void WriteValues(const QString &section, std::span<const RegistryValue> values);

    // Removes the temporary files of the section that saves which died left in the key's
    // folder; one that a running save holds is kept.
    void RemoveInterruptedWrites(const QString &section) const;

    // The folder of the key (for tests and messages).
    QString KeyFolder() const;

    // The folder all keys live under: $XDG_CONFIG_HOME when absolute, else ~/.config.
    static QString ConfigRoot();

private:
    QString m_keyPath;   // as the program names it, for messages
    QString m_keyFolder;
};

namespace RegistryStoreTestSeam {
// Tests: called in every write once the temporary file is written and synced, before the
// rename (a test's child ends there to be a save killed halfway); null for none.
void SetAfterTemporaryWritten(void (*hook)());
} // namespace RegistryStoreTestSeam

// The key of a program's settings: "Software\" and the running program's file name without
// its extension, so two copies under different names keep separate settings.
QString ProgramSettingsKey();
