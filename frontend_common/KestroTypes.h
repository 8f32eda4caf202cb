// The texts both repair programs share: log lines, prompts, captions of the batch and of the
// setting and system information blocks. Every text a user sees that the code sets is one of
// these or one of the program's own SpecConsts texts; the fixed captions of controls come with
// the forms. Texts with "%s", "%d", "%u" and "%.0n" are filled by the callers (KestroUtils has
// FormatBytes for "%.0n": a number grouped in thousands by the user's locale, no decimals).
#pragma once

#include <QString>

namespace KestroTypes {

// 56 '-': frames log blocks, stands for the engine's log text "-", and opens and closes the
// setting and system information blocks of a saved log.
inline const QString SSeparatorLine = QString(56, QLatin1Char('-'));

// Message box captions.
inline const QString SCaptionWarning = QStringLiteral("Warning");
inline const QString SCaptionError = QStringLiteral("Error");
inline const QString SCaptionInformation = QStringLiteral("Information");
inline const QString SCaptionConfirm = QStringLiteral("Confirm");

// Single repair: log and prompts.
inline const QString SStartRepairProcess = QStringLiteral("Start repair process ...");
inline const QString SRepairProcessCompletes = QStringLiteral("Repair process completes.");
inline const QString SFileToBeRepaired = QStringLiteral("File to be repaired: '%s'; File size = %.0n bytes");
inline const QString SOutputFixedFileAs = QStringLiteral("Output fixed file as: '%s'");
inline const QString SFileExistsOverwrite = QStringLiteral("A file named '%s' already exists. Overwrite it?");
inline const QString SRepairProcessAborted = QStringLiteral("Repair process is aborted.");
// A date-time format: quoted words stand as they are; h, n, s and z are hours, minutes,
// seconds and milliseconds without leading zeros (KestroUtils::FormatConsumedTime).
inline const QString SConsumedTimeFormat = QStringLiteral(
    "\"Consumed time:\" h \"hour(s)\" n \"minute(s)\" s \"second(s)\" z \"millisecond(s).\"");
inline const QString SFailToRepairFile = QStringLiteral("Fail to repair file '%s'!");
inline const QString SUserAbortsRepair = QStringLiteral("User aborts the repair process");
// A run whose callbacks found no memory for what the engine reported (the engine's own text).
inline const QString SOutOfMemory = QStringLiteral("Out of memory.");
inline const QString SCannotOpenFile = QStringLiteral("Cannot open file %s");
// A saved log that could not be written: the file and the system's reason.
inline const QString SCannotSaveLog = QStringLiteral("Cannot save the log file '%s': %s");

// Start buttons of both pages.
inline const QString SStartRepair = QStringLiteral("&Start Repair");
inline const QString SStopRepair = QStringLiteral("&Stop Repair");

// Batch.
inline const QString SAddFilesFirst = QStringLiteral("Please add files to the list first");
inline const QString SFilesRepairedSuccessfully = QStringLiteral("%d file(s) repaired successfully");
inline const QString SStatusNotRepaired = QStringLiteral("Not Repaired");
inline const QString SStatusFailed = QStringLiteral("Failed");
inline const QString SStatusSuccessful = QStringLiteral("Successful");
inline const QString SStatusAborted = QStringLiteral("Aborted");

// Result window.
inline const QString SInvalidRecoveryInformation = QStringLiteral("Invalid recovery information.");

// Options page.
inline const QString SSelectTempDirectory = QStringLiteral("Select directory for temporary files:");

// Setting information.
inline const QString SSettingInformation = QStringLiteral("Setting Information:");
inline const QString SEndOfSettingInformation = QStringLiteral("End of Setting Information");
inline const QString SYes = QStringLiteral("Yes");
inline const QString SNo = QStringLiteral("No");

// System information: versions.
inline const QString SVersionInformation = QStringLiteral(" Version Information:");
inline const QString SFileVersion = QStringLiteral("File Version: %s");
inline const QString SProductVersion = QStringLiteral("Product Version: %s");

// System information: system and folders.
inline const QString SOperatingSystem = QStringLiteral("Operating System: %s %d.%.2d.%d");
inline const QString SWindowsDirectory = QStringLiteral("Windows Directory: %s");
inline const QString SSystemDirectory = QStringLiteral("System Directory: %s");
inline const QString STemporaryDirectory = QStringLiteral("Temporary Directory: %s");
inline const QString SCannotGetInformation = QStringLiteral("Cannot get the required infomation. Error Code: %d.");

// System information: memory.
inline const QString SMemoryStatus = QStringLiteral("Memory Status:");
inline const QString SMemoryInUse = QStringLiteral("Memory in use: %u%%");
inline const QString STotalPhysicalMemory = QStringLiteral("Total physical memory: %.0n bytes");
inline const QString SFreePhysicalMemory = QStringLiteral("Free physical memory: %.0n bytes");
inline const QString STotalPageFileMemory = QStringLiteral("Total page file memory: %.0n bytes");
inline const QString SFreePageFileMemory = QStringLiteral("Free page file memory: %.0n bytes");
inline const QString STotalVirtualMemory = QStringLiteral("Total virtual memory: %.0n bytes");
inline const QString SFreeVirtualMemory = QStringLiteral("Free virtual memory: %.0n bytes");

// System information: environment and drives.
inline const QString SEnvironmentInformation = QStringLiteral("Environment Information:");
inline const QString SDriveInformation = QStringLiteral("Drive Information:");
inline const QString SFixedDriveLine = QStringLiteral(
    "%s, %s, Total Disk Spaces: %.0n bytes, Free Disk Spaces: %.0n bytes.");
inline const QString SDriveLine = QStringLiteral("%s, %s");
inline const QString SRemovableDrive = QStringLiteral("Removable Drive");
inline const QString SFixedDrive = QStringLiteral("Fixed Drive");
inline const QString SRemoteNetworkDrive = QStringLiteral("Remote Network Drive");
inline const QString SCdRomDrive = QStringLiteral("CD-ROM Drive");
inline const QString SRamDisk = QStringLiteral("RAM Disk");
inline const QString SUnknownDriveType = QStringLiteral("Unknown Drive Type");
inline const QString SInvalidRootPath = QStringLiteral("Invalid Root Path");
inline const QString SEndOfSystemInformation = QStringLiteral("End of System Information");

// A value of the environment whose name suggests a secret is written as this in a saved log.
inline const QString SHiddenValue = QStringLiteral("(hidden)");

} // namespace KestroTypes
