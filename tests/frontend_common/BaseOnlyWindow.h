// A main window of the shared base alone, for the tests of its roads: no controls of a program,
// settings that go nowhere, the option word and the dialogs' filter indexes as plain members,
// the engine entry and the modal runner the test gives, one callback code that throws and one
// that runs out of memory.
#pragma once

#include "frontend_common/RepairMainForm.h"

#include <QCoreApplication>
#include <QDialog>

#include <new>
#include <stdexcept>

namespace basewindow {

constexpr int32_t kThrowingCode = 99;    // a code the window answers with an exception
constexpr int32_t kOutOfMemoryCode = 98; // a code the window finds no memory for (std::bad_alloc)

inline TRepairProgramTraits Traits(const QString &productName, unsigned char engineMask)
{
    TRepairProgramTraits traits;
    traits.productName = productName;
    traits.selectSourceCaption = QStringLiteral("Select a file:");
    traits.openFilter = QStringLiteral("Test files (*.tst)|*.tst|All files (*.*)|*.*");
    traits.saveFilter = traits.openFilter;
    traits.repairSucceeded = QStringLiteral("File '%s' repaired.");
    traits.openFixedCaption = QStringLiteral("Open the fixed file when finished");
    traits.clientSize = QSize(523, 349);
    traits.fileListColumnWidths = {150, 150, 85};
    traits.engineMask = engineMask;
    return traits;
}

// The fake engine's entry, and modal windows closed at once.
inline TRepairMainFormHooks Hooks(Ulvane::EngineEntry engine)
{
    TRepairMainFormHooks hooks;
    hooks.engine = engine;
    hooks.execModal = [](QDialog &) { return 0; };
    return hooks;
}

} // namespace basewindow

class TBaseOnlyWindow : public TRepairMainForm {
public:
    TBaseOnlyWindow(const QString &productName, unsigned char engineMask, Ulvane::EngineEntry engine)
        : TRepairMainForm(basewindow::Traits(productName, engineMask), basewindow::Hooks(engine), nullptr)
    {
    }
    ~TBaseOnlyWindow() override { FormDestroy(); }

    uint32_t GetRepairOptions() const override { return optionWord; }
    bool OnMessage(int32_t code, const void *payload) override
    {
        if (code == basewindow::kThrowingCode)
            throw std::runtime_error("a callback failed");
        if (code == basewindow::kOutOfMemoryCode)
            throw std::bad_alloc();
        return TRepairMainForm::OnMessage(code, payload);
    }

    uint32_t optionWord = 0x11;
    int openFilterIndex = 1;
    int saveFilterIndex = 1;

protected:
    // Creation once the test's parts (a batch road) are in place; arguments after the program.
    void Create(const QStringList &arguments = {})
    {
        FormCreate(QStringList{QCoreApplication::applicationFilePath()} + arguments);
    }

    void LoadSettings() override {}
    void SaveSettings() override {}
    void AddSettingInfo(QStringList &lines) const override { static_cast<void>(lines); }
    int &OpenFilterIndexSetting() override { return openFilterIndex; }
    int &SaveFilterIndexSetting() override { return saveFilterIndex; }
    void ShowRepairResult(const QString &, const QString &) override {}
};
