// TSaveLogDialog: the save dialog in which the user names the log file, with the check box
// "Include S&ystem Information" (checked at first, kept between uses) below the dialog's own
// controls. It runs through the dialog wrapper (Dialogs::SaveFile), so tests queue the file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QWidget;

class TSaveLogDialog : public QObject {
    Q_OBJECT
public:
    explicit TSaveLogDialog(QWidget *owner);
    ~TSaveLogDialog() override;

    // Shows the dialog; true when the user chose a file (FileName()).
    bool Execute();
    QString FileName() const { return m_fileName; }

    bool IncludeSysInfo() const;
    void SetIncludeSysInfo(bool value);

    // The panel below the dialog's controls and its check box (for tests). The panel has no
    // parent window but while the dialog shows; the dialog object deletes it.
    QWidget *InfoPanel() const;
    QCheckBox *SystemInfoCheckBox() const;

    QString DefaultExt = QStringLiteral("log");
    QString Filter = QStringLiteral("Log files (*.log)|*.log");

private:
    void CreatePanel();
    void PlacePanel();

    QWidget *m_owner;
    QPointer<QWidget> m_infoPanel;              // "InfoPanel"
    QPointer<QCheckBox> m_systemInfoCheckBox;   // "SystemInfoCheckBox"
    bool m_includeSysInfo = true;               // the box's state, kept if the panel is lost
    QString m_fileName;
};

namespace SavedLog {
// Writes the lines as UTF-8 with LF line ends, as a file only its owner may read (it carries the
// environment and the machine's folders: platform/OwnerOnlyFile, mode 0600, also where it
// replaces a file), so a failed or interrupted save leaves no torn file. Returns "" on success,
// else the error text for the "Error" box, which names the file as DisplayPath shows it.
QString WriteLines(const QString &fileName, const QStringList &lines);
} // namespace SavedLog
