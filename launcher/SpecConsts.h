// The texts of Sondrake, the suite's launcher, that the code sets.
#pragma once

#include <QString>

namespace SpecConsts {

inline const QString STitle = QStringLiteral("Sondrake");
// A program that could not be started; "%s" is the file part of its path.
inline const QString SCannotRunFile =
    QStringLiteral("Cannot run file '%s', please make sure it is installed on your computer!");
// The second line of that box for a program that ended at once without a word on its
// standard error (the loader always writes one).
inline const QString SEndedAtOnce = QStringLiteral("The program ended at once with exit status 127.");

// About page.
inline const QString SMaker = QStringLiteral("Copyright (C) 2026 The Sondrake developers");
inline const QString SHomepage = QStringLiteral("https://sondrake.example.org/");
inline const QString SEmail = QStringLiteral("support@sondrake.example.org");

} // namespace SpecConsts
