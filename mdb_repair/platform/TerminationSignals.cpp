#include "mdb_repair/platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace TerminationSignals {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;

// Only async-signal-safe calls: the number goes into the pipe, the window thread does the rest.
void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// Once an end was asked for, every dialog that comes up is rejected as soon as it shows: a
// stopped repair's message box, the result window, a prompt of a command-line start.
class DialogRejecter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched))
                QTimer::singleShot(0, dialog, &QDialog::reject);
        return QObject::eventFilter(watched, event);
    }
};

void EndTheProgram()
{
    static DialogRejecter *rejecter = nullptr;
    if (rejecter == nullptr) {
        rejecter = new DialogRejecter(qApp);
        qApp->installEventFilter(rejecter);
    }
    // Dialogs first: a modal one keeps the window below it from closing.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows)
        if (auto *dialog = qobject_cast<QDialog *>(window.data()); dialog && dialog->isVisible())
            dialog->reject();
    for (const QPointer<QWidget> &window : windows)
        if (window && window->isVisible() && qobject_cast<QDialog *>(window.data()) == nullptr)
            window->close();
    QCoreApplication::quit();
}

void ReadRequests()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
        if (g_received == 0)
            g_received = bytes[0];
    if (g_received != 0)
        EndTheProgram();
}

} // namespace

void Install()
{
    if (g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default action.
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { ReadRequests(); });

    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals) {
        // A signal the program was started to ignore (nohup) stays ignored.
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

int Received() { return g_received; }

int ExitStatus() { return 128 + g_received; }

} // namespace TerminationSignals
