// Japanese typed through a real input method: IBus with the Mozc engine in Hiragana, keys sent
// through the X server's test extension as a keyboard sends them. The "on" fields compose and
// convert, the "off" fields take the keys directly, the byte limit applies to the committed
// text, and the Enter that confirms a conversion stays in the field.
#include "../../app/tests/window_fixture.h"
#include "x_waits.h"

#include "widgets/fonts.h"

#include <QLineEdit>
#include <QProcess>

namespace {

// Keys by their X names, as xdotool sends them through XTEST to the focused window.
bool typeKeys(const QString& keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    args += keys.split(QLatin1Char(' '));
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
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
        QVERIFY(activateAndWait(run.w.get()));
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
};

QTEST_MAIN(InputMethodTest)
#include "input_method_test.moc"
