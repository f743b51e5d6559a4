// The headless tools against an output that cannot be written and an input over their limit:
// each says so on standard error, ends with its failure status and leaves no output file.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../../platform/tests/file_fixtures.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct Run {
    int exitCode = -1;
    QString err;
    QByteArray out;
};

Run run(const QString& program, const QStringList& args, const QString& workDir,
        const QString& stdinFile = {}, const QString& stdoutFile = {},
        rlim_t fileSizeLimit = RLIM_INFINITY) {
    QProcess p;
    if (fileSizeLimit != RLIM_INFINITY)
        p.setChildProcessModifier([fileSizeLimit] {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.setWorkingDirectory(workDir);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), p.readAllStandardOutput()};
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file of that size that takes no disk: the tools refuse it by its size.
void sparseFile(const QString& path, qint64 size) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(size));
}

const QString kSource = QStringLiteral(MIVO_SOURCE);
const QString kTowns = kSource + QStringLiteral("/postal/tests/fixtures/towns.zipcode");
const QString kOrders = kSource + QStringLiteral("/batch/tests/fixtures/three_orders_sjis.csv");

// The two tools that write a file: mivo_slip_pdf and mivo_batch, with out as their output.
QList<QPair<QString, QStringList>> fileWriters(const QString& out) {
    return {
        {QStringLiteral(MIVO_SLIP_PDF), {QStringLiteral("in.json"), out}},
        {QStringLiteral(MIVO_BATCH),
         {kOrders, QStringLiteral("--type"), QStringLiteral("0"), QStringLiteral("--out"), out}}};
}

