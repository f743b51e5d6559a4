// Japanese typed through a real input method, the Mozc engine in Hiragana under IBus or Fcitx5
// (the session wrapper starts one), keys sent through the X server's test extension as a
// keyboard sends them. The "on" fields compose and convert, the "off" fields take the keys
// directly although the input method is on, the byte limit applies to the committed text, and
// the Enter that confirms a conversion stays in the field.
#include "../../app/tests/window_fixture.h"
#include "x_waits.h"

#include "app/sjis_text.h"
#include "widgets/fonts.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>

#include <algorithm>

namespace {

// Keys by their X names, as xdotool sends them through XTEST to the focused window.
bool typeKeys(const QString& keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    args += keys.split(QLatin1Char(' '));
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The composition an input method shows in a line edit, which its text does not hold.
class PreeditWatch : public QObject {
public:
    explicit PreeditWatch(QLineEdit* edit) { edit->installEventFilter(this); }
    QString preedit;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod)
            preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
        return false;
    }
};

// Waits until the input method composes in the focused, empty composing field, and leaves the
// field empty again; says what went wrong otherwise. A client sets up its input context with
// the input method after the window is shown, Fcitx5's asynchronously: keys typed before that
// reach the field directly, and on a loaded machine a key may get no answer at all.
QString waitForComposition(QLineEdit* edit) {
    const PreeditWatch watch(edit);
    const QDeadlineTimer deadline(kXWaitMs);
    const auto state = [&](const char* what) {
        return QStringLiteral("%1: text \"%2\", composition \"%3\"")
            .arg(QLatin1String(what), edit->text(), watch.preedit);
    };
    const auto clean = [&] { return watch.preedit.isEmpty() && edit->text().isEmpty(); };
    while (watch.preedit.isEmpty()) {
        if (deadline.hasExpired())
            return state("no composition");
        if (!typeKeys(QStringLiteral("a")))
            return QStringLiteral("xdotool failed");
        if (!QTest::qWaitFor([&] { return !watch.preedit.isEmpty() || !edit->text().isEmpty(); },
                             std::min(3000, int(deadline.remainingTime()))))
            continue; // no answer yet: try another key
        if (watch.preedit.isEmpty())
            edit->clear(); // taken directly: not set up yet
    }
    // One BackSpace per composed key, until a key that came late has gone too.
    while (!clean()) {
        if (deadline.hasExpired())
            return state("the composition stayed");
        if (watch.preedit.isEmpty())
            edit->clear();
        else if (!typeKeys(QStringLiteral("BackSpace")))
            return QStringLiteral("xdotool failed");
        if (QTest::qWaitFor(clean, std::min(1000, int(deadline.remainingTime()))))
            QTest::qWait(300); // any late key would show now
    }
    return {};
}

// A started window whose input method composes: the rows start from there.
QString composingWindow(StartedWindow& run) {
    if (!activateAndWait(run.w.get()))
        return QStringLiteral("the window did not become active");
    auto* probe = run.w->findChild<QLineEdit*>(QStringLiteral("Edit_Add1"));
    probe->setFocus();
    if (!probe->hasFocus())
        return QStringLiteral("no focus in Edit_Add1");
    return waitForComposition(probe);
}

} // namespace

class InputMethodTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void typedThroughTheInputMethod_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        const QString convert = QStringLiteral("t o u k y o u space Return");
        QTest::newRow("address converts")
            << QStringLiteral("Edit_Add1") << QString() << convert << QStringLiteral("東京");
        QTest::newRow("name converts")
            << QStringLiteral("Edit_Custo1") << QStringLiteral("山田")
            << QStringLiteral("t a r o u space Return") << QStringLiteral("山田太郎");
        QTest::newRow("postal code stays direct")
            << QStringLiteral("Edit_Zip") << QString() << QStringLiteral("1 2 3 minus 4 5")
            << QStringLiteral("123-45");
        QTest::newRow("telephone stays direct")
            << QStringLiteral("Edit_tel") << QString() << QStringLiteral("0 3 minus 1 2")
            << QStringLiteral("03-12");
        QTest::newRow("delivery date stays direct")
            << QStringLiteral("Edit_de_date1") << QString() << QStringLiteral("0 7")
            << QStringLiteral("07");
        // 22 of 24 bytes taken: of the committed 東京 only 東 fits.
        QTest::newRow("limit cuts the committed text")
            << QStringLiteral("Edit_G1") << QStringLiteral("あいうえおかきくけこさ") << convert
            << QStringLiteral("あいうえおかきくけこさ東");
    }
    void typedThroughTheInputMethod() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        StartedWindow run;
        const QString notComposing = composingWindow(run);
        QVERIFY2(notComposing.isEmpty(), qPrintable(notComposing));
        auto* edit = run.w->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(before);
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        edit->end(false);
        QVERIFY(typeKeys(keys));
        QTRY_COMPARE_WITH_TIMEOUT(edit->text(), expected, kXWaitMs);
        QTest::qWait(300); // any late key would show now
        QCOMPARE(edit->text(), expected);
        // The Enter that confirmed the conversion did not also move on.
        if (keys.endsWith(QStringLiteral("Return")))
            QVERIFY(edit->hasFocus());
    }

    // The user's way through: a name converted and confirmed, Enter again to move on, the
    // telephone typed straight after it while the input method is still on.
    void enterAfterTheConversionMovesOn() {
        StartedWindow run;
        const QString notComposing = composingWindow(run);
        QVERIFY2(notComposing.isEmpty(), qPrintable(notComposing));
        auto* name = run.w->findChild<QLineEdit*>(QStringLiteral("Edit_Custo1"));
        auto* tel = run.w->findChild<QLineEdit*>(QStringLiteral("Edit_tel"));
        name->setFocus();
        QVERIFY(typeKeys(QStringLiteral("t a r o u space Return")));
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("太郎"), kXWaitMs);
        QVERIFY(name->hasFocus());
        QVERIFY(typeKeys(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(tel->hasFocus(), kXWaitMs);
        QVERIFY(typeKeys(QStringLiteral("0 3 minus 1 2")));
        QTRY_COMPARE_WITH_TIMEOUT(tel->text(), QStringLiteral("03-12"), kXWaitMs);
        QCOMPARE(name->text(), QStringLiteral("太郎"));
    }

    // The window goes while a composition is open. Fcitx5 commits it when the focus leaves the
    // field: the text arrives in a window still whole and is saved with the slip.
    void windowGoesWhileComposing() {
        StartedWindow run;
        const QString notComposing = composingWindow(run);
        QVERIFY2(notComposing.isEmpty(), qPrintable(notComposing));
        auto* address = run.w->findChild<QLineEdit*>(QStringLiteral("Edit_Add1"));
        const PreeditWatch watch(address);
        QString committed;
        QObject receiver;
        QObject::connect(address, &QLineEdit::textChanged, &receiver,
                         [&](const QString& text) { committed = text; });
        QVERIFY(typeKeys(QStringLiteral("t o u k y o u")));
        QTRY_COMPARE_WITH_TIMEOUT(watch.preedit, QStringLiteral("とうきょう"), kXWaitMs);
        run.end();
        const QByteArray saved = run.file(QStringLiteral("mivo_DUZIDOR.ini"));
        QVERIFY(saved.contains("[mv_DUZIDORprn]"));
        if (!committed.isEmpty())
            QVERIFY(saved.contains(QByteArray::fromStdString(mivo::toSjis(committed))));
    }
};

QTEST_MAIN(InputMethodTest)
#include "input_method_test.moc"
