// The texts of HVN, the DBF repair program, that the code sets; the texts both programs share
// are in KestroTypes.
#pragma once

#include "ProgramTexts.h"

#include <QString>

namespace SpecConsts {

inline const QString SProductName = QStringLiteral("Halvern");
inline const QString SSelectSourceFile = QStringLiteral("Select &DBF file to be repaired:");
// The filters of the open and of the save dialog (two texts of equal content).
inline const QString SOpenDialogFilter = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*");
inline const QString SSaveDialogFilter = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*");
// Logged after a successful single repair and shown by the result window.
inline const QString SRepairSucceeded = QStringLiteral("File '%s' has been repaired successfully.");

// Result window and record report.
inline const QString SResultReportCaption = QStringLiteral("&Show Reparation Report");
inline const QString SResultHint = QStringLiteral(
    " Or click \"Show Reparation Report\" button to see the detailed recoverable status.");
inline const QString SReportTitle = QStringLiteral("%d records in file '%s' are recoverable:");
inline const QString SRecordNo = QStringLiteral("Record No.");

// Search window.
inline const QString SSearchCaption = QStringLiteral("Search for DBF file to be repaired");
inline const QString SSearchFilter = QStringLiteral("DBF files (*.dbf)|*.dbf");
inline const QString SLocalHarddrives = QStringLiteral("Local Harddrives (%s)");
inline const QString SFilesFound = QStringLiteral("%d file(s) found");
inline const QString SSearchCompleted = QStringLiteral("Search is completed. %d file(s) found.");
inline const QString SSearchCancelled = QStringLiteral("Search is cancelled by the user!");
inline const QString SSelectFromResults = QStringLiteral(
    "Please select the file(s) to be repaired from the search results!");
inline const QString SCancelSearchAndClose = QStringLiteral("Cancel the current search and close the search window?");

// About page.
inline const QString SHomepage = QStringLiteral("https://halvern.example.org/");
inline const QString SEmail = QStringLiteral("support@halvern.example.org");
inline const QString SCopyright = QStringLiteral("Copyright (C) 2026 The Halvern developers");

// The main window's texts in one record.
inline const TProgramTexts SProgramTexts{
    .productName = SProductName,
    .selectSourceCaption = SSelectSourceFile,
    .openFilter = SOpenDialogFilter,
    .saveFilter = SSaveDialogFilter,
    .repairSucceeded = SRepairSucceeded,
    .homepage = SHomepage,
    .email = SEmail,
    .copyright = SCopyright,
    .openFixedCaption = QStringLiteral("Open the fixed file when finished"),
};

} // namespace SpecConsts
