#include "frontend_common/DragEdit.h"

#include "frontend_common/NativePath.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local file of a drop, or "" when it holds none. The name is taken from the bytes
// of the URL's percent-encoded path (a file manager encodes every byte of the name), so a name
// that is not UTF-8 keeps them; QUrl::toLocalFile would turn them into U+FFFD.
QString FirstLocalFile(const QMimeData *mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!bytes.isEmpty())
            return KestroUtils::PathFromNative(bytes);
    }
    return {};
}

} // namespace

TDragEdit::TDragEdit(QWidget *parent) : QLineEdit(parent)
{
    // The edit takes files only, and only once the window asks for them.
    setAcceptDrops(false);
}

void TDragEdit::AcceptFiles(bool value)
{
    m_acceptFiles = value;
    setAcceptDrops(value);
}

void TDragEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_acceptFiles && !FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDragEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_acceptFiles && !FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDragEdit::dropEvent(QDropEvent *event)
{
    const QString file = m_acceptFiles ? FirstLocalFile(event->mimeData()) : QString();
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit OnDropFile(this, file);
}