std::filesystem::path fsPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QStringList hiddenFiles(const QTemporaryDir& dir) {
    return QDir(dir.path())
        .entryList(QDir::Hidden | QDir::Files | QDir::System, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

class HeadlessToolsTest : public QObject {
    Q_OBJECT
private slots:
    void aFullOutputIsAFailure_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stdinFile");
        QTest::addColumn<int>("status");
        QTest::newRow("mivo_transfer_cli")
            << QStringLiteral(MIVO_TRANSFER_CLI) << QStringList{}
            << kSource + QStringLiteral("/transfer/tests/fixtures/shop_order.txt") << 1;
        QTest::newRow("mivo_transfer_cli --smart")
            << QStringLiteral(MIVO_TRANSFER_CLI) << QStringList{QStringLiteral("--smart")}
            << kSource + QStringLiteral("/transfer/tests/fixtures/shop_order.txt") << 1;
        QTest::newRow("mivo_postal")
            << QStringLiteral(MIVO_POSTAL)
            << QStringList{QStringLiteral("--dict"), kTowns, QStringLiteral("100-0005")}
            << QString() << 2;
        QTest::newRow("mivo_postal, nothing found")
            << QStringLiteral(MIVO_POSTAL)
            << QStringList{QStringLiteral("--dict"), kTowns, QStringLiteral("999-9999")}
            << QString() << 2;
        QTest::newRow("mivo_slip_pdf to standard output")
            << QStringLiteral(MIVO_SLIP_PDF) << QStringList{QStringLiteral("in.json"), u"-"_qs}
            << QString() << 1;
        QTest::newRow("mivo_batch")
            << QStringLiteral(MIVO_BATCH)
            << QStringList{kSource + QStringLiteral("/batch/tests/fixtures/"
                                                    "three_orders_sjis.csv"),
                           QStringLiteral("--type"), QStringLiteral("0"), QStringLiteral("--out"),
                           QStringLiteral("slips.pdf")}
            << QString() << 1;
    }
    void aFullOutputIsAFailure() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, stdinFile);
        QFETCH(int, status);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("in.json")), R"({"ComboBox_SEL": 0})");
        const Run r = run(program, args, dir.path(), stdinFile, QStringLiteral("/dev/full"));
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.err.endsWith(u": 標準出力 に書き込めません (ディスクの空きがありません)\n"_qs),
                 qPrintable(r.err));
        // mivo_batch reports its summary only after the PDF is committed and its orders
        // recorded: the report fails, the slips are kept.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("slips.pdf"))),
                 program == QStringLiteral(MIVO_BATCH));
    }

    // Each tool's limit, named in its message; a file over it is refused by its size alone, and
    // standard input is read no further than the limit.
    void anInputOverTheLimitIsRefused_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("bigFile"); // made sparse in the test folder
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("mivo_slip_pdf")
            << QStringLiteral(MIVO_SLIP_PDF)
            << QStringList{QStringLiteral("big.json"), QStringLiteral("out.pdf")}
            << QStringLiteral("big.json") << (qint64{1} << 20) + 1 << 1
            << u"big.json を読み込めません (大きすぎます。上限は 1 MB です)"_qs;
        QTest::newRow("mivo_batch")
            << QStringLiteral(MIVO_BATCH)
            << QStringList{QStringLiteral("big.csv"), QStringLiteral("--type"), QStringLiteral("0"),
                           QStringLiteral("--out"), QStringLiteral("out.pdf")}
            << QStringLiteral("big.csv") << (qint64{256} << 20) + 1 << 1
            << u"big.csv を読み込めません (大きすぎます。上限は 256 MB です)"_qs;
        QTest::newRow("mivo_postal")
            << QStringLiteral(MIVO_POSTAL)
            << QStringList{QStringLiteral("--dict"), QStringLiteral("big.zipcode"),
                           QStringLiteral("--dict"), kTowns, QStringLiteral("100-0005")}
            << QStringLiteral("big.zipcode") << (qint64{64} << 20) + 1 << 2
            << u"big.zipcode を読み込めません (大きすぎます。上限は 64 MB です)"_qs;
        QTest::newRow("mivo_transfer_cli") << QStringLiteral(MIVO_TRANSFER_CLI) << QStringList{}
                                           << QString() << (qint64{1} << 20) + 1 << 1
                                           << u"標準入力 を読み込めません (大きすぎます。上限は "
                                              "1 MB です)"_qs;
    }
    void anInputOverTheLimitIsRefused() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, bigFile);
        QFETCH(qint64, size);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString stdinFile;
        if (bigFile.isEmpty()) {
            // A real stream of text, read until the limit and not one byte further.
            stdinFile = dir.filePath(QStringLiteral("pasted.txt"));
            QByteArray text;
            while (text.size() < size)
                text += "〒100-0005 東京都千代田区丸の内1-9-1\n";
            text.truncate(size);
            writeFile(stdinFile, text);
        } else {
            sparseFile(dir.filePath(bigFile), size);
        }
        const Run r = run(program, args, dir.path(), stdinFile);
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    }

    // A file-size limit (ulimit -f) makes a write fail: the tool says so and fails, and leaves
    // neither its output nor a temporary file.
    void aFileSizeLimitIsAFailure_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stdinFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file"); // named in the message
        const QString shop = kSource + QStringLiteral("/transfer/tests/fixtures/shop_order.txt");
        const QString stdOut = QStringLiteral("標準出力");
        QTest::newRow("mivo_transfer_cli")
            << QStringLiteral(MIVO_TRANSFER_CLI) << QStringList{} << shop << 1 << stdOut;
        QTest::newRow("mivo_postal")
            << QStringLiteral(MIVO_POSTAL)
            << QStringList{QStringLiteral("--dict"), kTowns, QStringLiteral("100-0005")}
            << QString() << 2 << stdOut;
        for (const QString& out : {QStringLiteral("out.pdf"), QStringLiteral("-")})
            for (const auto& [program, args] : fileWriters(out))
                QTest::addRow("%s %s", qPrintable(QFileInfo(program).fileName()), qPrintable(out))
                    << program << args << QString() << 1 << (out == u"-"_qs ? stdOut : out);
    }
    void aFileSizeLimitIsAFailure() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, stdinFile);
        QFETCH(int, status);
        QFETCH(QString, file);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("in.json")), R"({"ComboBox_SEL": 0})");
        const Run r = run(program, args, dir.path(), stdinFile,
                          dir.filePath(QStringLiteral("stdout.txt")), 0);
        QCOMPARE(r.exitCode, status);
        QVERIFY2(
            r.err.contains(file + u" に書き込めません (ファイルの大きさが上限を超えます)\n"_qs),
            qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
        QCOMPARE(hiddenFiles(dir), QStringList());
    }

    // What is no regular file is never replaced by the PDF: a device, a symbolic link to one or
    // to itself, a FIFO, a folder. A link to a regular file stays a link; "-" is standard output.
    void anOutputThatIsNoRegularFileIsRefused() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("in.json")), R"({"ComboBox_SEL": 0})");
        // As root a device of our own, so that a fault replaces no device of the system's.
        QString device = QStringLiteral("/dev/null");
        if (::geteuid() == 0) {
            device = dir.filePath(QStringLiteral("null"));
            QVERIFY(::mknod(fsPath(device).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        }
        QVERIFY(QFile::link(device, dir.filePath(QStringLiteral("to-device"))));
        QVERIFY(QFile::link(QStringLiteral("self"), dir.filePath(QStringLiteral("self"))));
        QVERIFY(::mkfifo(fsPath(dir.filePath(QStringLiteral("fifo"))).c_str(), 0600) == 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const struct {
            QString out, reason;
        } cases[] = {
            {device, u"通常のファイルではありません"_qs},
            {QStringLiteral("to-device"), u"通常のファイルではありません"_qs},
            {QStringLiteral("self"), u"シンボリックリンクが循環しています"_qs},
            {QStringLiteral("fifo"), u"通常のファイルではありません"_qs},
            {QStringLiteral("folder"), u"通常のファイルではありません"_qs},
        };
        for (const auto& c : cases)
            for (const auto& [program, args] : fileWriters(c.out)) {
                const Run r = run(program, args, dir.path());
                QCOMPARE(r.exitCode, 1);
                QVERIFY2(r.err.endsWith(c.out + u" に書き込めません ("_qs + c.reason + u")\n"_qs),
                         qPrintable(r.err));
            }
        struct stat st {};
        QVERIFY(::stat(fsPath(device).c_str(), &st) == 0 && S_ISCHR(st.st_mode));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("to-device"))).isSymLink());
        QCOMPARE(hiddenFiles(dir), QStringList());

        writeFile(dir.filePath(QStringLiteral("real.pdf")), "old");
        QVERIFY(QFile::link(QStringLiteral("real.pdf"), dir.filePath(QStringLiteral("link.pdf"))));
        for (const auto& [program, args] : fileWriters(QStringLiteral("link.pdf"))) {
            writeFile(dir.filePath(QStringLiteral("real.pdf")), "old");
            const Run r = run(program, args, dir.path());
            QVERIFY2(r.exitCode == 0 || r.exitCode == 2, qPrintable(r.err));
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.pdf"))).isSymLink());
            QFile pdf(dir.filePath(QStringLiteral("real.pdf")));
            QVERIFY(pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-");
        }
        for (const auto& [program, args] : fileWriters(QStringLiteral("-"))) {
            const Run r = run(program, args, dir.path());
            QVERIFY2(r.exitCode == 0 || r.exitCode == 2, qPrintable(r.err));
            QVERIFY(r.out.startsWith("%PDF-"));
            QVERIFY(r.out.trimmed().endsWith("%%EOF"));
        }
    }

    // A writer killed in the middle of its save leaves a temporary file beside the output; the
    // tool's next run on that output removes it once it is a minute old. A younger one may be
    // another run's, writing now, and stays.
    void aKilledWritersLeftoverGoesAtTheNextRun() {
        for (const auto& [program, args] : fileWriters(QStringLiteral("out.pdf"))) {
            QTemporaryDir dir;
            writeFile(dir.filePath(QStringLiteral("in.json")), R"({"ComboBox_SEL": 0})");
            const std::filesystem::path out = fsPath(dir.filePath(QStringLiteral("out.pdf")));
            for (int i = 0; i < 2; ++i)
                QVERIFY(fixtures::killedWhileWriting(
                    [&] { mivo::writeFileAtomically(out, std::string(100000, '%')); }));
            const QStringList left = hiddenFiles(dir);
            QCOMPARE(left.size(), 2);
            fixtures::age(fsPath(dir.filePath(left[0])));
            const Run r = run(program, args, dir.path());
            QVERIFY2(r.exitCode == 0 || r.exitCode == 2, qPrintable(r.err));
            QCOMPARE(hiddenFiles(dir), QStringList{left[1]});
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size() > 1000);
        }
    }

    // One byte less is taken: the limit is the size named.
    void pastedTextAtTheLimitIsTaken() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("pasted.txt"));
        QByteArray text = "〒100-0005\n東京都千代田区丸の内1-9-1\n山田太郎\n03-1234-5678\n";
        text += QByteArray((1 << 20) - text.size(), '\n');
        writeFile(in, text);
        const Run r = run(QStringLiteral(MIVO_TRANSFER_CLI), {}, dir.path(), in);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(R"("zip": "100-0005")"));
    }
};

QTEST_GUILESS_MAIN(HeadlessToolsTest)
#include "headless_tools_test.moc"
