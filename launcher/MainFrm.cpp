#include "launcher/MainFrm.h"

#include "frontend_common/FormControls.h"
#include "frontend_common/HelpFrm.h"
#include "frontend_common/KestroInfo.h"
#include "frontend_common/KestroTypes.h"
#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"
#include "launcher/SpecConsts.h"
#include "launcher/platform/DetachedStart.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

// The pictures live in a static library; its resources must be registered by name, outside
// any namespace.
static void InitLauncherResources() { Q_INIT_RESOURCE(launcher); }

using FormControls::NewLabel;

namespace {

// The window's client area.
constexpr QSize kClientSize(464, 319);
constexpr QSize kButtonSize(360, 55);
constexpr QSize kGlyphSize(32, 32);
constexpr int kButtonTopGap = 14;   // above the first button
constexpr int kButtonGap = 15;      // between the buttons (tops 70 pixels apart)
constexpr int kButtonSideGap = 12;  // at least, beside the buttons

const QString kBanner = QStringLiteral(":/launcher/banner.png");
const QString kIcon = QStringLiteral(":/launcher/icon.png");

// The launcher's own object names of the About page's captions and maker line.
const FormControls::AboutPageNames kAboutPageNames{.versionCaption = QStringLiteral("labVersionCaption"),
                                                   .maker = QStringLiteral("labMaker"),
                                                   .homepageCaption = QStringLiteral("labHomepageCaption"),
                                                   .emailCaption = QStringLiteral("labEmailCaption")};

// The programs, relative to the launcher's folder.
const QString kMiravelProgram = QStringLiteral("MRV/MRV");
const QString kHalvernProgram = QStringLiteral("HVN/HVN");

// The start buttons from the top. A caption has three lines: the name followed by a run of
// blanks, an empty line and one line of description. The blanks keep the name as wide as the
// description, as on the form the captions were first laid out on; the buttons align their
// text to the left.
struct StartButton {
    const char *objectName;
    const char *name;
    int blanks;
    const char *description;
    const char *glyph;
};
constexpr StartButton kStartButtons[] = {
    {"btnMiravel", "Miravel", 47, "Repair corrupt or damaged Microsoft Access databases.", ":/launcher/glyph-mdb.png"},
    {"btnHalvern", "Halvern", 61, "Repair corrupt dBASE, FoxBASE and FoxPro DBF databases.", ":/launcher/glyph-dbf.png"},
    {"btnHelp", "Help Topics", 82, "Topics on how to use the suite, the faq, and the license info, etc.",
     ":/launcher/glyph-help.png"},
};

QString ButtonCaption(const StartButton &button)
{
    return QString::fromLatin1(button.name) + QString(button.blanks, QLatin1Char(' ')) + QStringLiteral("\n\n") +
           QString::fromLatin1(button.description);
}

// A margin of 8 pixels before the glyph and after the text; the style puts its own gap
// between the glyph and the text.
constexpr int kButtonMargin = 8;
constexpr int kStyleSlack = 24; // the button's frame and the gap beside the glyph

QPushButton *NewStartButton(const StartButton &start, QWidget *parent)
{
    auto *button = new QPushButton(ButtonCaption(start), parent);
    button->setObjectName(QString::fromLatin1(start.objectName));
    button->setIcon(QIcon(QString::fromLatin1(start.glyph)));
    button->setIconSize(kGlyphSize);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: %1px; padding-right: %1px; }")
                              .arg(kButtonMargin));
    return button;
}

// The buttons' common size: 360 x 55, or more when the user's font needs more room for the
// longest description or for the three lines.
QSize StartButtonSize(const QFontMetrics &metrics)
{
    QSize size = kButtonSize;
    for (const StartButton &start : kStartButtons) {
        const int textWidth = metrics.horizontalAdvance(QString::fromLatin1(start.description));
        size.setWidth(std::max(size.width(), 2 * kButtonMargin + kGlyphSize.width() + textWidth + kStyleSlack));
    }
    size.setHeight(std::max(size.height(), 3 * metrics.lineSpacing() + 12));
    return size;
}

} // namespace

TMainForm::TMainForm(QWidget *parent, const QString &launcherFile) : QWidget(parent)
{
    InitLauncherResources();
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(kIcon));

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 6);
    windowLayout->setSpacing(0);
    BuildBanner();
    windowLayout->addWidget(Panel1);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto *pagesRow = new QHBoxLayout;
    pagesRow->setContentsMargins(6, 0, 7, 0);
    pagesRow->addWidget(pcMain);
    windowLayout->addLayout(pagesRow, 1);
    BuildRepairPage();
    BuildAboutPage();
    pcMain->setCurrentWidget(tsRepair);

    connect(btnMiravel, &QPushButton::clicked, this, &TMainForm::btnMiravelClick);
    connect(btnHalvern, &QPushButton::clicked, this, &TMainForm::btnHalvernClick);
    connect(btnHelp, &QPushButton::clicked, this, &TMainForm::btnHelpClick);

    // The tab order of the page: Halvern, the help, Miravel; the page tabs come before them.
    setTabOrder(pcMain->tabBar(), btnHalvern);
    setTabOrder(btnHalvern, btnHelp);
    setTabOrder(btnHelp, btnMiravel);
    btnHalvern->setFocus();

    FormCreate(launcherFile);

    // A dialog border: the window keeps its size.
    setFixedSize(kClientSize.expandedTo(minimumSizeHint()));
}

