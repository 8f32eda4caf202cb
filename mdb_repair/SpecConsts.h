// The texts of MRV, the Access repair program, that the code sets; the texts both programs share
// are in KestroTypes. Texts with "%s" and "%d" are filled with KestroUtils::Format.
#pragma once

#include "frontend_common/ProgramTexts.h"

#include <QString>

namespace SpecConsts {

// Result window.
inline const QString SResultReportCaption = QStringLiteral("&Show Recovered Objects");
inline const QString SResultHint = QStringLiteral(
    " Or click \"Show Recovered Objects\" button to see the recovered tables and other objects.");

// Report window: its title, with the source file's name without its folder.
inline const QString SReportTitle = QStringLiteral("Recovered objects in file '%s':");

// Report store (MDBTbl). The first "%s" is the table name, the second the system's reason.
inline const QString SReportFileNotCreated = QStringLiteral(
    "The temporary report file of table '%s' could not be created (%s); its cells are kept in memory.");
// "%d": the number of the first cell kept in memory (cells are numbered from 0).
inline const QString SReportFileWriteFailed = QStringLiteral(
    "Writing the temporary report file of table '%s' failed (%s); the cells from number %d on are "
    "kept in memory.");
inline const QString SReportFileReadFailed = QStringLiteral(
    "Reading the temporary report file of table '%s' failed (%s); the cells that could not be read "
    "are shown as \"%s\".");
// The reason of a write the report file refuses because the file would pass its share of the
// temporary folder ("%s": the share in bytes, digits grouped).
inline const QString SReportFileSpaceShare =
    QStringLiteral("it would pass %s bytes, half of the space that was free in its folder");
// Logged before the success line and added to the result message when the temporary report
// file failed for some tables: the number of those tables, the number of tables, the reason of
// the first failure.
inline const QString SReportStoreFailed = QStringLiteral(
    "The temporary report file failed for %d of the %d recovered tables (%s); their cells are "
    "kept in memory and none is lost.");
// What a cell that could not be read back shows in place of its text.
inline const QString SCellUnreadable = QStringLiteral("<unreadable>");

// The main window's texts in one record: the product's name, the source field's caption, the
// filters of the open and of the save dialog (two texts of equal content), the success line
// that is logged after a single repair and shown by the result window, the About page's
// homepage, e-mail and maker's line, and chkOpenFixed's caption.
inline const TProgramTexts SProgramTexts{
    .productName = QStringLiteral("Miravel"),
    .selectSourceCaption = QStringLiteral("Select &MDB file to be repaired:"),
    .openFilter = QStringLiteral("Microsoft Access databases (*.mdb)|*.mdb|All files (*.*)|*.*"),
    .saveFilter = QStringLiteral("Microsoft Access databases (*.mdb)|*.mdb|All files (*.*)|*.*"),
    .repairSucceeded = QStringLiteral("File '%s' has been repaired successfully."),
    .homepage = QStringLiteral("https://miravel.example.org/"),
    .email = QStringLiteral("support@miravel.example.org"),
    .copyright = QStringLiteral("Copyright (C) 2026 The Miravel developers"),
    .openFixedCaption = QStringLiteral("O&pen or Run the fixed file when finished"),
};

} // namespace SpecConsts
