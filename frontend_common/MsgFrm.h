// TMsgForm, the result window both repair programs open after a successful single repair:
// the information icon, the message with the program's hint appended, a button that opens the
// program's report window and "&Close". Modal, freed by the caller after it closes.
//
// The message names files, and a path may be longer than a screen is wide, without a blank in
// it: the text wraps between words and, where one word is wider than the line, inside it. The
// label keeps the form's width when the text fits in the screen's height that way; a longer
// text widens it, and the window never grows beyond the screen's available room (a text that
// does not fit even then ends with "..." and is shown whole as the label's tool tip).
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class TWrappingLabel;

// What differs between the programs: the report button's caption, the hint (it begins with a
// blank) and the report window the button opens.
struct TMsgFormKind {
    QString reportCaption;   // "&Show Reparation Report" / "&Show Recovered Objects"
    QString hint;            // " Or click \"Show Reparation Report\" button to see ..."
    // Opens the report window modally with the result window as owner. Empty: no report data,
    // and the button shows "Invalid recovery information." (caption "Error", no icon).
    std::function<void(QWidget *owner, const QString &sourceFile)> openReport;
};

class TMsgForm : public QDialog {
    Q_OBJECT
public:
    TMsgForm(QWidget *owner, const QString &msg, const QString &sourceFile, TMsgFormKind kind);

    QString SourceFile() const { return m_sourceFile; }

public slots:
    void btnReportClick();

private:
    // Sizes the label for the text within the available room of the window's screen.
    void FitToScreen();

    QString m_sourceFile;
    TMsgFormKind m_kind;
    QLabel *m_imgIcon = nullptr;
    TWrappingLabel *m_labMsg = nullptr; // a QLabel "labMsg", plain text, wraps anywhere
    QPushButton *m_btnReport = nullptr; // default button, first in tab order
    QPushButton *m_btnClose = nullptr;
};
