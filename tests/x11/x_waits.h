#pragma once
// Waits under a real X server and window manager. Mapping, framing and activating a window
// are round trips through other processes, which on a loaded machine take seconds: tests wait
// for the state they need, polling, with a bound far above what a quiet machine needs.
#include <QDeadlineTimer>
#include <QWidget>
#include <QtTest>

constexpr int kXWaitMs = 30000;

// Activates the window and waits until it is the active one. A request the window manager
// does not act on (one that reached it while it was still mapping the window) is repeated.
inline bool activateAndWait(QWidget* w) {
    if (w->isActiveWindow())
        return true;
    const QDeadlineTimer deadline(kXWaitMs);
    while (!deadline.hasExpired()) {
        w->raise();
        w->activateWindow();
        if (QTest::qWaitFor([w] { return w->isActiveWindow(); }, 3000))
            return true;
    }
    return false;
}
