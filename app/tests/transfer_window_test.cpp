// The transfer memo and its buttons in the running window: paste, click, read the fields.
#include "window_fixture.h"

#include "widgets/fonts.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

namespace {

// The memo's Base colour while it holds no text; the tests compare against it to tell an empty
// memo from a filled one.
const QColor kSilver(0xC0, 0xC0, 0xC0);

// Puts the text through the clipboard and the memo's own paste, as a user's Ctrl+V would, instead
// of setPlainText. The memo takes focus first, and the paste lands on its undo stack, which the
// Ctrl+Z check below relies on.
void paste(QPlainTextEdit* memo, const QString& text) {
    QApplication::clipboard()->setText(text);
    memo->setFocus(Qt::MouseFocusReason);
    memo->paste();
}

QColor memoColour(const QPlainTextEdit* memo) {
    return memo->palette().color(QPalette::Base);
}

// What mivo_transfer_cli prints for the text, as the window's five fields and memo lines.
QStringList transferCli(const QString& text) {
    // The tool gets no arguments and reads the text as UTF-8 on standard input. Closing the write
    // channel gives it the end of its input.
    QProcess cli;
    cli.start(QStringLiteral(MIVO_TRANSFER_CLI), QStringList());
    cli.write(text.toUtf8());
    cli.closeWriteChannel();
    // On a timeout or a non-zero exit, a one-item list comes back. It can never equal
    // windowResult, which always has at least six items, so the comparison fails.
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {QStringLiteral("mivo_transfer_cli failed")};
    // Keys missing from the JSON read as empty strings, so a missing field still yields five
    // leading entries.
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QStringList out;
    // The same order as windowResult: zip, address 1, address 2, name, telephone.
    for (const char* key : {"zip", "add1", "add2", "name", "tel"})
        out << o.value(QLatin1String(key)).toString();
    for (const QJsonValue& line : o.value(QStringLiteral("memo")).toArray())
        out << line.toString();
    return out;
}

// Five fields followed by the memo split on line breaks. An empty memo still splits into one empty
// string, so the list has at least six entries.
QStringList windowResult(TForm_Main* w) {
    return QStringList{w->Edit_Zip->text(), w->Edit_Add1->text(), w->Edit_Add2->text(),
                       w->Edit_Custo1->text(), w->Edit_tel->text()} +
           w->Memo1->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void pasteAndClickFillsTheRecipient() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // An old address that the transfer must overwrite rather than append to.
        w->Edit_Add1->setText(QStringLiteral("前の住所"));
        paste(w->Memo1, QStringLiteral("〒１０５－００１１\n"
                                       "東京都\n"
                                       "港区芝公園４丁目２－８　芝公園レジデンス１２０３号室\n"
                                       "山田　太郎　様\n"
                                       "TEL：03−1234−5678\n"
                                       "taro@example.co.jp\n"));
        // The guidance and the memo's colour change as soon as text is pasted, before any click.
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("テキストを貼り付けることができます　７行以内に収めてください"));
        QVERIFY(memoColour(w->Memo1) != kSilver);

        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);

        // The full-width digits and dash become half-width and the 〒 mark is dropped.
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        // The prefecture line and the street line are joined into the first address field, leaving
        // the second empty.
        QCOMPARE(w->Edit_Add1->text(),
                 QStringLiteral("東京都港区芝公園４丁目２－８　芝公園レジデンス１２０３号室"));
        QCOMPARE(w->Edit_Add2->text(), QString());
        // 様 is dropped; the full-width space between the names stays.
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田　太郎"));
        QCOMPARE(w->Edit_tel->text(), QStringLiteral("03-1234-5678"));
        // After the transfer, focus is in the postal code field.
        QCOMPARE(QApplication::focusWidget(), w->Edit_Zip);
        // The address is over 40 bytes: the warning is refreshed at the end of the transfer.
        QCOMPARE(
            w->Label_Warning->text(),
            QStringLiteral("警告:おところ①の文字数が多すぎます。　おところ②へ分割してください"));
        // The six pasted lines end with a line break, so the split gives seven parts; the memo
        // still holds the pasted lines.
        QCOMPARE(w->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 7);
        QVERIFY(run.questions().isEmpty());
    }

    void emptyMemoGivesTheMessageAndKeepsTheFields() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Zip->setText(QStringLiteral("111-2222"));
        w->Edit_Custo1->setText(QStringLiteral("前の人"));
        // An empty memo and one with only blanks and a link both count as no transfer text.
        for (const QString& text : {QString(), QStringLiteral("\n\n  \nhttps://example.jp/\n")}) {
            // Clears the record of shown boxes, so questions() holds only this round's box.
            mivo::MessageBox::clearScript();
            w->Memo1->setPlainText(text);
            QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
            QCOMPARE(run.questions(), QStringList{QStringLiteral("転送テキストがありません")});
            QCOMPARE(mivo::MessageBox::shown().first().kind, mivo::MessageBox::Kind::Notice);
            QCOMPARE(w->Edit_Zip->text(), QStringLiteral("111-2222"));
            QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("前の人"));
            // Even with nothing to transfer, the memo is emptied and turns silver again.
            QCOMPARE(w->Memo1->toPlainText(), QString());
            QCOMPARE(memoColour(w->Memo1), kSilver);
        }
    }

    void memoColourAndClear() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QCOMPARE(memoColour(w->Memo1), kSilver);
        // A memo holding only a line break already counts as filled.
        w->Memo1->setPlainText(QStringLiteral("\n")); // only a line break: not empty
        QVERIFY(memoColour(w->Memo1) != kSilver);
        w->Memo1->setPlainText(QStringLiteral("山田"));
        QTest::mouseClick(w->BitBtn_MemoCLS, Qt::LeftButton);
        QCOMPARE(w->Memo1->toPlainText(), QString());
        QCOMPARE(memoColour(w->Memo1), kSilver);
    }

    void charactersShiftJisCannotHoldAreNamed() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        paste(w->Memo1,
              QStringLiteral("〒150-0002\n伊藤 さくら 🌸 様\n東京都渋谷区渋谷２丁目２１－１"));
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        // The emoji is dropped from the name, along with its neighbouring space and 様, while the
        // guidance names the character.
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("伊藤 さくら"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都渋谷区渋谷２丁目２１－１"));
        QVERIFY2(w->Panel_HelpMess->text().contains(QStringLiteral("🌸")),
                 qPrintable(w->Panel_HelpMess->text()));
    }

    // Dashes, spaces and invisible characters that Shift-JIS cannot hold: the window and the
    // command-line tool give the same fields and memo, and nothing of the number is lost.
    void windowAndToolAgreeOnLookAlikes_data() {
        // Each row gives the pasted text with the name and telephone the transfer must produce; an
        // empty tel means no number is found.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        const QString address = QStringLiteral("〒105-0011\n東京都港区芝公園１－２－３\n");
        QTest::newRow("en dash") << address + QStringLiteral("山田 太郎\n03\u20131234\u20135678")
                                 << QStringLiteral("山田 太郎") << QStringLiteral("03-1234-5678");
        // Two numbers are present; the expected tel is the 090 one, the first in the text.
        QTest::newRow("other dashes")
            << address + QStringLiteral("山田 太郎\n090\u20111111\u20122222\nTEL 03\u2043"
                                        "1234\uFE635678")
            << QStringLiteral("山田 太郎") << QStringLiteral("090-1111-2222");
        QTest::newRow("no-break and other spaces")
            << address + QStringLiteral("山田\u00A0太郎\u00A0様\nTEL\u200203\u22121234\u22125678")
            << QStringLiteral("山田 太郎") << QStringLiteral("03-1234-5678");
        // No telephone line, so tel is expected empty.
        QTest::newRow("narrow spaces") << address + QStringLiteral("山田\u202F太郎\u205F様")
                                       << QStringLiteral("山田 太郎") << QString();
        // Zero-width characters vanish without leaving a space, so the name comes out joined.
        QTest::newRow("zero-width and format characters")
            << QStringLiteral("\uFEFF〒105-0011\n東京都港区芝公園１－２－３\n山田\u200B太郎"
                              "\u200D\n\u202A03-1234-5678\u202C\u2060")
            << QStringLiteral("山田太郎") << QStringLiteral("03-1234-5678");
        QTest::newRow("variation selectors")
            << address + QStringLiteral("葛\U000E0100城\uFE00 太郎\nTEL 03-1234-5678")
            << QStringLiteral("葛城 太郎") << QStringLiteral("03-1234-5678");
        // These separators are treated as line breaks: the code and the name are still found on
        // separate lines.
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("〒105-0011\u2028東京都港区芝公園１－２－３\u2029山田 太郎")
            << QStringLiteral("山田 太郎") << QString();
    }

    void windowAndToolAgreeOnLookAlikes() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, tel);
        StartedWindow run;
        TForm_Main* w = run.w.get();
        paste(w->Memo1, text);
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        QCOMPARE(w->Edit_Custo1->text(), name);
        QCOMPARE(w->Edit_tel->text(), tel);
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        // The whole result, fields and memo lines, must match what the command-line tool prints
        // for the same text.
        QCOMPARE(windowResult(w), transferCli(text));
        // Nothing was left out: every character had a form the slip can hold, or showed nothing.
        QVERIFY2(!w->Panel_HelpMess->text().contains(QStringLiteral("使えない文字")),
                 qPrintable(w->Panel_HelpMess->text()));
    }

    // Old recipient fields are only cleared: a character Shift-JIS cannot hold in them (as a
    // damaged settings file restores it) does not stop the transfer.
    // Lines past the seventh are not read: the guidance says so and points to おまかせ転送, and
    // the memo's undo brings the pasted text back for it.
    void unreadLinesAreNamedAndThePasteComesBack() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        const QString mail = QStringLiteral("ご注文ありがとうございます\n注文番号 1234\n"
                                            "ご注文者 佐藤 一郎\n〒150-0001\n東京都\n"
                                            "渋谷区神宮前1-1-1\nお届け先\n〒105-0011\n"
                                            "東京都港区芝公園4-2-8\n山田 太郎 様\n");
        paste(w->Memo1, mail);
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        // The pasted mail has ten lines; after the transfer the memo keeps only seven, six line
        // breaks and no trailing one.
        QCOMPARE(w->Memo1->toPlainText().count(QLatin1Char('\n')), 6);
        QVERIFY2(w->Panel_HelpMess->text().startsWith(
                     QStringLiteral("8行目から先は読んでいません。メモでCtrl+Zを押して戻し、"
                                    "「おまかせ転送」へ")),
                 qPrintable(w->Panel_HelpMess->text()));
        // Undo in the memo restores the full pasted text, including the unread lines.
        w->Memo1->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Memo1->toPlainText(), mail);

        // seven lines are all read: nothing to say
        w->BitBtn_MemoCLSClick();
        paste(w->Memo1, QStringLiteral("〒105-0011\n東京都港区芝公園4-2-8\n山田 太郎 様\n"));
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        QVERIFY(!w->Panel_HelpMess->text().contains(QStringLiteral("読んでいません")));
    }

    void unencodableOldFieldsAreClearedLikeAnyOther() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // The replacement character and the emoji stand for old field values that Shift-JIS cannot
        // hold.
        w->Edit_Custo1->setText(QStringLiteral("前の人\uFFFD"));
        w->Edit_Add2->setText(QStringLiteral("😀"));
        // Clears any boxes from start-up, so the check below sees only those from the transfer.
        mivo::MessageBox::clearScript();
        paste(w->Memo1, QStringLiteral("〒105-0011\n山田 太郎"));
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        QVERIFY2(run.questions().isEmpty(), qPrintable(run.questions().join(u'|')));
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        // The old second address is emptied, since the pasted text has no second address line.
        QCOMPARE(w->Edit_Add2->text(), QString());
    }
};

// Builds the test's main, which creates the application the clipboard and window need.
QTEST_MAIN(TransferWindowTest)
#include "transfer_window_test.moc"
