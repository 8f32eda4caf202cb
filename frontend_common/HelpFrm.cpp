#include "frontend_common/HelpFrm.h"

#include "frontend_common/KestroUtils.h"
#include "frontend_common/platform/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 480;

bool IsDesktopLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace

THelpForm::THelpForm(QWidget *owner, const QString &helpFile) : QDialog(owner)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    // Pages of the help open here; web pages and mail go to the desktop; any other kind of
    // link (a program, a script) is not followed.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (IsDesktopLink(link)) {
            QDesktopServices::openUrl(link);
            return;
        }
        const QUrl target = m_browser->source().resolved(link);
        if (target.isLocalFile() || target.scheme().isEmpty())
            m_browser->setSource(target, QTextDocument::HtmlResource);
    });

    const QFileInfo file(helpFile);
    m_browser->setSearchPaths({file.absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
    m_browser->verticalScrollBar()->setValue(0); // at its top
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? file.fileName() : title);
    resize(kWidth, kHeight);
}

namespace HelpFiles {

QString ProgramHelpFile()
{
    return KestroUtils::RemoveFileExt(QCoreApplication::applicationFilePath()) + QStringLiteral(".hlp");
}

THelpForm *ShowHelp(QWidget *owner, const QString &helpFile)
{
    QFile file(helpFile);
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        Dialogs::Error(owner, KestroUtils::Format(SCannotOpenHelpFile, {helpFile}));
        return nullptr;
    }
    file.close();
    auto *window = new THelpForm(owner, helpFile);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    return window;
}

} // namespace HelpFiles
