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
// A write updates the section file through a temporary file in the same folder and a rename,
// so a crash never leaves a torn file. WriteInteger keeps a value that already exists as text
// a text (decimal), as the registry class does. A folder or file that cannot be made, or a
// section file that exists but cannot be read (it is not replaced), throws
// RegistryError("Failed to create key %s"); values written before stay written.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The store's error texts: %s is the value's name, or the key and its section, "Software\HVN\Misc".
inline const QString SInvalidDataType = QStringLiteral("Invalid data type for '%s'");
inline const QString SFailedToCreateKey = QStringLiteral("Failed to create key %s");

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString &text) : std::runtime_error(text.toStdString()) {}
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

    // The folder of the key (for tests and messages).
    QString KeyFolder() const;

    // The folder all keys live under: $XDG_CONFIG_HOME when absolute, else ~/.config.
    static QString ConfigRoot();

private:
    QString m_keyPath;   // as the program names it, for messages
    QString m_keyFolder;
};

// The key of a program's settings: "Software\" and the running program's file name without
// its extension, so two copies under different names keep separate settings.
QString ProgramSettingsKey();
