// TDragEdit: a line edit that accepts local files dropped on it once AcceptFiles(true) was
// called, and delivers the first file of a drop through OnDropFile; further files of the same
// drop are ignored. Non-local URLs are refused. The file is a path as NativePath.h keeps it:
// the bytes of a name that is not UTF-8 stay.
#pragma once

#include <QLineEdit>

class TDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDragEdit(QWidget *parent = nullptr);
    void AcceptFiles(bool value);

signals:
    void OnDropFile(QObject *sender, const QString &file);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_acceptFiles = false;
};
