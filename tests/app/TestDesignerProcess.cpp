// The real program as a user starts it: a failing start-up script ends it with exit code 1, a second
// start hands over to the running one and exits 0, and a shutdown whose temporary-file list is not a
// list reports that and still ends normally.
#include "ScriptFolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
const char* const QuietGui = R"PY(
temp_files = []
def GetTempFiles():
    return temp_files
class FontManagerStub:
    def _UninstallFonts(self):
        pass
    def GetCount(self):
        return 0
FontManager = FontManagerStub()
)PY";
// Reads Process's output until it reports its first paint, ends or a minute passes; true when it
// painted. With Errors, what it writes to stderr meanwhile is collected there.
bool WaitForFirstPaint(QProcess& Process, QByteArray* Errors = nullptr) {
    QByteArray Output;
    QElapsedTimer Waited;
    Waited.start();
    while (!Output.contains("first-paint") && Process.state() == QProcess::Running && Waited.elapsed() < 60000) {
        Process.waitForReadyRead(Errors ? 200 : 1000);
        Output += Process.readAllStandardOutput();
        if (Errors) *Errors += Process.readAllStandardError();
    }
    return Output.contains("first-paint");
}

} // namespace

class TestDesignerProcess : public QObject {
    Q_OBJECT

    // A program folder with the given gui.py, and a private runtime folder so that this test's
    // instances never meet another test's.
    struct TRun {
        QTemporaryDir Folder;
        QTemporaryDir Runtime;
        QProcessEnvironment Environment() const {
            QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
            Env.insert("QT_QPA_PLATFORM", "offscreen");
            Env.insert("GLYPHORA_NO_DIALOGS", "1");
            Env.insert("GLYPHORA_PROGRAM_FOLDER", Folder.path());
            Env.insert("XDG_RUNTIME_DIR", Runtime.path());
            Env.insert("QT_LOGGING_RULES", "glyphora.app.info=true");
            return Env;
        }
        explicit TRun(const QByteArray& Gui) {
            QFile::setPermissions(Runtime.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            WriteLibs(Folder.path());
            WriteText(Folder.path() + "/gui.py", Gui);
            WriteText(Folder.path() + "/crypto.py", "");
        }
        void Start(QProcess& Process, const QStringList& Extra = {}) const {
            QProcessEnvironment Env = Environment();
            for (const QString& Pair : Extra)
                Env.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
            Process.setProcessEnvironment(Env);
            Process.start(GLYPHORA_EXE, {});
            Process.waitForStarted(10000);
        }
    };

private slots:
    void StartupScriptErrorExitsWithOne_data() {
        QTest::addColumn<QByteArray>("Gui");
        QTest::addColumn<QString>("Message");
        QTest::newRow("raises while running") << QByteArray("x = 1 / 0\n") << "ZeroDivisionError";
        QTest::newRow("syntax error") << QByteArray("def broken(:\n") << "SyntaxError";
        QTest::newRow("GuiInit raises")
            << QByteArray("def GuiInit():\n    raise ValueError('no data')\n") << "ValueError: no data";
    }
    void StartupScriptErrorExitsWithOne() {
        QFETCH(QByteArray, Gui);
        TRun Run(Gui);
        QProcess Program;
        Run.Start(Program);
        QVERIFY(Program.waitForFinished(60000));
        const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
        QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program.exitCode(), 1);
        QFETCH(QString, Message);
        QVERIFY2(Errors.contains(Message), qPrintable(Errors));
        QVERIFY2(Errors.contains("File \"gui\""),
                 qPrintable(Errors)); // the traceback, not just its last line
        // Nothing after it: the shutdown does not ask scripts that never loaded for their files.
        QVERIFY2(!Errors.contains("shutdown") && !Errors.contains("NameError"), qPrintable(Errors));
        QVERIFY(!Program.readAllStandardOutput().contains("first-paint"));
    }

    void SecondStartActivatesFirstAndExitsZero() {
        TRun Run(QuietGui);
        QProcess First;
        Run.Start(First, {"GLYPHORA_EXIT_AFTER_FIRST_PAINT=1", "GLYPHORA_EXIT_DELAY_MS=8000"});
        QVERIFY2(WaitForFirstPaint(First), First.readAllStandardError().constData());
        QCOMPARE(First.state(), QProcess::Running);

        QProcess Second;
        Run.Start(Second);
        QVERIFY(Second.waitForFinished(20000));
        QCOMPARE(Second.exitCode(), 0);
        QVERIFY(!Second.readAllStandardOutput().contains("first-paint"));
        QVERIFY(QString::fromLocal8Bit(Second.readAllStandardError()).contains("command line handed over"));

        QVERIFY(First.waitForFinished(60000));
        QCOMPARE(First.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(First.readAllStandardError()).contains("activated by another start"));
    }

