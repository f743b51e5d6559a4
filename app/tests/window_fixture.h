#pragma once
// A started-up entry window in a private working folder, with scripted message boxes.
#include "app/form_main.h"
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// The print system the next StartedWindow runs on; without one, a scripted fake with the two
// printers "P1" and "P2", so that no window test reaches a real print server.
inline std::unique_ptr<mvprn::PrinterPlatform>& nextPrinterPlatform() {
    static std::unique_ptr<mvprn::PrinterPlatform> platform;
    return platform;
}

struct StartedWindow {
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    std::unique_ptr<TForm_Main> w;

    using Files = QList<QPair<QString, QByteArray>>;

    // Files to put in the folder before start-up: name -> raw bytes. Unless told otherwise the
    // first sender is registered (empty), so that start-up runs to its end. prepare can put
    // anything else into the folder first; beforeShow sets up the window before it is shown.
    explicit StartedWindow(Files files = {}, bool firstSenderRegistered = true,
                           const std::function<void(const QDir&)>& prepare = {},
                           const std::function<void(TForm_Main&)>& beforeShow = {}) {
        if (prepare)
            prepare(QDir(dir.path()));
        const bool hasFirst = std::any_of(files.begin(), files.end(), [](const auto& f) {
            return f.first == QStringLiteral("my0.txt");
        });
        if (firstSenderRegistered && !hasFirst)
            files.append({QStringLiteral("my0.txt"), QByteArray("\r\n\r\n\r\n\r\n\r\n")});
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        QDir::setCurrent(dir.path());
        if (!nextPrinterPlatform()) {
            auto fake = std::make_unique<mvprn::FakePrinterPlatform>();
            fake->list = {mvprn::FakePrinter::standard(QStringLiteral("P1")),
                          mvprn::FakePrinter::standard(QStringLiteral("P2"))};
            nextPrinterPlatform() = std::move(fake);
        }
        SetSharedMvPrinterPlatform(std::move(nextPrinterPlatform()));
        mivo::MessageBox::setScripted(true);
        mivo::MessageBox::clearScript();
        w = std::make_unique<TForm_Main>();
        if (beforeShow)
            beforeShow(*w);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window did not become active");
    }
    ~StartedWindow() {
        w.reset();
        ReleaseSharedMvPrinter();
        QDir::setCurrent(previousDir);
    }
    // Ends the run as the program does: the window goes, the slip is saved.
    void end() { w.reset(); }

    QByteArray file(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList questions() const {
        QStringList out;
        for (const auto& s : mivo::MessageBox::shown())
            out << s.text;
        return out;
    }
};

// Text as an input method (or the keyboard of a Japanese user) delivers it.
inline void commitText(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}
