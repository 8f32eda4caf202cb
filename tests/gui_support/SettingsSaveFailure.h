// A save of the settings that fails while a program's main window closes: something stands in
// the way of the program's store, and the close must say so in one "Error" box.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace guitest {

// What stands in the way of the store (RegistryStore.h) when the window saves.
enum class SettingsStoreBlocker {
    ConfigFolderIsAFile, // $XDG_CONFIG_HOME names a file
    ProgramKeyIsAFile,   // the program's key (ProgramSettingsKey()) is a file, not a folder
    SectionIsAFolder,    // the section's file is a folder
};

// Puts blocker in the way, makes a window with newWindow (a start that cannot load says
// nothing), closes it answering the one box with "OK" and destroys it. Checks that the close
// asked exactly one box, an expected message box "Error" with the error icon and the text
// "Failed to create key <ProgramSettingsKey()>\<section>" and, on a second line, the section
// file's path and the system's reason ("<path>: Not a directory"); that destroying the window
// asked nothing more (the save ran once, at the close); and that what stood in the way is left
// as it was. $XDG_CONFIG_HOME is given back its value.
void VerifyFailedSaveIsShownAtClose(SettingsStoreBlocker blocker, const QString &section,
                                    const std::function<std::unique_ptr<QWidget>()> &newWindow);

} // namespace guitest
