// The help window: a help file shown at its top, links inside the help and to the desktop, and
// the box of a file that cannot be read.
#include "frontend_common/HelpFrm.h"
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

bool WriteFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray LongHelpPage()
{
    QByteArray page = "<html><head><title>Halvern Help</title></head><body><h1>Contents</h1>"
                      "<p><a href=\"second.hlp\">Options</a> | <a href=\"https://example.com/halvern\">Home page</a>"
                      " | <a href=\"mailto:support@example.com\">Mail</a> | <a href=\"exec:/bin/sh\">Other</a></p>";
    for (int i = 1; i <= 80; ++i)
        page += "<p>Step " + QByteArray::number(i) + ": choose the damaged DBF file &amp; press Start.</p>";
    return page + "</body></html>";
}

// Receives the links the window hands to the desktop.
class DesktopLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class HelpFormTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_dir;
    DesktopLinks m_desktop;

private slots:
    void initTestCase()
    {
        QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("HVN.hlp")), LongHelpPage()));
        QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("second.hlp")),
                          "<html><body><h2>Options</h2><p>Buffer size.</p></body></html>"));
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_desktop, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init()
    {
        Dialogs::ResetForTest();
        m_desktop.opened.clear();
    }

    void opensTheFileAtItsTop()
    {
        QWidget owner;
        QPointer<THelpForm> window = HelpFiles::ShowHelp(&owner, m_dir.filePath(QStringLiteral("HVN.hlp")));
        QVERIFY(window);
        QVERIFY(Dialogs::TakeAsked().isEmpty());
        QCOMPARE(window->objectName(), QStringLiteral("HelpForm"));
        QTextBrowser *browser = window->findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
        QVERIFY(browser);
        QCOMPARE(browser, window->Browser());
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Halvern Help"));
        QCOMPARE(window->size(), QSize(600, 480));
        QVERIFY(window->maximumSize() != window->minimumSize()); // resizable
        QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Contents")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("DBF file & press Start.")));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(browser->verticalScrollBar()->maximum() > 0); // long enough to scroll
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        guitest::SaveShot(window, QStringLiteral("THelpForm"), QStringLiteral("help"));

        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void linksOfTheHelpOpenInsideAndTheWebOnTheDesktop()
    {
        THelpForm window(nullptr, m_dir.filePath(QStringLiteral("HVN.hlp")));
        QTextBrowser *browser = window.Browser();
        const QUrl first = browser->source();

        emit browser->anchorClicked(QUrl(QStringLiteral("https://example.com/halvern")));
        emit browser->anchorClicked(QUrl(QStringLiteral("mailto:support@example.com")));
        emit browser->anchorClicked(QUrl(QStringLiteral("exec:/bin/sh")));
        QCOMPARE(m_desktop.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/halvern")),
                                                QUrl(QStringLiteral("mailto:support@example.com"))}));
        QCOMPARE(browser->source(), first); // none of them left the page

        emit browser->anchorClicked(QUrl(QStringLiteral("second.hlp")));
        QCOMPARE(browser->source(), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("second.hlp"))));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Buffer size.")));
        QCOMPARE(m_desktop.opened.size(), 2);
    }

    void fileThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.hlp"));
        QTest::newRow("a folder") << m_dir.path();
        QTest::newRow("empty name") << QString();
    }
    void fileThatCannotBeOpened()
    {
        QFETCH(QString, file);
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QCOMPARE(HelpFiles::ShowHelp(nullptr, file), nullptr);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].expected);
        QCOMPARE(asked[0].caption, QStringLiteral("Error"));
        QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
        QCOMPARE(asked[0].text, QStringLiteral("Cannot open help file ") + file);
    }

    void programHelpFile()
    {
        QCOMPARE(HelpFiles::ProgramHelpFile(), QCoreApplication::applicationFilePath() + QStringLiteral(".hlp"));
    }
};

QTEST_MAIN(HelpFormTest)
#include "HelpFormTest.moc"
