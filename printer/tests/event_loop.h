#pragma once
// Driving the application's event loop from a test, as a user returning to the program does.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

namespace mivo::test {

// The user went to another program and came back.
inline void becomeActiveAgain() {
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

// Turns the event loop until the condition holds; bounded, so that a fault fails the test
// instead of hanging it.
inline bool turnUntil(const std::function<bool()>& condition, int boundMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// A short timer that keeps firing as long as the event loop turns.
class Ticks {
public:
    Ticks() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_count; });
        m_timer.start(5);
    }
    // Turns the loop until the timer fired this many more times.
    bool turn(int times) {
        const int target = m_count + times;
        return turnUntil([&] { return m_count >= target; });
    }

private:
    QTimer m_timer;
    int m_count = 0;
};

} // namespace mivo::test
