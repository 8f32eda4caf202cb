// TDragEdit: drops of local files once AcceptFiles(true) was called, the first file only.
#include "frontend_common/DragEdit.h"
#include "frontend_common/NativePath.h"
#include "GuiTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// Whether the edit accepted the drag-enter event and the drop event, in that order.
struct DropOutcome {
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Sends a drag-enter and then a drop straight to the edit with whatever URLs and text are given.
// Each event is marked unaccepted first because a QEvent starts out accepted, so isAccepted
// reflects only what the edit's own handler decided.
DropOutcome Drop(TDragEdit &edit, const QList<QUrl> &urls, const QString &text = {})
{
    QMimeData mime;
    if (!urls.isEmpty())
        mime.setUrls(urls);
    if (!text.isEmpty())
        mime.setText(text);
    DropOutcome outcome;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&edit, &enter);
    outcome.enterAccepted = enter.isAccepted();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(&edit, &drop);
    outcome.dropAccepted = drop.isAccepted();
    return outcome;
}

QUrl File(const char *path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); }

} // namespace

class DragEditTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;

private slots:
    // Three local files produce one OnDropFile signal whose arguments are the edit itself and the
    // first path. The edit's text stays empty.
    void dropOfThreeFilesDeliversTheFirst()
    {
        TDragEdit edit;
        edit.AcceptFiles(true);
        QVERIFY(edit.acceptDrops());
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        const DropOutcome outcome =
            Drop(edit, {File("/data/one.dbf"), File("/data/two.dbf"), File("/data/three.dbf")});
        QVERIFY(outcome.enterAccepted);
        QVERIFY(outcome.dropAccepted);
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][0].value<QObject *>(), &edit);
        QCOMPARE(dropped[0][1].toString(), QStringLiteral("/data/one.dbf"));
        QCOMPARE(edit.text(), QString()); // the window decides what to do with the file
    }

    // Each row must be refused both on enter and on drop: files while AcceptFiles is false, a URL
    // that is not a local file, and plain text carrying no URLs.
    void dropsThatAreRefused_data()
    {
        QTest::addColumn<bool>("acceptFiles");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("before AcceptFiles(true)") << false << QList<QUrl>{File("/data/one.dbf")} << QString();
        QTest::newRow("web address only") << true << QList<QUrl>{QUrl(QStringLiteral("https://example.com/t.dbf"))}
                                          << QString();
        QTest::newRow("plain text") << true << QList<QUrl>{} << QStringLiteral("/data/one.dbf");
    }
    void dropsThatAreRefused()
    {
        QFETCH(bool, acceptFiles);
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        TDragEdit edit;
        edit.AcceptFiles(acceptFiles);
        QCOMPARE(edit.acceptDrops(), acceptFiles);
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        const DropOutcome outcome = Drop(edit, urls, text);
        QVERIFY(!outcome.enterAccepted);
        QVERIFY(!outcome.dropAccepted);
        QCOMPARE(dropped.count(), 0);
        QCOMPARE(edit.text(), QString()); // nothing was inserted as text
    }

    // The non-local URL is skipped, and the first local file in the list is the one delivered.
    void webAddressBeforeAFileIsSkipped()
    {
        TDragEdit edit;
        edit.AcceptFiles(true);
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        Drop(edit, {QUrl(QStringLiteral("https://example.com/x.dbf")), File("/data/local.dbf")});
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][1].toString(), QStringLiteral("/data/local.dbf"));
    }

    // AcceptFiles(false) after AcceptFiles(true) turns drops off again.
    void acceptFilesFalseWithdraws()
    {
        TDragEdit edit;
        edit.AcceptFiles(true);
        edit.AcceptFiles(false);
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        QVERIFY(!Drop(edit, {File("/data/one.dbf")}).dropAccepted);
        QCOMPARE(dropped.count(), 0);
    }

    // A file manager sends every byte of a name percent-encoded; a name in Latin-1 keeps its
    // bytes (QUrl::toLocalFile would make U+FFFD of them), as the uri-list of a real drop
    // carries it and as a URL built from those bytes does.
    void nameThatIsNotUtf8KeepsItsBytes_data()
    {
        QTest::addColumn<bool>("uriList");
        QTest::newRow("text/uri-list of a file manager") << true;
        QTest::newRow("URL from the encoded bytes") << false;
    }
    void nameThatIsNotUtf8KeepsItsBytes()
    {
        QFETCH(bool, uriList);
        TDragEdit edit;
        edit.AcceptFiles(true);
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        // "%E9" is a lone byte that is not valid UTF-8, while "%C3%A9" is a valid UTF-8 pair.
        const QByteArray encoded("file:///data/caf%E9%20%C3%A9.dbf");
        if (uriList) {
            QMimeData mime;
            // Entries in text/uri-list are ended with CRLF.
            mime.setData(QStringLiteral("text/uri-list"), encoded + "\r\n");
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&edit, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&edit, &drop);
            QVERIFY(drop.isAccepted());
        } else {
            QVERIFY(Drop(edit, {QUrl::fromEncoded(encoded)}).dropAccepted);
        }
        QCOMPARE(dropped.count(), 1);
        const QString file = dropped[0][1].toString();
        // NativePath gives back the exact original bytes. DisplayPath shows the lone byte as
        // U+FFFD and the valid pair as é.
        QCOMPARE(KestroUtils::NativePath(file), QByteArray("/data/caf\xe9 \xc3\xa9.dbf"));
        QCOMPARE(KestroUtils::DisplayPath(file), QStringLiteral("/data/caf\uFFFD \u00e9.dbf"));
    }

    // Blanks, "#" and "%" are encoded by QUrl::fromLocalFile and must come back unchanged in the
    // signal's path.
    void nameWithBlanksAndHashIsKept()
    {
        TDragEdit edit;
        edit.AcceptFiles(true);
        QSignalSpy dropped(&edit, &TDragEdit::OnDropFile);
        Drop(edit, {File("/my data/#1 100%.dbf")});
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][1].toString(), QStringLiteral("/my data/#1 100%.dbf"));
    }
};

QTEST_MAIN(DragEditTest)
#include "DragEditTest.moc"
