// The launcher's window on a copy of the suite's tree: a copy of the built launcher with its
// help, and stand-in programs as HVN/HVN and MRV/MRV that leave a marker when they start. The
// tests run from another current folder, so a program found there would be found wrongly.
#include "frontend_common/HelpFrm.h"
#include "frontend_common/platform/Dialogs.h"
#include "GuiTestSupport.h"
#include "launcher/MainFrm.h"
#include "launcher/platform/DetachedStart.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest>

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

const QString kErrorCaption = QStringLiteral("Error");

// Records the addresses the desktop would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// A copy of the suite's tree: Sondrake and Sondrake.hlp from the build, stand-ins for the
// two programs.
struct SuiteCopy {
    QTemporaryDir root;
    QString launcher() const { return root.filePath(QStringLiteral("Sondrake")); }
    QString program(const QString &relative) const { return root.filePath(relative); }
};

bool Copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

std::unique_ptr<SuiteCopy> MakeSuiteCopy(bool withHelp = true)
{
    auto copy = std::make_unique<SuiteCopy>();
    const QString out = guitest::OutputDir();
    const QString standIn = QStringLiteral(LAUNCHER_STANDIN);
    bool made = copy->root.isValid() && Copy(out + QStringLiteral("/Sondrake"), copy->launcher());
    if (withHelp)
        made = made && Copy(out + QStringLiteral("/Sondrake.hlp"), copy->root.filePath(QStringLiteral("Sondrake.hlp")));
    for (const QString &program : {QStringLiteral("HVN/HVN"), QStringLiteral("MRV/MRV")}) {
        made = made && QDir(copy->root.path()).mkpath(QFileInfo(program).path()) &&
               Copy(standIn, copy->program(program));
    }
    return made ? std::move(copy) : nullptr;
}

