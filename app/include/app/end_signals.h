#pragma once
// SIGTERM and SIGHUP (the end of the desktop session, a service manager stopping the user's
// programs, a closed terminal) become an ordinary request on the event loop, so that the
// program ends through its normal shutdown and saves what is on the screen.
#include <QObject>

class QSocketNotifier;

namespace mivo {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

signals:
    void endRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace mivo
