/*
 * Tests the MessageBox helper in its two modes. In the real mode, `ask` shows a modal question
 * box, and a zero-delay timer inspects that box and answers it. In the scripted mode, answers come
 * from a queue and each box is recorded in `shown()` instead of appearing. Scripted mode is
 * process-wide state, so the second test switches it back off at the end.
 */
#include "widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using mivo::MessageBox;

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void realBoxHasTitleButtonsAndNoIcon() {
        // Answer the real modal box by clicking its "いいえ(&N)" button once it is up.
        QString title, seenText;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::Warning;
        // A zero-delay single shot fires only once an event loop runs, which is the modal loop
        // inside `ask`, so the lambda finds the box as the active modal widget. The captured
        // values are checked after `ask` returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            seenText = box->text();
            icon = box->icon();
            for (auto* b : box->buttons())
                buttons << b->text();
            for (auto* b : box->buttons())
                if (b->text() == QStringLiteral("いいえ(&N)"))
                    b->click();
        });
        QVERIFY(!MessageBox::ask(nullptr, QStringLiteral("終了しますか?")));
        QCOMPARE(title, QStringLiteral("◇mivo_DuzIdor"));
        QCOMPARE(seenText, QStringLiteral("終了しますか?"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
    }

    void scriptedAnswersAndGuard() {
        // `clearScript` runs first so that queued answers or records from elsewhere do not shift
        // the three entries counted below.
        MessageBox::setScripted(true);
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        QVERIFY(MessageBox::ask(nullptr, QStringLiteral("a")));
        QVERIFY(!MessageBox::ask(nullptr, QStringLiteral("b"))); // empty queue answers No
        bool after = false;
        // The guard catches the throw, so `after` stays false. The exception message becomes a
        // third record of kind Error, after the two questions.
        mivo::guarded(nullptr, [&] {
            throw std::runtime_error("TMvPrinter.CheckNoPrinter: No Printer");
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(MessageBox::shown().size(), 3);
        QCOMPARE(MessageBox::shown()[2].kind, MessageBox::Kind::Error);
        QCOMPARE(MessageBox::shown()[2].text,
                 QStringLiteral("TMvPrinter.CheckNoPrinter: No Printer"));
        // Scripted mode is switched back off so later code shows real boxes again.
        MessageBox::setScripted(false);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