// --- Building the window ---------------------------------------------------------------

void TMainForm::BuildBanner()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(60);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(255, 127, 63));
    Panel1->setPalette(palette);
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = NewLabel(QStringLiteral("Image1"), QString(), Panel1);
    Image1->setPixmap(QPixmap(kBanner));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The banner is wider than the window; its right end is cut, as the panel's colour goes on.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(Image1, 1);
}

void TMainForm::BuildRepairPage()
{
    tsRepair = new QWidget;
    tsRepair->setObjectName(QStringLiteral("tsRepair"));
    QPushButton **buttons[] = {&btnMiravel, &btnHalvern, &btnHelp};
    for (size_t i = 0; i < std::size(kStartButtons); ++i)
        *buttons[i] = NewStartButton(kStartButtons[i], tsRepair);
    const QSize buttonSize = StartButtonSize(btnHalvern->fontMetrics());
    for (QPushButton **button : buttons)
        (*button)->setFixedSize(buttonSize);

    auto *page = new QVBoxLayout(tsRepair);
    page->setContentsMargins(kButtonSideGap, kButtonTopGap, kButtonSideGap, kButtonTopGap);
    page->setSpacing(kButtonGap);
    for (QPushButton *button : {btnMiravel, btnHalvern, btnHelp})
        page->addWidget(button, 0, Qt::AlignHCenter);
    page->addStretch(1);
    pcMain->addTab(tsRepair, QStringLiteral("&Repair Tools"));
}

void TMainForm::BuildAboutPage()
{
    tsAbout = new QWidget;
    tsAbout->setObjectName(QStringLiteral("tsAbout"));
    // Laid out as the About pages of both repair programs: the same grid, margins and spacing.
    m_about = FormControls::BuildAboutPage(tsAbout, kAboutPageNames, [this] { labHomepageClick(); },
                                           [this] { labEmailClick(); });
    m_about.icon->setMinimumSize(48, 42);
    pcMain->addTab(tsAbout, QStringLiteral("&About"));
}

// --- Creation ------------------------------------------------------------------------------

void TMainForm::FormCreate(const QString &launcherFile)
{
    const QString file = launcherFile.isEmpty() ? QCoreApplication::applicationFilePath() : launcherFile;
    const QFileInfo info(file);
    m_programFolder = info.absolutePath();
    if (!m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
    m_helpFile = KestroUtils::RemoveFileExt(info.absoluteFilePath()) + QStringLiteral(".hlp");

    m_about.maker->setText(SpecConsts::SMaker);
    m_about.homepage->setText(SpecConsts::SHomepage);
    m_about.email->setText(SpecConsts::SEmail);

    // A launcher file without a version record gives no version text, and then no " v".
    const QString shortVersion = KestroInfo::GetFileVersionText(file, 0);
    setWindowTitle(shortVersion.isEmpty() ? SpecConsts::STitle : SpecConsts::STitle + QStringLiteral(" v") + shortVersion);
    m_about.title->setText(SpecConsts::STitle);
    m_about.version->setText(KestroInfo::GetFileVersionText(file, 2));

    m_about.icon->setPixmap(windowIcon().pixmap(48, 42));
}

// --- Actions -------------------------------------------------------------------------------

bool TMainForm::RunApp(const QString &relPath)
{
    const QString program = m_programFolder + relPath;
    const QString message = KestroUtils::Format(SpecConsts::SCannotRunFile, {KestroUtils::ExtractFileName(relPath)});
    // The text, and on a second line why: the loader's own line, or the system's reason for
    // the program's path.
    const auto cannotRun = [this, message](const QString &reason) {
        Dialogs::Message(this, reason.isEmpty() ? message : message + QLatin1Char('\n') + reason,
                         KestroTypes::SCaptionError, Dialogs::Icon::Error);
    };
    const auto failedAtOnce = [cannotRun](const QString &written) {
        cannotRun(written.isEmpty() ? SpecConsts::SEndedAtOnce : written);
    };
    // Started directly (no shell reads the path), detached, with no arguments, in the
    // launcher's current folder; a start the system fails at once says so later (failedAtOnce).
    QString error;
    const qint64 processId = TDetachedStart::Start(program, this, failedAtOnce, &error);
    if (processId != 0) {
        m_lastStartedProcess = processId;
        return true;
    }
    cannotRun(KestroUtils::DisplayPath(program) + QStringLiteral(": ") + error);
    return false;
}

void TMainForm::btnMiravelClick() { RunApp(kMiravelProgram); }

void TMainForm::btnHalvernClick() { RunApp(kHalvernProgram); }

void TMainForm::btnHelpClick() { HelpFiles::ShowHelp(this, m_helpFile); }

void TMainForm::labEmailClick() { FormControls::OpenUrl(m_openUrl, QUrl(QStringLiteral("mailto:") + m_about.email->text())); }

void TMainForm::labHomepageClick() { FormControls::OpenUrl(m_openUrl, QUrl(m_about.homepage->text())); }
