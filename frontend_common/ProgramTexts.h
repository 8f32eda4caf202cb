// The texts by which the two repair programs' main windows differ, one record per program (its
// SpecConsts.h), so the window is told them in one piece.
#pragma once

#include <QString>

struct TProgramTexts {
    QString productName;         // application title and window caption: "Halvern"
    QString selectSourceCaption; // labSelSrcFile: "Select &DBF file to be repaired:"
    QString openFilter;          // '|'-separated, as the dialog helpers take them
    QString saveFilter;
    QString repairSucceeded;     // the success line, "%s" = the source text
    QString homepage;
    QString email;
    QString copyright;
    QString openFixedCaption;    // chkOpenFixed
};
