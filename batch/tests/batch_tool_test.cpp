// mivo_batch: a Shift-JIS order export to one PDF, a page per printable row, the others named.
#include "test_support/pdf_words.h"
#include "test_support/slip_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts the built tool, whose path comes from MIVO_BATCH, as a child process inside its
// own QTemporaryDir. It then judges the run only by its exit code, its standard output or error
// text and the PDF it leaves. Across these tests, exit code 0 comes when every slip printed, 2
// when a PDF was written but some row was refused, and 1 when nothing was written.
class BatchToolTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture is Shift-JIS and one of its orders has no postal code, so two pages are printed
    // and the run ends with 2.
    void everyPrintableRowIsOnePageAndTheRefusedOnesAreNamed() {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("slips.pdf"));
        QProcess p;
        // Relative paths the tool uses resolve inside the temporary directory, which QTemporaryDir
        // deletes when the test ends.
        p.setWorkingDirectory(dir.path());
        // --type 0 selects the same slip form that slipPlaces(0) describes below. The --top and
        // --left values are passed again to misplacedTexts, so the expected places move with them.
        p.start(QStringLiteral(MIVO_BATCH),
                {QStringLiteral(MIVO_BATCH_FIXTURES "/three_orders_sjis.csv"),
                 QStringLiteral("--type"), QStringLiteral("0"), QStringLiteral("--out"), out,
                 QStringLiteral("--date"), QStringLiteral("2026/12/06"), QStringLiteral("--top"),
                 QStringLiteral("15"), QStringLiteral("--left"), QStringLiteral("-20")});
        // waitForFinished returns false after a 60-second timeout or when the program could not
        // start, and QVERIFY then ends the test before any output is read.
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        // The refused row starts on line 5: the row before it holds a line break.
        QVERIFY2(err.contains(QStringLiteral("5行目: 郵便番号がありません\n")), qPrintable(err));
        // Exactly one "行目" in the whole error text means this one row was refused and no other
        // line was reported.
        QCOMPARE(err.count(QStringLiteral("行目")), 1);

        // There is one page per printed row: two rows survive, so there are two pages.
        const QList<mivo::test::PdfWords> pages = mivo::test::pdfPages(out);
        QCOMPARE(pages.size(), 2);
        const mivo::test::SlipPlaces& at = mivo::test::slipPlaces(0);
        // Each entry is a text, its expected point and its page index; page 0 holds the first
        // order and page 1 the next printable one. The postal code is checked by a single
        // character at the first postal-code place.
        const QList<mivo::test::PlacedText> items = {
            {QStringLiteral("1"), at.zip[0].at, 0},
            {QStringLiteral("東京都千代田区丸の内1-1"), at.add1, 0},
            {QStringLiteral("丸ビル"), at.add2, 0},
            {QStringLiteral("山田太郎"), at.name, 0},
            {QStringLiteral("クッキー"), at.goods[0], 0},
            {QStringLiteral("24"), at.deliveryDay, 0},
            {QStringLiteral("○"), QPoint(740, 200), 0}, // 午前中
            {QStringLiteral("5"), at.zip[0].at, 1},
            {QStringLiteral("大阪府大阪市北区梅田3-1-1"), at.add1, 1},
            {QStringLiteral("サウスゲート"), at.add2, 1},
            {QStringLiteral("鈴木"), at.name, 1},
        };
        // misplacedTexts returns one line per entry not found at its place, so the failure message
        // lists every miss at once.
        const QStringList misses = mivo::test::misplacedTexts(pages, items, 600, 15, -20);
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
        // Finding the first recipient's name on page 2 would mean the second slip still carries
        // text from the first.
        for (const auto& w : pages[1].words)
            QVERIFY2(w.text != QStringLiteral("山田太郎"), "page 2 holds page 1's slip");
    }

    // The TSV has only buyer-* columns and a memo. --show-mapping prints one line per column with
    // its 1-based number, heading and assigned field, using （使わない） for a column left out. It then
    // adds a note that the orderer columns are printed as the recipient.
    void showMappingListsEveryColumnsAssignment() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("buyers.tsv"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("order-id\tbuyer-name\tbuyer-postal-code\tbuyer-address-1\tmemo\n"
                "1\t山田\t1000005\t東京都千代田区丸の内1-1\tx\n");
        f.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(MIVO_BATCH), {in, QStringLiteral("--show-mapping")});
        QVERIFY(p.waitForFinished(60000));
        // The mapping is printed without --type or --out, and the run ends with 0.
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("1\torder-id\t注文番号\n2\tbuyer-name\t氏名\n"
                                "3\tbuyer-postal-code\t郵便番号\n4\tbuyer-address-1\t住所1\n"
                                "5\tmemo\t（使わない）\n"
                                "お届け先の列がないため、注文者の列をお届け先として印刷します\n"));
    }

    // This test runs only where the postal dictionary file exists. Both rows hold 600001, a
    // six-digit code. For the Sapporo address the code becomes 060-0001 and the nine-digit
    // telephone gets a leading zero. The Tokyo row is refused as six digits.
    void aLostZeroIsRestoredFromTheInstalledDictionaryAndSaidOnStandardError() {
        if (!QFile::exists(QStringLiteral("/usr/share/skk/SKK-JISYO.zipcode")))
            QSKIP("the postal dictionary (skkdic-extra) is not installed");
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("saved.csv"));
        const QString out = dir.filePath(QStringLiteral("slips.pdf"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has CR LF line ends and no quotes; the third line's telephone is empty, so only
        // its postal code is at issue.
        f.write("郵便番号,住所,氏名,電話\r\n600001,北海道札幌市中央区北一条西1-2-3,山田,"
                "112345678\r\n600001,東京都千代田区丸の内1-1,鈴木,\r\n");
        f.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(MIVO_BATCH),
                {in, QStringLiteral("--type"), QStringLiteral("0"), QStringLiteral("--out"), out});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 2);
        // A corrected row is reported with （印刷します） after its line number, then the old and new
        // values around the arrow. The refused row carries no such mark.
        QVERIFY2(err.contains(QStringLiteral("2行目（印刷します）: 郵便番号 600001 → 060-0001")) &&
                     err.contains(
                         QStringLiteral("2行目（印刷します）: でんわ 112345678 → 0112345678")) &&
                     err.contains(QStringLiteral("3行目: 郵便番号「600001」が 6 桁です。")),
                 qPrintable(err));
        const QList<mivo::test::PdfWords> pages = mivo::test::pdfPages(out);
        QCOMPARE(pages.size(), 1);
        QVERIFY(std::any_of(pages[0].words.begin(), pages[0].words.end(),
                            [](const auto& w) { return w.text == QStringLiteral("0112345678"); }));
    }

    void anOrderOfItemRowsIsOneSlipAndARefusedSlotIsSettledForEveryParcelOfIt() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("cart.csv"));
        const QString out = dir.filePath(QStringLiteral("slips.pdf"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名,配達時間帯\n"
                "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご,19時～21時\n"
                "A1,,,,みかん,\n"
                "A2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶,19時～21時\n"
                "A3,佐藤花子,060-0001,北海道札幌市中央区北一条西2,ジャム,午前中\n");
        f.close();
        // run starts the tool on the same input and output with extra arguments, stores its
        // standard error in err and returns the exit code. The wait result is not checked, so a
        // hang shows up as a wrong exit code.
        const auto run = [&](const QStringList& more, QString& err) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral(MIVO_BATCH),
                    QStringList{in, QStringLiteral("--type"), QStringLiteral("1"),
                                QStringLiteral("--out"), out} +
                        more);
            p.waitForFinished(60000);
            err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        // The seven-slot form has no 19-21: both parcels that ask for it wait, named once.
        QString err;
        // The exit code is 2 because A3 prints while A1 and A2 are held on their slot.
        QCOMPARE(run({}, err), 2);
        // The summary counts the file's rows against the slips they make.
        QVERIFY2(err.contains(QStringLiteral("mivo_batch: 4 行 → 3 件\n")), qPrintable(err));
        // The message for A1 names both of its lines. The following check counts two parcels held
        // for that slot: A1 and A2.
        QVERIFY2(err.contains(QStringLiteral(
                     "2, 3行目: 配達時間帯「19時～21時」はこの送り状の時間帯にありません\n")),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("時間帯「19時～21時」の 2 件は印刷しません")),
                 qPrintable(err));
        // Only A3's slip is in the PDF.
        QCOMPARE(mivo::test::pdfPages(out).size(), 1);

        // --slot-as maps the requested slot text to one this form offers, so all three slips print
        // and the run ends with 0.
        QCOMPARE(run({QStringLiteral("--slot-as"), QStringLiteral("19時～21時=18-20時")}, err), 0);
        const QList<mivo::test::PdfWords> pages = mivo::test::pdfPages(out);
        QCOMPARE(pages.size(), 3);
        // A1's single slip must show the goods from both of its rows.
        QStringList first;
        for (const auto& w : pages[0].words)
            first << w.text;
        QVERIFY2(first.contains(QStringLiteral("りんご")) &&
                     first.contains(QStringLiteral("みかん")),
                 qPrintable(first.join(QLatin1Char(' '))));

        // A choice the form does not offer is refused before anything is written.
        QCOMPARE(run({QStringLiteral("--slot-as"), QStringLiteral("19時～21時=19-21時")}, err), 1);
        // The target of --slot-as is checked against the form's own slots, and a miss is reported
        // in the same words as an unknown slot in the file.
        QVERIFY2(err.contains(QStringLiteral("この送り状の時間帯にありません")), qPrintable(err));
    }

    // What a shop's export did wrong before each was read right, one small file each.
    void theFaultsOfShopExportsAreReadRight_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lines"); // of the one slip the file gives
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        QTest::newRow("an order of three item rows is one slip") << "item_rows.csv"
                                                                 << "2,3,4"
                                                                 << "山田太郎"
                                                                 << "";
        QTest::newRow("指定なし and - ask for no day and no slot") << "no_wish.csv"
                                                                   << "2"
                                                                   << "山田太郎"
                                                                   << "";
        QTest::newRow("a title and a blank line above the heading row") << "title_above.csv"
                                                                        << "4"
                                                                        << "山田太郎"
                                                                        << "03-1234-5678";
        QTest::newRow("a telephone of - and the number in the mobile column") << "phone_dash.csv"
                                                                              << "2"
                                                                              << "山田太郎"
                                                                              << "090-1234-5678";
    }
    // --list prints one JSON object per slip, each on its own line. The output is trimmed and
    // split on line breaks, so one line means one slip.
    void theFaultsOfShopExportsAreReadRight() {
        QFETCH(QString, file);
        QFETCH(QString, lines);
        QFETCH(QString, name);
        QFETCH(QString, tel);
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(MIVO_BATCH),
                {QStringLiteral(MIVO_BATCH_FIXTURES "/") + file, QStringLiteral("--list")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> slips = p.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(slips.size(), 1);
        // lines holds the file line numbers the slip was built from; they are joined with commas
        // to compare with the data column.
        const QJsonObject slip = QJsonDocument::fromJson(slips[0]).object();
        QStringList got;
        for (const QJsonValue l : slip[QStringLiteral("lines")].toArray())
            got << QString::number(l.toInt());
        QCOMPARE(got.join(QLatin1Char(',')), lines);
        // On failure, the whole JSON line is printed.
        QVERIFY2(slip[QStringLiteral("printable")].toBool(), slips[0].constData());
        QCOMPARE(slip[QStringLiteral("name")].toString(), name);
        QCOMPARE(slip[QStringLiteral("tel")].toString(), tel);
    }

    // The only row has an empty postal code, so no slip can be printed.
    void nothingPrintableWritesNothing() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.csv"));
        const QString out = dir.filePath(QStringLiteral("slips.pdf"));
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("氏名,郵便番号\n山田,\n");
        f.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(MIVO_BATCH),
                {in, QStringLiteral("--type"), QStringLiteral("1"), QStringLiteral("--out"), out});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        // When nothing is printable, no output file is created at all, not even an empty PDF.
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(BatchToolTest)
#include "batch_tool_test.moc"
