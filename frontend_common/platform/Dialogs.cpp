// The dialog wrapper: real QMessageBox and non-native QFileDialog forms, and the answer queue
// that lets tests run every action that asks without a modal window.
//
// Choices of this layer:
//  - Box buttons keep the order the caller lists them in (they all take the action role, so
//    the platform's button layout does not reorder them); the first is the default button.
//  - Box texts are plain text: many of them carry file names.
//  - The open and save dialogs match their masks without regard to case, so "*.dbf" also lists
//    "TABLE.DBF".
//  - A save dialog with overwritePrompt asks "<file> already exists." / "Do you want to replace
//    it?" through Message (caption: the dialog's title, warning icon, Yes/No); No goes back to
//    the dialog, which with queued answers is the next queued file (or a cancel).
//  - A save dialog adds the default suffix to a name typed without one; with a type-change
//    handler that suffix follows the chosen filter ("" for "All files (*.*)"), also for a
//    queued answer, whose filter index counts as the chosen one.
//  - The record of asks is kept only while test mode is on, so a program never grows it.
//  - QFileDialog lists names that are not UTF-8 with U+FFFD in them; every name a file dialog
//    or the folder chooser gives back (a queued one too) goes through
//    KestroUtils::ResolveLossyPath, so the caller receives the file's real name.
#include "frontend_common/platform/Dialogs.h"

#include "frontend_common/KestroUtils.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace Dialogs {

namespace {

struct QueuedFiles {
    QStringList files;
    int filterIndex = 1;
};

struct WrapperState {
    bool testMode = false;
    QList<Button> answers;
    QList<QueuedFiles> files;
    QList<QString> folders;
    QList<Asked> asked;
};

WrapperState &State()
{
    static WrapperState state;
    return state;
}

void Record(Asked asked, QWidget *parent)
{
    if (!State().testMode)
        return;
    asked.parent = parent;
    const QWindow *window = parent != nullptr ? parent->window()->windowHandle() : nullptr;
    asked.parentOnScreen = window != nullptr && window->isExposed();
    State().asked.append(std::move(asked));
}

// Escape or the close box: Cancel, then No, then Ok, whichever the box has; a box without any
// of them gives its last button.
Button EscapeAnswer(const QList<Button> &buttons)
{
    for (Button candidate : {Button::Cancel, Button::No, Button::Ok})
        if (buttons.contains(candidate))
            return candidate;
    return buttons.isEmpty() ? Button::Ok : buttons.last();
}

QString ButtonText(Button button)
{
    switch (button) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Yes: return QStringLiteral("&Yes");
    case Button::No: return QStringLiteral("&No");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::NoToAll: return QStringLiteral("N&o to All");
    case Button::YesToAll: return QStringLiteral("Yes to &All");
    }
    return {};
}

QMessageBox::Icon BoxIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Button ShowBox(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               const QList<Button> &buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(BoxIcon(icon));
    QList<std::pair<QPushButton *, Button>> made;
    for (Button button : buttons)
        made.append({box.addButton(ButtonText(button), QMessageBox::ActionRole), button});
    const Button escape = EscapeAnswer(buttons);
    for (const auto &[pushButton, button] : made) {
        if (button == escape)
            box.setEscapeButton(pushButton);
    }
    if (!made.isEmpty())
        box.setDefaultButton(made.first().first);
    box.exec();
    for (const auto &[pushButton, button] : made) {
        if (box.clickedButton() == pushButton)
            return button;
    }
    return escape;
}

// The name a save dialog gives a typed name: the default suffix when the file part has none.
QString WithDefaultSuffix(const QString &file, const QString &suffix)
{
    if (suffix.isEmpty() || file.isEmpty())
        return file;
    const QString filePart = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (filePart.isEmpty() || filePart.contains(QLatin1Char('.')))
        return file;
    return file + QLatin1Char('.') + suffix;
}

// The default suffix of a save dialog while the filter of that index is chosen.
QString SuffixFor(const FileRequest &request, int filterIndex)
{
    return request.typeChange ? request.typeChange(filterIndex) : request.defaultSuffix;
}

// QFileDialog accepts an open or a folder choice only when the chosen name exists as its text
// reads, and it reads the name of a file that is not UTF-8 with U+FFFD, so it would refuse the
// very file the user clicked ("File not found"). Such a choice is accepted here when the name
// resolves (KestroUtils::ResolveLossyPath) to something that exists; everything else is left
// to the dialog. No Q_OBJECT: it stays a QFileDialog to whoever looks at it.
class TFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        const bool lossyButFound =
            !files.isEmpty() && std::all_of(files.begin(), files.end(), [](const QString &file) {
                return file.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo::exists(file)
                       && KestroUtils::PathExists(KestroUtils::ResolveLossyPath(file));
            });
        if (lossyButFound)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

std::optional<QueuedFiles> TakeQueuedFiles()
{
    if (State().files.isEmpty())
        return std::nullopt;
    return State().files.takeFirst();
}

