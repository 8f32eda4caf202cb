// The texts of HVN, the DBF repair program, that the code sets; the texts both programs share
// are in KestroTypes.
#pragma once

#include "frontend_common/ProgramTexts.h"

#include <QString>

namespace SpecConsts {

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

// The main window's texts in one record: the product's name, the source field's caption, the
// filters of the open and of the save dialog (two texts of equal content), the success line
// that is logged after a single repair and shown by the result window, the About page's
// homepage, e-mail and maker's line, and chkOpenFixed's caption.
inline const TProgramTexts SProgramTexts{
    .productName = QStringLiteral("Halvern"),
    .selectSourceCaption = QStringLiteral("Select &DBF file to be repaired:"),
    .openFilter = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*"),
    .saveFilter = QStringLiteral("DBF files (*.dbf)|*.dbf|All files (*.*)|*.*"),
    .repairSucceeded = QStringLiteral("File '%s' has been repaired successfully."),
    .homepage = QStringLiteral("https://halvern.example.org/"),
    .email = QStringLiteral("support@halvern.example.org"),
    .copyright = QStringLiteral("Copyright (C) 2026 The Halvern developers"),
    .openFixedCaption = QStringLiteral("Open the fixed file when finished"),
};

} // namespace SpecConsts
