/*
 * Runs pending window events when the interval is due or when forced, then restarts the interval.
 */
#include "frontend_common/MessagePump.h"

#include <QCoreApplication>

void TMessagePump::Pump(bool force)
{
    if (!force && !Due())
        return;
    QCoreApplication::processEvents();
    // Started after the round, so the next interval counts from its end.
    m_sinceLast.start();
}
