// Starting a program detached, with a look at its first moments.
//
// QProcess::startDetached reports only whether the program could be executed. A program whose
// engine library is missing or unreadable is executed all right, and then the dynamic loader
// ends it at once with exit status 127 and its message on the launcher's stderr: the user sees
// nothing. This layer sees that too, without waiting on a program that runs normally and
// without ever killing one:
//
//   launcher --fork--> watcher --fork--> program (execv, no shell, no arguments)
//
// The watcher puts itself in a session of its own (the program outlives the launcher's
// terminal), forks the program and learns through a close-on-exec pipe whether execv succeeded
// (the pipe closes) or failed (the program's side writes errno and ends). It then polls
// waitpid(WNOHANG) for kWatchTime: a program that ends within it with status 127 failed to
// start. The watcher reports each of these through a second pipe to the launcher and ends;
// the program, whose parent it was, is then the init process's child, so nobody has to wait
// for it.
//
// The reason of a failure at once is what the program wrote on its standard error (the
// loader's "error while loading shared libraries: libMRV.so: cannot open shared object file:
// ..."). So the program's standard error is a pipe to the watcher, which passes every byte on
// to the launcher's own standard error and keeps the end of it for the report; once the watch
// is over, a relay process of its own (the watcher's child, the init process's once the
// watcher has ended) passes on what the program writes later, for as long as it or anything
// it started holds that pipe open. The launcher sees the program's messages where it saw them
// before; only a program's test whether its standard error is a terminal answers no.
//
// The launcher reads the first report (executed or not) at once: execv answers within
// moments, as it does for QProcess. The verdict on the first moments comes later, through the
// event loop (a QSocketNotifier on the pipe), so the window stays responsive meanwhile;
// FailedAtOnce runs when the program ended at once with 127. Between the forks and execv only
// async-signal-safe calls are made: the launcher has threads.
#pragma once

#include <QObject>
#include <QString>

#include <QByteArray>

#include <chrono>
#include <functional>

class QSocketNotifier;

class TDetachedStart : public QObject {
    Q_OBJECT
public:
    // How long the watcher looks for an immediate failure.
    static constexpr std::chrono::milliseconds kWatchTime{1000};
    // How often it looks.
    static constexpr std::chrono::milliseconds kWatchStep{5};

    // Called with the last line the program wrote on its standard error, escaped
    // (ShownText::Escaped), or "" when it wrote none.
    using FailedAtOnce = std::function<void(const QString &reason)>;

    // Starts program (a path) detached, in the current folder, with the launcher's environment.
    // Returns the started process's id, or 0 when it could not be executed (then nothing runs
    // and *error says why, the system's text for its error number). When the process ends
    // within kWatchTime with status 127, failedAtOnce runs on context's thread, if context is
    // still there; the watch belongs to context and ends with it.
    static qint64 Start(const QString &program, QObject *context, FailedAtOnce failedAtOnce,
                        QString *error = nullptr);

    // The last line of a text that is not blank, trimmed and escaped; "" when there is none.
    static QString LastLineOf(const QByteArray &written);

    ~TDetachedStart() override;

private:
    TDetachedStart(int reportFd, qint64 watcherId, FailedAtOnce failedAtOnce, QObject *context);
    void ReportArrived();
    void Finish();

    int m_reportFd;
    qint64 m_watcherId;
    FailedAtOnce m_failedAtOnce;
    QSocketNotifier *m_notifier = nullptr;
};