// The markers the stand-ins left in one program folder, by file name.
QStringList Markers(const SuiteCopy &copy, const QString &folder)
{
    return QDir(copy.program(folder)).entryList({QStringLiteral("started-*")}, QDir::Files, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^started-\\d+$")));
}

QStringList MarkerLines(const SuiteCopy &copy, const QString &folder, const QString &marker)
{
    QFile file(copy.program(folder) + QLatin1Char('/') + marker);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

template <typename T>
T *Find(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

QList<THelpForm *> HelpWindows()
{
    QList<THelpForm *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *help = qobject_cast<THelpForm *>(widget); help && help->isVisible())
            windows << help;
    }
    return windows;
}

QString CannotRun(const QString &file)
{
    return QStringLiteral("Cannot run file '%1', please make sure it is installed on your computer!").arg(file);
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    guitest::IsolatedEnvironment m_env;
    QTemporaryDir m_elsewhere;
    std::unique_ptr<SuiteCopy> m_suite;

private slots:
    void initTestCase()
    {
        m_suite = MakeSuiteCopy();
        QVERIFY2(m_suite, "could not copy the launcher and the stand-in program");
        // Another current folder, which holds programs of the same relative names that must
        // never be started.
        QVERIFY(QDir(m_elsewhere.path()).mkpath(QStringLiteral("HVN")));
        QVERIFY(QDir(m_elsewhere.path()).mkpath(QStringLiteral("MRV")));
        QVERIFY(Copy(QStringLiteral(LAUNCHER_STANDIN), m_elsewhere.filePath(QStringLiteral("HVN/HVN"))));
        QVERIFY(Copy(QStringLiteral(LAUNCHER_STANDIN), m_elsewhere.filePath(QStringLiteral("MRV/MRV"))));
        QVERIFY(QDir::setCurrent(m_elsewhere.path()));
    }
    void init() { Dialogs::ResetForTest(); }
    void cleanup()
    {
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QVERIFY2(asked.isEmpty(), asked.isEmpty() ? "" : qPrintable(asked.first().text));
        for (THelpForm *help : HelpWindows())
            help->close();
    }

    void windowOnTheRepairPage()
    {
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("Sondrake v1.0"));
        QVERIFY(form.width() >= 464 && form.height() >= 319);
        QCOMPARE(form.minimumSize(), form.maximumSize()); // a dialog border: fixed size
        QCOMPARE(Find<QWidget>(&form, "Panel1")->height(), 60);
        QCOMPARE(Find<QWidget>(&form, "Panel1")->palette().color(QPalette::Window), QColor(255, 127, 63));
        QVERIFY(!Find<QLabel>(&form, "Image1")->pixmap().isNull());

        auto *pages = Find<QTabWidget>(&form, "pcMain");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("&Repair Tools"));
        QCOMPARE(pages->tabText(1), QStringLiteral("&About"));
        QCOMPARE(pages->currentWidget(), Find<QWidget>(&form, "tsRepair"));

        struct Caption { const char *button; QString text; };
        const Caption captions[] = {
            {"btnMiravel", QStringLiteral("Miravel") + QString(47, QLatin1Char(' ')) +
                               QStringLiteral("\n\nRepair corrupt or damaged Microsoft Access databases.")},
            {"btnHalvern", QStringLiteral("Halvern") + QString(61, QLatin1Char(' ')) +
                               QStringLiteral("\n\nRepair corrupt dBASE, FoxBASE and FoxPro DBF databases.")},
            {"btnHelp", QStringLiteral("Help Topics") + QString(82, QLatin1Char(' ')) +
                            QStringLiteral("\n\nTopics on how to use the suite, the faq, and the license info, etc.")},
        };
        int previousTop = -1;
        for (const Caption &caption : captions) {
            auto *button = Find<QPushButton>(&form, caption.button);
            QVERIFY2(button, caption.button);
            QCOMPARE(button->text(), caption.text);
            // 360 x 55 at the least, all alike, with room for the description in this font.
            QVERIFY(button->width() >= 360 && button->height() >= 55);
            QCOMPARE(button->size(), Find<QPushButton>(&form, "btnHalvern")->size());
            const QString description = caption.text.section(QLatin1Char('\n'), 2);
            QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(description) + button->iconSize().width() + 16);
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->isVisible());
            QVERIFY2(button->y() > previousTop, caption.button); // Miravel, Halvern, Help from the top
            previousTop = button->y();
        }
        guitest::SaveShot(&form, QStringLiteral("TMainForm"), QStringLiteral("launcher"));
    }

    // With a dark palette the links are drawn in its link colour, which reads on its window
    // (the fixed blue they once had stood at 1.1 : 1 there); a palette changed while the
    // window is open recolours them too.
    void aboutPageLinksReadOnADarkPalette()
    {
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
        QApplication::setPalette(dark);

        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier); // "&About"
        // The relative luminance and contrast ratio of WCAG 2.
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](QColor a, QColor b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const auto drawnColours = [](QLabel *label) {
            QSet<QRgb> colours;
            const QImage image = label->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xFFFFFFu);
            return colours;
        };
        for (const char *link : {"labHomepage", "labEmail"}) {
            auto *label = Find<QLabel>(&form, link);
            QCOMPARE(label->palette().color(label->foregroundRole()), dark.color(QPalette::Link));
            const QSet<QRgb> colours = drawnColours(label);
            QVERIFY2(colours.contains(dark.color(QPalette::Link).rgb() & 0xFFFFFFu), link); // the underline
            QVERIFY2(!colours.contains(0x0000FFu), link);
            QVERIFY(contrast(dark.color(QPalette::Link), dark.color(QPalette::Window)) >= 4.5);
        }
        guitest::SaveShot(&form, QStringLiteral("TMainForm"), QStringLiteral("about-page-dark-palette"));

        // The user changes the palette while the window is open.
        QPalette other = dark;
        other.setColor(QPalette::Link, QColor(0xFF, 0xC0, 0x60));
        QApplication::setPalette(other);
        auto *homepage = Find<QLabel>(&form, "labHomepage");
        QTRY_VERIFY(drawnColours(homepage).contains(QColor(0xFF, 0xC0, 0x60).rgb() & 0xFFFFFFu));
    }

    void aboutPage()
    {
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *pages = Find<QTabWidget>(&form, "pcMain");
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier); // "&About"
        QCOMPARE(pages->currentWidget(), Find<QWidget>(&form, "tsAbout"));

        QCOMPARE(Find<QLabel>(&form, "labTitle")->text(), QStringLiteral("Sondrake"));
        QCOMPARE(Find<QLabel>(&form, "labVersion")->text(), QStringLiteral("1.0.0.0"));
        QCOMPARE(Find<QLabel>(&form, "labVersionCaption")->text(), QStringLiteral("Version:"));
        QCOMPARE(Find<QLabel>(&form, "labHomepageCaption")->text(), QStringLiteral("Homepage:"));
        QCOMPARE(Find<QLabel>(&form, "labEmailCaption")->text(), QStringLiteral("Support E-Mail:"));
        QCOMPARE(Find<QLabel>(&form, "labMaker")->text(), QStringLiteral("Copyright (C) 2026 The Sondrake developers"));
        QVERIFY(!Find<QLabel>(&form, "imgIcon")->pixmap().isNull());
        for (const char *link : {"labHomepage", "labEmail"}) {
            auto *label = Find<QLabel>(&form, link);
            QVERIFY(label->font().underline());
            QCOMPARE(label->foregroundRole(), QPalette::Link);
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // Laid out as the repair programs' About pages: the shared grid with the style's own
        // margins and row spacing, the icon in the top left corner beside the title.
        QWidget referenceWindow;
        auto *referencePage = new QWidget(&referenceWindow); // a page, as tsAbout: no window
        const auto *defaults = new QGridLayout(referencePage);
        const auto *grid = qobject_cast<QGridLayout *>(Find<QWidget>(&form, "tsAbout")->layout());
        QVERIFY(grid != nullptr);
        QCOMPARE(grid->contentsMargins(), defaults->contentsMargins());
        QCOMPARE(grid->verticalSpacing(), defaults->verticalSpacing());
        QCOMPARE(Find<QLabel>(&form, "imgIcon")->y(), Find<QLabel>(&form, "labTitle")->y());
        QVERIFY(Find<QLabel>(&form, "imgIcon")->x() < grid->contentsMargins().left() + 16);
        guitest::SaveShot(&form, QStringLiteral("TMainForm"), QStringLiteral("launcher-about"));

        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QTest::mouseClick(Find<QLabel>(&form, "labEmail"), Qt::LeftButton);
        QTest::mouseClick(Find<QLabel>(&form, "labHomepage"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:support@sondrake.example.org")),
                                               QUrl(QStringLiteral("https://sondrake.example.org/"))}));

        // With a hook the links go to it, not to the desktop.
        QList<QUrl> hooked;
        form.SetOpenUrlHook([&hooked](const QUrl &url) {
            hooked.append(url);
            return true;
        });
        QTest::mouseClick(Find<QLabel>(&form, "labHomepage"), Qt::LeftButton);
        QCOMPARE(hooked, (QList<QUrl>{QUrl(QStringLiteral("https://sondrake.example.org/"))}));
    }

    // Each button starts its program from the launcher's folder, not from the current one,
    // with no arguments, in the launcher's current folder; a second press starts a second one.
    void buttonsStartTheirProgram_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("otherFolder");
        QTest::newRow("Halvern") << "btnHalvern" << "HVN" << "MRV";
        QTest::newRow("Miravel") << "btnMiravel" << "MRV" << "HVN";
    }
    void buttonsStartTheirProgram()
    {
        QFETCH(QString, button);
        QFETCH(QString, folder);
        QFETCH(QString, otherFolder);
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.ProgramFolder(), m_suite->root.path() + QLatin1Char('/'));

        auto *pushButton = form.findChild<QPushButton *>(button);
        QTest::mouseClick(pushButton, Qt::LeftButton);
        QTRY_COMPARE(Markers(*m_suite, folder).size(), 1);
        const QString first = Markers(*m_suite, folder).first();
        QCOMPARE(first, QStringLiteral("started-%1").arg(form.LastStartedProcess()));
        QCOMPARE(MarkerLines(*m_suite, folder, first),
                 (QStringList{QFileInfo(m_elsewhere.path()).canonicalFilePath(), QStringLiteral("0")}));

        QTest::mouseClick(pushButton, Qt::LeftButton);
        QTRY_COMPARE(Markers(*m_suite, folder).size(), 2);

        QVERIFY(Markers(*m_suite, otherFolder).isEmpty());
        QVERIFY(QDir(m_elsewhere.filePath(folder)).entryList({QStringLiteral("started-*")}).isEmpty());
        QVERIFY(form.isVisible()); // the launcher stays open
        for (const QString &marker : Markers(*m_suite, folder))
            QVERIFY(QFile::remove(m_suite->program(folder) + QLatin1Char('/') + marker));
    }

    // The window opens with the focus on Halvern, so Space starts it at once.
    void keyboardStartsHalvern()
    {
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(&form, "btnHalvern"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(Markers(*m_suite, QStringLiteral("HVN")).size(), 1);
        QVERIFY(QFile::remove(m_suite->program(QStringLiteral("HVN/")) + Markers(*m_suite, QStringLiteral("HVN")).first()));
    }

    void tabOrder()
    {
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *tabs = Find<QTabWidget>(&form, "pcMain")->tabBar();
        const QList<QWidget *> forward{Find<QWidget>(&form, "btnHelp"), Find<QWidget>(&form, "btnMiravel"), tabs,
                                       Find<QWidget>(&form, "btnHalvern")};
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(&form, "btnHalvern"));
        for (QWidget *next : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        const QList<QWidget *> backward{tabs, Find<QWidget>(&form, "btnMiravel"), Find<QWidget>(&form, "btnHelp"),
                                        Find<QWidget>(&form, "btnHalvern")};
        for (QWidget *next : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // A program that is not there, or cannot be started as it is, gives the message with the
    // file part of its path; nothing else happens and the launcher stays open. A text file
    // marked executable is not handed to a shell.
    void programThatCannotStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("error"); // the reason on the box's second line
        QTest::newRow("missing") << "missing" << ENOENT;
        QTest::newRow("not executable") << "not executable" << EACCES;
        QTest::newRow("a folder") << "folder" << EACCES;
        QTest::newRow("script without interpreter line") << "script" << ENOEXEC;
        QTest::newRow("not a program") << "garbage" << ENOEXEC;
    }
    void programThatCannotStart()
    {
        QFETCH(QString, damage);
        QFETCH(int, error);
        std::unique_ptr<SuiteCopy> suite = MakeSuiteCopy();
        QVERIFY(suite);
        const QString program = suite->program(QStringLiteral("MRV/MRV"));
        const QString shellMarker = suite->program(QStringLiteral("MRV/shell-ran"));
        QVERIFY(QFile::remove(program));
        if (damage == QStringLiteral("not executable")) {
            QVERIFY(Copy(QStringLiteral(LAUNCHER_STANDIN), program));
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
        } else if (damage == QStringLiteral("folder")) {
            QVERIFY(QDir().mkdir(program));
        } else if (damage != QStringLiteral("missing")) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray content = damage == QStringLiteral("script")
                                           ? "touch '" + QFile::encodeName(shellMarker) + "'\n"
                                           : QByteArray("\x01\x02\x03 not a program\n");
            QCOMPARE(file.write(content), content.size());
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        TMainForm form(nullptr, suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(Find<QPushButton>(&form, "btnMiravel"), Qt::LeftButton);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Dialogs::Asked::MessageBox);
        QCOMPARE(asked[0].caption, kErrorCaption);
        QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
        QCOMPARE(asked[0].text, CannotRun(QStringLiteral("MRV")) + QLatin1Char('\n') + program + QStringLiteral(": ") +
                                    QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(asked[0].buttons, QList<Dialogs::Button>{Dialogs::Button::Ok});
        QVERIFY(asked[0].expected);
        QVERIFY(form.isVisible());
        QCOMPARE(form.LastStartedProcess(), 0);

        // The other program still starts, and the failed one is asked about again.
        QTest::mouseClick(Find<QPushButton>(&form, "btnHalvern"), Qt::LeftButton);
        QTRY_COMPARE(Markers(*suite, QStringLiteral("HVN")).size(), 1);
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QVERIFY(!form.RunApp(QStringLiteral("MRV/MRV")));
        QCOMPARE(Dialogs::TakeAsked().size(), 1);
        QVERIFY(!QFileInfo::exists(shellMarker));
    }

    // A program the system executes but cannot start: its engine library is missing or cannot
    // be read, so the dynamic loader ends it at once with status 127, or it ends at once with
    // that status by itself. The launcher says so with the same box, a moment after the press;
    // a program bound to its library that is there starts, and one that ends at once with
    // another status is no failure to start.
    // The box gives the reason on its second line: the loader's line, what the program wrote
    // last on its standard error (the library named, its control characters escaped), or that
    // it ended at once.
    void programThatTheSystemCannotStart_data()
    {
        const QString library = QFileInfo(QStringLiteral(LAUNCHER_STANDIN_ENGINE)).fileName();
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("reason"); // a regular expression of the box's second line
        const QString loader = QStringLiteral("^.*/MRV/MRV: error while loading shared libraries: (.*/)?") +
                               QRegularExpression::escape(library) + QStringLiteral(": ");
        QTest::newRow("engine library missing") << "library missing" << true
                                                << loader + QStringLiteral("cannot open shared object file: No such file or directory$");
        QTest::newRow("engine library is a folder") << "library folder" << true << loader + QStringLiteral(".+$");
        QTest::newRow("engine library unreadable") << "library unreadable" << true << loader + QStringLiteral(".+$");
        QTest::newRow("ends at once with 127") << "exit 127" << true
                                               << QStringLiteral("^The program ended at once with exit status 127\\.$");
        QTest::newRow("ends at once with 127 and a word with escapes")
            << "printf 'first\\nnot found: \\033]2;OWNED\\007\\n' >&2; exit 127" << true
            << QStringLiteral("^not found: \\\\x1b\\]2;OWNED\\\\x07$");
        QTest::newRow("engine library there") << "" << false << QString();
        QTest::newRow("ends at once with 1") << "exit 1" << false << QString();
    }
    void programThatTheSystemCannotStart()
    {
        QFETCH(QString, damage);
        QFETCH(bool, box);
        QFETCH(QString, reason);
        if (damage == QLatin1String("library unreadable") && ::geteuid() == 0)
            QSKIP("root reads a file of mode 000");
        std::unique_ptr<SuiteCopy> suite = MakeSuiteCopy();
        QVERIFY(suite);
        const QString program = suite->program(QStringLiteral("MRV/MRV"));
        const QString library = suite->program(QStringLiteral("MRV/") +
                                               QFileInfo(QStringLiteral(LAUNCHER_STANDIN_ENGINE)).fileName());
        QVERIFY(Copy(QStringLiteral(LAUNCHER_STANDIN_BOUND), program));
        if (damage == QLatin1String("library folder")) {
            QVERIFY(QDir().mkdir(library));
        } else if (damage.contains(QLatin1String("exit "))) {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write("#!/bin/sh\n" + damage.toLatin1() + "\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (damage != QLatin1String("library missing")) {
            QVERIFY(Copy(QStringLiteral(LAUNCHER_STANDIN_ENGINE), library));
            if (damage == QLatin1String("library unreadable"))
                QVERIFY(QFile::setPermissions(library, QFile::WriteOwner));
        }

        TMainForm form(nullptr, suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (box)
            Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(Find<QPushButton>(&form, "btnMiravel"), Qt::LeftButton);
        QVERIFY(form.LastStartedProcess() != 0); // the system executed it
        // The watch of its first moments ends.
        QTRY_VERIFY_WITH_TIMEOUT(form.findChildren<TDetachedStart *>().isEmpty(), 10000);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), box ? 1 : 0);
        if (box) {
            QCOMPARE(asked[0].caption, kErrorCaption);
            QCOMPARE(asked[0].icon, Dialogs::Icon::Error);
            const QStringList lines = asked[0].text.split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], CannotRun(QStringLiteral("MRV")));
            QVERIFY2(QRegularExpression(reason).match(lines[1]).hasMatch(), qPrintable(lines[1]));
            QVERIFY(asked[0].expected);
            QCOMPARE(asked[0].parent.data(), static_cast<QWidget *>(&form));
            QVERIFY(Markers(*suite, QStringLiteral("MRV")).isEmpty());
        }
        if (damage.isEmpty())
            QTRY_COMPARE(Markers(*suite, QStringLiteral("MRV")).size(), 1);
        QVERIFY(form.isVisible());
    }

    void helpOpens()
    {
        TMainForm form(nullptr, m_suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.HelpFile(), m_suite->root.filePath(QStringLiteral("Sondrake.hlp")));
        QTest::mouseClick(Find<QPushButton>(&form, "btnHelp"), Qt::LeftButton);
        QTRY_COMPARE(HelpWindows().size(), 1);
        THelpForm *help = HelpWindows().first();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->windowTitle(), QStringLiteral("Sondrake help"));
        const QString text = help->Browser()->toPlainText();
        QVERIFY(text.contains(QStringLiteral("No part of the suite writes a fixed file.")));
        QVERIFY(text.contains(QStringLiteral("HVN/HVN")));
        guitest::SaveShot(help, QStringLiteral("THelpForm"), QStringLiteral("launcher-help"));
        help->close();
    }

    void missingHelpIsReported()
    {
        std::unique_ptr<SuiteCopy> suite = MakeSuiteCopy(false);
        QVERIFY(suite);
        TMainForm form(nullptr, suite->launcher());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Dialogs::QueueAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(Find<QPushButton>(&form, "btnHelp"), Qt::LeftButton);
        const QList<Dialogs::Asked> asked = Dialogs::TakeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, kErrorCaption);
        QVERIFY(asked[0].text.contains(suite->root.filePath(QStringLiteral("Sondrake.hlp"))));
        QVERIFY(HelpWindows().isEmpty());
    }

    // Without a file named, the window belongs to the running program: its folder, its help.
    void runningProgramByDefault()
    {
        TMainForm form;
        QCOMPARE(form.ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        QCOMPARE(form.HelpFile(), QCoreApplication::applicationFilePath() + QStringLiteral(".hlp"));
        // The test program carries no version record: the caption has no " v".
        QCOMPARE(form.windowTitle(), QStringLiteral("Sondrake"));
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