// One showing of a file dialog, queued or real.
FileResult RunFileDialog(QWidget *parent, const FileRequest &request, bool save, QWidget *extraControl)
{
    FileResult result;
    result.filterIndex = request.filterIndex;
    Asked asked{save ? Asked::SaveFile : Asked::OpenFile, request.title, QString(), Icon::None, {}, true, nullptr, false};

    if (std::optional<QueuedFiles> queued = TakeQueuedFiles()) {
        Record(asked, parent);
        if (queued->files.isEmpty())
            return result;
        result.accepted = true;
        result.filterIndex = queued->filterIndex;
        for (const QString &file : std::as_const(queued->files))
            result.files << (save ? WithDefaultSuffix(file, SuffixFor(request, queued->filterIndex)) : file);
        if (save || !request.multiSelect)
            result.files = result.files.mid(0, 1);
        return result;
    }
    if (State().testMode) {
        asked.expected = false;
        Record(asked, parent);
        return result;
    }

    TFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    const QStringList filters = ToQtFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (save) {
        // The suffix added to a bare name is that of the filter chosen when the name is taken.
        dialog.setDefaultSuffix(SuffixFor(request, request.filterIndex));
        if (request.typeChange) {
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
                dialog.setDefaultSuffix(SuffixFor(request, static_cast<int>(filters.indexOf(filter)) + 1));
            });
        }
    }
    if (!request.fileName.isEmpty()) {
        const QFileInfo start(request.fileName);
        if (start.dir().exists())
            dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }

    // The extra control belongs to the caller: it is lent to the dialog and given back.
    QWidget *extraOwner = extraControl ? extraControl->parentWidget() : nullptr;
    if (extraControl) {
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(extraControl, grid->rowCount(), 0, 1, grid->columnCount());
        else
            dialog.layout()->addWidget(extraControl);
        extraControl->show();
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (extraControl) {
        extraControl->hide();
        extraControl->setParent(extraOwner);
    }
    if (!accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.files = dialog.selectedFiles();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = static_cast<int>(chosen) + 1;
    return result;
}

} // namespace

QList<std::pair<QString, QString>> FilterPairs(const QString &filter)
{
    QList<std::pair<QString, QString>> pairs;
    if (filter.isEmpty())
        return pairs;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2)
        pairs.append({parts[i], i + 1 < parts.size() ? parts[i + 1] : QString()});
    return pairs;
}

Button Message(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               const QList<Button> &buttons)
{
    Asked asked{Asked::MessageBox, caption, text, icon, buttons, true, nullptr, false};
    if (!State().answers.isEmpty()) {
        const Button answer = State().answers.takeFirst();
        // A queued answer the box does not offer is a test that expected another box.
        asked.expected = buttons.contains(answer);
        Record(asked, parent);
        return asked.expected ? answer : EscapeAnswer(buttons);
    }
    if (State().testMode) {
        asked.expected = false;
        Record(asked, parent);
        return EscapeAnswer(buttons);
    }
    return ShowBox(parent, text, caption, icon, buttons);
}

void Information(QWidget *parent, const QString &text)
{
    Message(parent, text, QStringLiteral("Information"), Icon::Information);
}

void Error(QWidget *parent, const QString &text)
{
    Message(parent, text, QStringLiteral("Error"), Icon::Error);
}

bool ConfirmYesNo(QWidget *parent, const QString &text)
{
    return Message(parent, text, QStringLiteral("Confirm"), Icon::Warning, {Button::Yes, Button::No}) == Button::Yes;
}

FileResult OpenFile(QWidget *parent, const FileRequest &request)
{
    FileResult result = RunFileDialog(parent, request, false, nullptr);
    for (QString &file : result.files)
        file = KestroUtils::ResolveLossyPath(file);
    return result;
}

FileResult SaveFile(QWidget *parent, const FileRequest &request, QWidget *extraControl)
{
    for (;;) {
        FileResult result = RunFileDialog(parent, request, true, extraControl);
        for (QString &file : result.files)
            file = KestroUtils::ResolveLossyPath(file);
        if (!result.accepted || !request.overwritePrompt || !KestroUtils::PathExists(result.files.first()))
            return result;
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(KestroUtils::DisplayPath(KestroUtils::ExtractFileName(result.files.first())));
        if (Message(parent, question, request.title, Icon::Warning, {Button::Yes, Button::No}) == Button::Yes)
            return result;
    }
}

QString ChooseFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    Asked asked{Asked::Folder, title, QString(), Icon::None, {}, true, nullptr, false};
    if (!State().folders.isEmpty()) {
        Record(asked, parent);
        return KestroUtils::ResolveLossyPath(State().folders.takeFirst());
    }
    if (State().testMode) {
        asked.expected = false;
        Record(asked, parent);
        return {};
    }
    TFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog.setDirectory(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return KestroUtils::ResolveLossyPath(dialog.selectedFiles().first());
}

QString ToQtFilter(const QString &filter)
{
    QStringList qtFilters;
    for (const auto &[description, mask] : FilterPairs(filter)) {
        // Qt reads the masks from the "(...)" at the end of a description; one without gets
        // the filter's own masks there, so it still filters.
        const QString trimmed = description.trimmed();
        if (!mask.isEmpty() && !(trimmed.endsWith(QLatin1Char(')')) && trimmed.contains(QLatin1Char('('))))
            qtFilters << description + QStringLiteral(" (") + QString(mask).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        else
            qtFilters << description;
    }
    return qtFilters.join(QStringLiteral(";;"));
}

void SetTestMode(bool on) { State().testMode = on; }

void QueueAnswer(Button answer) { State().answers.append(answer); }

void QueueFiles(const QStringList &files, int filterIndex) { State().files.append({files, filterIndex}); }

void QueueFolder(const QString &folder) { State().folders.append(folder); }

QList<Asked> TakeAsked() { return std::exchange(State().asked, {}); }

void ResetForTest()
{
    State().answers.clear();
    State().files.clear();
    State().folders.clear();
    State().asked.clear();
}

} // namespace Dialogs
