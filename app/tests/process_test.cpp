// The program as a whole process: how it ends when the session or the system stops it, and
// the single-instance lock in the user's private runtime folder.
#include "app/single_instance.h"
#include "platform/codepage.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray sjis(const char* utf8) {
    return QByteArray::fromStdString(cp932::fromUtf8(utf8));
}

// A private home, runtime folder and working folder; never the system's print server.
struct Session {
    QTemporaryDir home, work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Session() {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        env.insert(QStringLiteral("CUPS_SERVER"), home.filePath(QStringLiteral("no-cups.sock")));
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
        // A registered first sender: start-up runs to its end without a box.
        put(QStringLiteral("my0.txt"), "\r\n\r\n\r\n\r\n\r\n");
    }
    QString runtime() const { return home.filePath(QStringLiteral("run")); }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile f(work.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray file(const QString& name) const {
        QFile f(work.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void start(QProcess& p) const {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(QStringLiteral(MIVO_PROGRAM), {});
        QVERIFY(p.waitForStarted());
    }
    // Whether an instance answers, asked from here the way a second start asks.
    bool answers(int timeoutMs) const {
        // SingleInstance reads HOME and the XDG folders from this process's own environment, so
        // they are set to the child's values for the query and set back afterwards.
        QHash<QByteArray, QByteArray> saved;
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            saved.insert(name, qgetenv(name));
            // A variable the child's environment lacks is unset here too; otherwise this test's
            // own value would decide where the lookup goes.
            if (env.contains(QString::fromLatin1(name)))
                qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
            else
                qunsetenv(name);
        }
        // True only if a running instance replied within timeoutMs; the callers give 20 s after a
        // fresh start so that start-up can finish.
        const bool up = mivo::SingleInstance(mivo::appTitle()).askToRaise(timeoutMs);
        for (auto it = saved.begin(); it != saved.end(); ++it)
            qputenv(it.key().constData(), it.value());
        return up;
    }
};

} // namespace

// Each test starts the real program as a child process inside its own Session, except the
// damaged-lock test, which drives SingleInstance inside this process.
class ProcessTest : public QObject {
    Q_OBJECT
private slots:
    // Both signals are expected to end the program the way closing its window does.
    void endSignalsSaveLikeAClose_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    // The ini starts with only two keys, so finding all fifteen afterwards shows the program's
    // normal save ran before it exited.
    void endSignalsSaveLikeAClose() {
        QFETCH(int, signal);
        Session s;
        s.put(QStringLiteral("mivo_DUZIDOR.ini"),
              QByteArray("[mv_DUZIDORprn]\r\nE_CUS=") + sjis("山田") + "\r\nComboBox_SEL=3\r\n");
        QProcess p;
        s.start(p);
        // Waiting for an answer means the event loop is running, so the signal does not arrive in
        // the middle of start-up.
        QVERIFY(s.answers(20000));
        ::kill(static_cast<pid_t>(p.processId()), signal);
        QVERIFY(p.waitForFinished(10000));
        // A normal exit with code 0 shows the program handled the signal rather than being killed
        // by it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // All fifteen keys, the restored slip among them.
        QCOMPARE(s.file(QStringLiteral("mivo_DUZIDOR.ini")),
                 QByteArray("[mv_DUZIDORprn]\r\nE_CUS=") + sjis("山田") +
                     "\r\nComboBox_SEL=3\r\nAddr_Font=1\r\nE_ZIP=\r\nE_AD1=\r\nE_AD2=\r\n"
                     "E_TEL=\r\nE_G1=\r\nE_G2=\r\nE_G3=\r\nOP023My=\r\nOP023MyZip=\r\n"
                     "OP023MyADD1=\r\nOP023MyADD2=\r\nOP023MyTEL=\r\n");
    }