    // glyphora FILE.sym with the build's own scripts: a file that cannot be opened is named and the
    // designer starts anyway; a second start hands its document (a name relative to its own folder)
    // to the running designer, which shows it.
    void DocumentsFromTheCommandLineAndASecondStart() {
        QTemporaryDir Folder, Runtime, Home;
        QFile::setPermissions(Runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("GLYPHORA_NO_DIALOGS", "1");
        Env.insert("XDG_RUNTIME_DIR", Runtime.path());
        Env.insert("XDG_STATE_HOME", Home.filePath("state"));
        Env.insert("XDG_CONFIG_HOME", Home.filePath("config"));
        Env.insert("QT_LOGGING_RULES", "glyphora.app.info=true");
        Env.remove("GLYPHORA_PROGRAM_FOLDER");
        QProcess Render;
        Render.setProcessEnvironment(Env);
        Render.start(GLYPHORA_EXE, {"render", "福", "-o", Folder.filePath("lucky.sym")});
        QVERIFY(Render.waitForFinished(60000));
        QCOMPARE(Render.exitCode(), 0);

        QProcess First;
        First.setWorkingDirectory(Folder.path());
        QProcessEnvironment FirstEnv = Env;
        FirstEnv.insert("GLYPHORA_EXIT_AFTER_FIRST_PAINT", "1");
        FirstEnv.insert("GLYPHORA_EXIT_DELAY_MS", "20000");
        First.setProcessEnvironment(FirstEnv);
        First.start(GLYPHORA_EXE, {"missing.sym"});
        QVERIFY(First.waitForStarted(10000));
        QByteArray Errors;
        QVERIFY2(WaitForFirstPaint(First, &Errors), Errors.constData());
        QVERIFY2(Errors.contains("Cannot open") && Errors.contains("missing.sym"), Errors.constData());

        QProcess Second;
        Second.setProcessEnvironment(Env);
        Second.setWorkingDirectory(Folder.path());
        QElapsedTimer Handed;
        Handed.start();
        Second.start(GLYPHORA_EXE, {"lucky.sym"});
        QVERIFY(Second.waitForFinished(20000));
        QCOMPARE(Second.exitCode(), 0);
        while (!Errors.contains("opened from outside") && First.state() == QProcess::Running &&
               Handed.elapsed() < 20000) {
            First.waitForReadyRead(20);
            Errors += First.readAllStandardError();
        }
        qInfo("second start to the shown document: %lld ms", Handed.elapsed());
        QVERIFY2(Errors.contains("opened from outside") && Errors.contains("lucky.sym"), Errors.constData());
        First.kill();
        First.waitForFinished(10000);
    }

    // A designer that cannot answer (stopped with SIGSTOP) must not swallow a new start: after the
    // acknowledgement time the new start says so and opens its own window.
    void StoppedInstanceLeavesTheNewStartItsOwnWindow() {
        TRun Run(QuietGui);
        QProcess First;
        Run.Start(First, {"GLYPHORA_EXIT_AFTER_FIRST_PAINT=1", "GLYPHORA_EXIT_DELAY_MS=1000"});
        QVERIFY2(WaitForFirstPaint(First), First.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(First.processId()), SIGSTOP), 0);

        QProcess Second;
        Run.Start(Second, {"GLYPHORA_EXIT_AFTER_FIRST_PAINT=1"});
        const bool SecondEnded = Second.waitForFinished(60000);
        ::kill(pid_t(First.processId()), SIGCONT);
        QVERIFY(SecondEnded);
        const QString Errors = QString::fromLocal8Bit(Second.readAllStandardError());
        QCOMPARE(Second.exitCode(), 0);
        QVERIFY2(Errors.contains("did not answer"), qPrintable(Errors));
        QVERIFY2(!Errors.contains("handed over"), qPrintable(Errors));
        QVERIFY(Second.readAllStandardOutput().contains("first-paint"));
        QVERIFY(First.waitForFinished(60000));
    }

    // Something else at the guard's socket path: one plain line, and the designer still starts.
    void FolderAtTheSocketPathIsNamedAndTheDesignerStarts() {
        TRun Run(QuietGui);
        const QString Socket = Run.Runtime.path() + "/glyphora-" + QString::number(::getuid()) + ".instance";
        QVERIFY(QDir().mkpath(Socket));
        QProcess Program;
        Run.Start(Program, {"GLYPHORA_EXIT_AFTER_FIRST_PAINT=1"});
        QVERIFY(Program.waitForFinished(60000));
        const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
        QCOMPARE(Program.exitCode(), 0);
        QVERIFY2(Errors.contains("in the way") && Errors.contains("a folder"), qPrintable(Errors));
        QVERIFY2(!Errors.contains("Unknown error"), qPrintable(Errors));
        QVERIFY(Program.readAllStandardOutput().contains("first-paint"));
    }

    void ShutdownWithNonListReportsAndEndsNormally_data() {
        QTest::addColumn<QByteArray>("Files");
        QTest::newRow("a number") << QByteArray("5");
        QTest::newRow("a tuple of paths") << QByteArray("(KEPT,)");
        QTest::newRow("None") << QByteArray("None");
    }
    void ShutdownWithNonListReportsAndEndsNormally() {
        QFETCH(QByteArray, Files);
        QTemporaryDir Scratch;
        const QString Kept = Scratch.path() + "/kept.tmp";
        WriteText(Kept, "x");
        // The clean-up ends at the check: the fonts stay and no listed file is deleted.
        TRun Run(QByteArray(QuietGui) + "KEPT = '" + Kept.toUtf8() + "'\ntemp_files = " + Files +
                 "\ndef _uninstall():\n    open(KEPT + '.fonts', 'w').close()\n"
                 "FontManager._UninstallFonts = _uninstall\n");
        QProcess Program;
        Run.Start(Program, {"GLYPHORA_EXIT_AFTER_FIRST_PAINT=1"});
        QVERIFY(Program.waitForFinished(60000));
        QCOMPARE(Program.exitCode(), 0);
        const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
        QVERIFY2(Errors.contains("the python object is not a list"), qPrintable(Errors));
        QVERIFY(QFile::exists(Kept));
        QVERIFY(!QFile::exists(Kept + ".fonts"));
    }
};

QTEST_GUILESS_MAIN(TestDesignerProcess)
#include "TestDesignerProcess.moc"
