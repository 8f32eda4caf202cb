// What the tests of HVN's main window share: a fake engine the window calls instead of
// libHVN.so, a recorder of the modal windows the window runs (the result window and the report),
// small DBF fixtures written to a folder, and the window's controls by name.
#pragma once

#include "DbfWriter.h"
#include "KestroTypes.h"
#include "MainFrm.h"
#include "hvn.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace harness {

// --- The fake engine ---------------------------------------------------------------------------

// What the fake engine sends, in this order: the log lines (code 44), the descriptors (54), the
// record area (55), the error texts (56), the box texts (57), any extra codes with no data; then,
// with runUntilStopped, progress (0) and stop queries (51) until a query answers "stop". It
// returns result. duringRun runs after each progress callback with the step number.
struct FakeEngineScript {
    int32_t result = 1;
    std::vector<std::string> logLines;
    std::vector<std::vector<uint8_t>> descriptors;
    std::vector<uint8_t> recordArea;
    std::vector<std::string> errorTexts;
    std::vector<std::string> boxTexts;
    std::vector<int32_t> extraCodes;
    bool runUntilStopped = false;
    std::function<void(int step)> duringRun;
    std::function<void()> beforeReturn;

    // Filled by the engine.
    int calls = 0;
    std::string source;
    std::string target;
    uint32_t options = 0;
    bool stoppedByQuery = false;
    std::vector<int32_t> extraAnswers;
};

inline FakeEngineScript &Script()
{
    static FakeEngineScript script;
    return script;
}

inline void ResetScript() { Script() = FakeEngineScript{}; }

inline int32_t FakeAnalyzeTable(const EngineArgumentBlock *maskedBlock)
{
    EngineArgumentBlock block{};
    std::memcpy(&block, maskedBlock, sizeof block);
    EngineMaskBlock(&block, HVN_BLOCK_MASK);
    FakeEngineScript &script = Script();
    ++script.calls;
    script.source = reinterpret_cast<const char *>(block.sourcePath);
    script.target = reinterpret_cast<const char *>(block.targetPath);
    script.options = static_cast<uint32_t>(block.options);
    auto callback = reinterpret_cast<EngineCallback>(block.callback);
    auto send = [&](int32_t code, const void *data) { return callback(code, data, block.userData); };

    for (const std::string &line : script.logLines)
        send(CB_LOG_LINE, line.c_str());
    for (const std::vector<uint8_t> &descriptor : script.descriptors)
        send(CB_FIELD_DESCRIPTOR, descriptor.data());
    if (!script.recordArea.empty())
        send(CB_RECORD_AREA, script.recordArea.data());
    for (const std::string &text : script.errorTexts)
        send(CB_DBF_ERROR, text.c_str());
    for (const std::string &text : script.boxTexts)
        send(CB_MESSAGE_BOX, text.c_str());
    for (int32_t code : script.extraCodes)
        script.extraAnswers.push_back(send(code, nullptr));

    if (script.runUntilStopped) {
        // A safety net only: a window that never stops the engine fails the test, not hangs it.
        QElapsedTimer safety;
        safety.start();
        for (int step = 0; safety.elapsed() < 60000; ++step) {
            const unsigned char percent = static_cast<unsigned char>(step % 100);
            send(CB_PROGRESS, &percent);
            if (script.duringRun)
                script.duringRun(step);
            if (send(CB_QUERY_CANCEL, nullptr) != 0) {
                script.stoppedByQuery = true;
                break;
            }
        }
    }
    const unsigned char full = 100;
    send(CB_PROGRESS, &full);
    if (script.beforeReturn)
        script.beforeReturn();
    return script.result;
}

// The 12 bytes of a record area: first-record offset, record count (little-endian).
inline std::vector<uint8_t> RecordArea(uint64_t dataOffset, uint32_t recordCount)
{
    std::vector<uint8_t> area(12);
    for (int i = 0; i < 8; ++i)
        area[static_cast<size_t>(i)] = static_cast<uint8_t>(dataOffset >> (8 * i));
    for (int i = 0; i < 4; ++i)
        area[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(recordCount >> (8 * i));
    return area;
}

// --- Modal windows -------------------------------------------------------------------------------

// Runs every modal window of the main window (TMsgForm, TReportForm) without a nested loop: the
// window is shown, the test's handler looks at it and acts, and the window is closed.
struct ModalRecorder {
    QStringList shown; // object names, in order
    QList<QUrl> openedUrls; // what the desktop was asked to open
    std::function<void(QDialog &)> handler;

    int Run(QDialog &dialog)
    {
        shown.append(dialog.objectName());
        dialog.show();
        QCoreApplication::processEvents();
        if (handler)
            handler(dialog);
        dialog.hide();
        return QDialog::Rejected;
    }
};

inline ModalRecorder &Modals()
{
    static ModalRecorder recorder;
    return recorder;
}

// Forgets the modal windows and links of an earlier test (a test's init runs it).
inline void ResetModals() { Modals() = ModalRecorder{}; }

inline TRepairMainFormHooks FakeHooks(bool fakeEngine = true)
{
    TRepairMainFormHooks hooks;
    if (fakeEngine)
        hooks.engine = &FakeAnalyzeTable;
    hooks.execModal = [](QDialog &dialog) { return Modals().Run(dialog); };
    hooks.openUrl = [](const QUrl &url) {
        Modals().openedUrls.append(url);
        return true;
    };
    return hooks;
}

// --- Files ---------------------------------------------------------------------------------------

inline void WriteFile(const QString &path, const std::vector<uint8_t> &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A small dBASE III table of two fields and two records.
inline testsupport::DbfWriter SmallTable(uint8_t version = 0x03)
{
    testsupport::DbfWriter writer(version);
    writer.AddField("NAME", 'C', 10).AddField("AMOUNT", 'N', 6);
    writer.AddRecord({"Alpha", "    12"}).AddRecord({"Beta", "   345"});
    return writer;
}

inline QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The program's arguments as the program would see them.
inline QStringList Arguments(const QStringList &parameters)
{
    return QStringList{QCoreApplication::applicationFilePath()} + parameters;
}

// Clicks a check box on its indicator, where a user clicks.
inline void ClickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Replaces the text of an edit, or of a spin box, as a user does: select all, type.
inline void TypeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(edit))
        spinBox->selectAll(); // the offscreen platform binds no select-all key in a spin box
    else
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

template <typename T>
T *Child(QWidget *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (child == nullptr)
        qWarning("no control %s", name);
    return child;
}

} // namespace harness