    void secondStartRaisesTheFirstAndTouchesNothing() {
        Session s;
        QProcess first;
        s.start(first);
        QVERIFY(s.answers(20000));
        // The folder listing includes hidden files, so any file the second start creates or
        // removes is caught.
        const QStringList before =
            QDir(s.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QProcess second;
        s.start(second);
        // The second start must end by itself, with code 0, after it has asked the first to raise.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The first instance must keep running: the second start did not end it.
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(
            QDir(s.work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);

        // A start right after the first one ended is the next instance, not a raise.
        first.terminate();
        // The same QProcess object is reused, and it starts before the first instance has finished
        // exiting; the checks below expect it to become the new instance rather than raise the one
        // that is ending.
        s.start(second);
        QVERIFY(first.waitForFinished(10000));
        // Still running after 3 s means it did not leave the way a second start does.
        QVERIFY(!second.waitForFinished(3000));
        QVERIFY(s.answers(10000));
        // Only cleanup here; nothing is checked about how it ends.
        second.kill();
        second.waitForFinished();
    }

    // The benchmarks' variables end the program or print without asking; only a build made for
    // the benchmarks honours them.
    void benchmarkVariablesOnlyInABenchmarkBuild() {
        Session s;
        // This variable is set in both builds; the other build also sets MIVO_PRINT_ONCE below.
        s.env.insert(QStringLiteral("MIVO_QUIT_AFTER_SHOW"), QStringLiteral("1"));
#ifdef MIVO_BENCH_HOOKS
        QProcess p;
        s.start(p);
        // In a benchmark build the variable ends the program right after its window is shown, so
        // it must finish without any signal.
        QVERIFY(p.waitForFinished(20000));
#else
        s.env.insert(QStringLiteral("MIVO_PRINT_ONCE"), QStringLiteral("1"));
        QProcess p;
        s.start(p);
        // Once it answers, its event loop runs: a hook would have ended it by then.
        QVERIFY(s.answers(20000));
        // Still alive one second after answering, so neither variable took effect.
        QVERIFY(!p.waitForFinished(1000));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
#endif
    }

    void startsWhereTheLockCannotBeBlocked_data() {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("no runtime folder, no temporary folder") << "unset";
        QTest::newRow("runtime folder of another user, holding a planted lock") << "foreign";
        QTest::newRow("runtime folder others may write") << "open";
    }
    void startsWhereTheLockCannotBeBlocked() {
        QFETCH(QString, runtime);
        Session s;
        // TMPDIR names a folder that does not exist, so the temporary folder cannot serve as a
        // fallback either; only a folder under HOME remains.
        s.env.insert(QStringLiteral("TMPDIR"), s.home.filePath(QStringLiteral("no-such-folder")));
        if (runtime == QLatin1String("unset")) {
            s.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else if (runtime == QLatin1String("open")) {
            // 01777 lets every user write to the folder, keeping only the sticky bit.
            QVERIFY(::chmod(QFile::encodeName(s.runtime()).constData(), 01777) == 0);
        } else {
            // A lock that a live process (this test) seems to hold, in a folder of uid 4242.
            if (::geteuid() != 0)
                QSKIP("only root can make a folder of another user");
            // XDG_RUNTIME_DIR is set only while the SingleInstance is built, so that lockFilePath
            // points into the session's runtime folder; it is unset again straight after.
            qputenv("XDG_RUNTIME_DIR", s.runtime().toLocal8Bit());
            const QString lock = mivo::SingleInstance(mivo::appTitle()).lockFilePath();
            qunsetenv("XDG_RUNTIME_DIR");
            QVERIFY(lock.startsWith(s.runtime()));
            QFile f(lock);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The record holds a pid, a program name and a host, one per line; this test's own pid
            // makes the holder look alive.
            f.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nmivo_duzidor\n" +
                    QSysInfo::machineHostName().toUtf8() + "\n");
            f.close();
            // Ownership is handed over only after the file is written, because chown needs root,
            // which is why the row is skipped otherwise.
            QVERIFY(::chown(QFile::encodeName(lock).constData(), 4242, 4242) == 0);
            QVERIFY(::chown(QFile::encodeName(s.runtime()).constData(), 4242, 4242) == 0);
        }
        QProcess p;
        s.start(p);
        // The program must still be running after 3 s, meaning it was neither blocked nor failed;
        // on a failure its standard error is shown.
        QVERIFY2(!p.waitForFinished(3000), p.readAllStandardError().constData());
        // The fallback is a private folder of the user's own.
        s.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QVERIFY(s.answers(10000));
        // The fallback lands under .cache because Session removed XDG_CACHE_HOME.
        QVERIFY(QFileInfo(s.home.filePath(QStringLiteral(".cache/mivo-runtime"))).isDir());
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    // A lock left behind by a crash holds whatever was written when it ended. With no one
    // listening on the socket, only a lock naming a live process of this user running this
    // program keeps a start waiting; every other is taken over at once.
    void damagedLockIsTakenOverAtOnce_data() {
        // claimed tells whether claim() must succeed at once for that kind of lock content.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("empty") << "empty" << true;
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("another host") << "host" << true;
        QTest::newRow("a dead process") << "dead" << true;
        QTest::newRow("a live process of another program") << "other" << true;
        QTest::newRow("a live process of this program") << "self" << false;
    }
    void damagedLockIsTakenOverAtOnce() {
        QFETCH(QString, owner);
        QFETCH(bool, claimed);
        // A fresh owner-only folder, so the only lock file in it is the one written below.
        QTemporaryDir runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        // SingleInstance takes its lock path from XDG_RUNTIME_DIR when it is built, as the check
        // below confirms; the variable is then put back for the rest of the run.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        mivo::SingleInstance instance(QStringLiteral("damaged lock test"));
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(instance.lockFilePath().startsWith(runtime.path()));

        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QProcess other;
        QByteArray content;
        if (owner == QLatin1String("garbage")) {
            content = QByteArray("\x01\xff\xfe no lock \n\n", 15);
        } else if (owner == QLatin1String("host")) {
            // This process's live pid, but with a different host, so only the host line rules it
            // out.
            content = QByteArray::number(QCoreApplication::applicationPid()) + "\nprocess_tests\n" +
                      host + "-elsewhere.invalid\n";
        } else if (owner == QLatin1String("dead") || owner == QLatin1String("other")) {
            // sleep 0 exits at once, and after waitForFinished its pid names a dead process; sleep
            // 30 stays alive as a process running some other program under the same name line.
            other.start(
                QStringLiteral("sleep"),
                {owner == QLatin1String("dead") ? QStringLiteral("0") : QStringLiteral("30")});
            QVERIFY(other.waitForStarted());
            const qint64 pid = other.processId();
            if (owner == QLatin1String("dead"))
                QVERIFY(other.waitForFinished());
            content = QByteArray::number(pid) + "\nprocess_tests\n" + host + "\n";
        } else if (owner == QLatin1String("self")) {
            // This test's own pid, program and host, the only record that describes a live holder.
            content = QByteArray::number(QCoreApplication::applicationPid()) + "\nprocess_tests\n" +
                      host + "\n";
        }
        QFile lock(instance.lockFilePath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();

        QElapsedTimer clock;
        clock.start();
        // With 1500 ms allowed, each takeover case must return before that time runs out; the self
        // case ends NotAnswered because nothing listens on the socket.
        const auto result = instance.claim(1500);
        if (claimed) {
            QCOMPARE(result, mivo::SingleInstance::Claim::Claimed);
            QVERIFY2(clock.elapsed() < 1500, "waited for a lock that no instance holds");
        } else {
            QCOMPARE(result, mivo::SingleInstance::Claim::NotAnswered);
        }
        // Ends the sleep 30 so it does not outlive the test.
        other.kill();
        other.waitForFinished();
    }
};

QTEST_MAIN(ProcessTest)
#include "process_test.moc"
