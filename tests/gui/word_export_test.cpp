// The Writer export: the preview window, two inserts into one document of a real (headless)
// LibreOffice read back through UNO, a closed document replaced by a new one, and the
// way out when Writer cannot be reached. The insert is a command on the command thread,
// where the window's link to Writer lives: the test asks the link there too.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>

#include <unistd.h>

#include "Process.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/word/WordForm1.h"
#include "gui/word/WriterLink.h"

using kalmio::gui::WriterLink;
using kalmio::gui::WriterSetup;

namespace {

QString Home() { return QFile::decodeName(kalmio::ProgramFolder().c_str()); }

// Three readings in µm.
const QByteArray kMes = "\r\n\r\n\r\n1: 12.0 \xB5m\r\n2: 14.5 \xB5m\r\n3: 13.0 \xB5m\r\n\r\n";

bool OfficeAvailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) return false;
    kalmio::test::Command python({WriterSetup::FromEnvironment().python.toStdString(), "-c", "import uno"});
    python.timeoutMs = 30000;
    return kalmio::test::Run(std::move(python)).Exited(0);
}

// Processes whose command line names `marker` (the test's own office profile).
QList<qint64> ProcessesNaming(const QString& marker)
{
    QList<qint64> out;
    const QByteArray needle = marker.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle)) out << pid;
    }
    return out;
}

}  // namespace

class WordExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QTemporaryDir profile_;
    std::unique_ptr<KalmioApplication> app_;
    MDIMain* main_ = nullptr;
    std::unique_ptr<DialogAnswerer> answers_;
    bool officeUsed_ = false;

    MDIMain& Start()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});
        return *main_;
    }
    WordForm1& Form() { return *main_->findChild<WordForm1*>(QStringLiteral("WordForm1")); }
    // Clicks "Insert datas+statistics into WORD" and waits for the insert to end (an office
    // that starts may take its whole bound); true when the text arrived.
    bool Insert(WordForm1& form)
    {
        if (!form.Command1_Click()) return false;
        if (!WaitForCommandEnd(180000)) return false;
        return form.Inserted();
    }
    // Asks the window's Writer link, on the command thread where it lives.
    WriterLink::Status AskLink(const std::function<WriterLink::Status(WriterLink&)>& ask)
    {
        WriterLink::Status status = WriterLink::Status::Failed;
        WordForm1& form = Form();
        if (!main_->StartThreadCommand(kalmio::CommandInfo{"test", false}, [&] { status = ask(*form.Link()); }))
            return status;
        return WaitForCommandEnd(60000) ? status : WriterLink::Status::TimedOut;
    }
    WriterLink::Status DocumentText(int document, QString& text)
    {
        return AskLink([&](WriterLink& link) { return link.DocumentText(document, text); });
    }
    // Opens a file of three readings and chooses the Word command.
    WordForm1& Preview()
    {
        QFile file(Home() + QStringLiteral("/mes/three.mes"));
        if (file.open(QIODevice::WriteOnly)) file.write(kMes);
        file.close();
        main_->Workspace().OpenFromFile(QFile::encodeName(file.fileName()).toStdString());
        main_->MenuAction(QStringLiteral("mnuWord"))->trigger();
        return Form();
    }

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
        QVERIFY(profile_.isValid());
        // An office of the test's own: headless, on a pipe and with a profile nobody else uses.
        qputenv("KALMIO_SOFFICE_HEADLESS", "1");
        qputenv("KALMIO_SOFFICE_PROFILE", QFile::encodeName(profile_.path()));
        qputenv("KALMIO_SOFFICE_PIPE", QByteArray("kalmio_test_") + QByteArray::number(QCoreApplication::applicationPid()));
    }

    void cleanup()
    {
        if (answers_) {
            QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
            QVERIFY(answers_->Done());
        }
        if (main_) main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
    }

    void cleanupTestCase()
    {
        if (!officeUsed_) return;
        // The office keeps running when the program ends; the test ends its own.
        {
            WriterLink link(WriterSetup::FromEnvironment(), nullptr);
            if (link.Connect() == WriterLink::Status::Ok) link.Terminate();
        }
        QDeadlineTimer deadline(20000);
        while (!ProcessesNaming(profile_.path()).isEmpty() && !deadline.hasExpired()) QTest::qWait(200);
        for (qint64 pid : ProcessesNaming(profile_.path())) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    void withoutReadingsNoPreviewOpens()
    {
        MDIMain& main = Start();
        WordForm1& form = Form();
        form.SetPreviewText(QStringLiteral("old text"));
        answers_->Box(QMessageBox::Ok);
        main.MenuAction(QStringLiteral("mnuWord"))->trigger();
        QCOMPARE(answers_->boxes.size(), std::size_t{1});
        QCOMPARE(answers_->boxes[0].text, QStringLiteral("No data file opened !"));
        QCOMPARE(answers_->boxes[0].title, QStringLiteral("KALMIO"));
        QCOMPARE(answers_->boxes[0].icon, QMessageBox::Information);
        QVERIFY(!form.isVisible());
        QVERIFY(form.PreviewText().isEmpty());
        // With no result window, opening the File menu disables the Word item.
        QMetaObject::invokeMethod(main.findChild<QMenu*>(QStringLiteral("mnuDatei")), "aboutToShow");
        QVERIFY(!main.MenuAction(QStringLiteral("mnuWord"))->isEnabled());
    }

    void previewShowsTheEvaluationText()
    {
        MDIMain& main = Start();
        main.Workspace().SetModified(false);
        WordForm1& form = Preview();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("Open WORD + insert datas/statistics"));
        QCOMPARE(form.Command1()->text(), QStringLiteral("Insert datas+statistics into WORD"));
        QCOMPARE(form.Command2()->text(), QStringLiteral("End"));
        QVERIFY(!form.Vorschau1()->isReadOnly());
        // The preview is the clipboard's text of the evaluation, readings and unit included.
        QString clip = QGuiApplication::clipboard()->text();
        QVERIFY(clip.contains(QStringLiteral("2: 14.5 µm")));
        QCOMPARE(form.PreviewText(), clip.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(main.Workspace().Set().Modified);
        // It opens in the place of the data and statistics windows, clear of both charts.
        const auto global = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        // (The child windows sit inside the workspace's frame: a pixel or two apart.)
        const QRect placed = form.frameGeometry();
        for (QWidget* chart : {static_cast<QWidget*>(main.LineSub()), static_cast<QWidget*>(main.BarSub())})
            QVERIFY2(placed.intersected(global(chart)).width() <= 2, qPrintable(QStringLiteral("%1 %2").arg(placed.x()).arg(global(chart).right())));
        QVERIFY(std::abs(form.x() - main.DataSub()->mapToGlobal(QPoint(0, 0)).x()) <= 2);
        QVERIFY(std::abs(form.width() - main.DataSub()->width()) <= 2);
        QVERIFY(form.height() > main.DataSub()->height());

        // The box fills the window below the buttons, 50 twips from its edges (15 twips a
        // pixel at 96 dpi); where the buttons do not fit side by side, one stands under the
        // other; too small for the box, it shrinks to nothing instead of failing.
        const double tpp = 1440.0 / form.logicalDpiX();
        auto px = [tpp](double twips) { return qRound(twips / tpp); };
        form.resize(600, 400);
        QCOMPARE(form.Vorschau1()->geometry(), QRect(px(50), px(600), 600 - 2 * px(50), 400 - px(600) - px(50)));
        QCOMPARE(form.Command2()->y(), form.Command1()->y());
        form.resize(200, 400);
        QCOMPARE(form.Vorschau1()->geometry(), QRect(px(50), 2 * px(600), 200 - 2 * px(50), 400 - 2 * px(600) - px(50)));
        QVERIFY(form.Command2()->y() > form.Command1()->geometry().bottom());
        form.resize(100, 50);
        QCOMPARE(form.Vorschau1()->height(), 0);

        form.Command2()->click();
        QVERIFY(!form.isVisible());
    }

    void twoInsertsGoIntoOneDocument()
    {
        if (!OfficeAvailable()) QSKIP("LibreOffice (soffice) or its Python module uno is not installed");
        officeUsed_ = true;
        Start();
        WordForm1& form = Preview();
        // What the user typed into the preview is what Writer receives.
        const QString text = form.PreviewText() + QStringLiteral("Checked: J. Müller\n");
        form.Vorschau1()->setPlainText(text);

        QVERIFY(Insert(form));
        const int document = form.Document();
        QVERIFY(document > 0);
        // The statistics stand in Writer's fixed-width paragraph style, the rest as it was.
        QStringList styles;
        QCOMPARE(AskLink([&](WriterLink& link) { return link.ParagraphStyles(document, styles); }), WriterLink::Status::Ok);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(styles.size(), lines.size());
        int fixed = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool statistics = QRegularExpression(QStringLiteral("^(No|Min|Max|Mean|Std\\.Dev):")).match(lines[i]).hasMatch();
            QVERIFY2((styles[i] == QStringLiteral("Preformatted Text")) == statistics, qPrintable(lines[i] + QStringLiteral(": ") + styles[i]));
            fixed += statistics;
        }
        QCOMPARE(fixed, 5);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
        QVERIFY(Insert(form));
        QCOMPARE(form.Document(), document);
        QString written;
        QCOMPARE(DocumentText(document, written), WriterLink::Status::Ok);
        QCOMPARE(written, text + text);
        QVERIFY(!main_->Locked());
        // A changed preview goes in behind what is there: at the insertion point, not at the top.
        form.Vorschau1()->setPlainText(QStringLiteral("Note € 1\n"));
        QVERIFY(Insert(form));
        QCOMPARE(DocumentText(document, written), WriterLink::Status::Ok);
        QCOMPARE(written, text + text + QStringLiteral("Note € 1\n"));
        form.Vorschau1()->setPlainText(text);

        // The user closed the document: the next insert makes a new one instead of failing.
        QCOMPARE(AskLink([&](WriterLink& link) { return link.CloseDocument(document); }), WriterLink::Status::Ok);
        QVERIFY(Insert(form));
        QVERIFY(form.Document() > 0);
        QVERIFY(form.Document() != document);
        QCOMPARE(DocumentText(form.Document(), written), WriterLink::Status::Ok);
        QCOMPARE(written, text);

        // The window closed by its frame lets go of its document: the next insert makes a new one.
        const int kept = form.Document();
        form.close();
        main_->MenuAction(QStringLiteral("mnuWord"))->trigger();
        QVERIFY(Insert(form));
        QVERIFY(form.Document() > 0 && form.Document() != kept);
    }

    void unreachableWriterOffersAnOpenDocumentFile_data()
    {
        QTest::addColumn<QString>("soffice");
        QTest::addColumn<QString>("python");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("packages");
        QTest::newRow("no soffice") << "/nonexistent/soffice" << "" << "LibreOffice is not installed or cannot be run" << true;
        QTest::newRow("no python") << "" << "/nonexistent/python3" << "Python 3 could not be started" << true;
        // An office built without windows could only make a document nobody sees.
        QTest::newRow("no windows") << "nogui" << "" << "installed without its windows" << true;
        // An office that never listens: the wait ends at its bound.
        QTest::newRow("never listens") << "silent" << "" << "did not answer in time" << false;
    }

    void unreachableWriterOffersAnOpenDocumentFile()
    {
        QFETCH(QString, soffice);
        QFETCH(QString, python);
        QFETCH(QString, named);
        QFETCH(bool, packages);
        Start();
        WordForm1& form = Preview();
        WriterSetup setup = WriterSetup::FromEnvironment();
        setup.pipe = QStringLiteral("kalmio_test_nobody_%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir office;
        if (soffice == QLatin1String("nogui") || soffice == QLatin1String("silent")) {
            QFile program(office.filePath(QStringLiteral("soffice")));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write(soffice == QLatin1String("silent") ? "#!/bin/sh\nexec sleep 4\n" : "#!/bin/sh\nexit 0\n");
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile binary(office.filePath(QStringLiteral("soffice.bin")));
            QVERIFY(binary.open(QIODevice::WriteOnly));
            setup.soffice = program.fileName();
            setup.headless = soffice == QLatin1String("silent");
            setup.startSeconds = 1;
        } else if (!soffice.isEmpty()) {
            setup.soffice = soffice;
        }
        if (!python.isEmpty()) setup.python = python;
        form.SetWriterSetup(setup);

        // "No": nothing is written.
        answers_->Box(QMessageBox::No);
        QVERIFY(!Insert(form));
        QCOMPARE(answers_->boxes.size(), std::size_t{1});
        const QString message = answers_->boxes[0].text;
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(!packages || (message.contains(QStringLiteral("libreoffice-writer")) &&
                               message.contains(QStringLiteral("python3-uno"))),
                 qPrintable(message));
        QVERIFY(!main_->Locked());

        // "Yes": the preview text goes into an OpenDocument file of the user's choosing.
        const QString path = Home() + QStringLiteral("/preview-%1.odt").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        answers_->Box(QMessageBox::Yes);
        answers_->File(path);
        QVERIFY(!Insert(form));
        QVERIFY(answers_->Done());
        kalmio::test::Command unzip({"/usr/bin/python3", "-c",
                                     "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                     "sys.stdout.write(z.read('mimetype').decode() + '|' + z.read('content.xml').decode())",
                                     path.toStdString()});
        unzip.timeoutMs = 30000;
        const kalmio::test::ProcessResult unzipped = kalmio::test::Run(std::move(unzip));
        QVERIFY(!unzipped.timedOut);
        const QString content = QString::fromStdString(unzipped.out);
        QVERIFY2(content.startsWith(QStringLiteral("application/vnd.oasis.opendocument.text|")), qPrintable(content.left(200)));
        QVERIFY(content.contains(QStringLiteral("2: 14.5 µm")));
    }

    // The progress window's Cancel is a request to the waiting insert: the wait for an office
    // that does not answer ends at once, with nothing to say and the menus free again.
    void cancelEndsTheWaitForWriter()
    {
        Start();
        WordForm1& form = Preview();
        WriterSetup setup = WriterSetup::FromEnvironment();
        setup.pipe = QStringLiteral("kalmio_test_cancel_%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir office;
        QFile program(office.filePath(QStringLiteral("soffice")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexec sleep 60\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile binary(office.filePath(QStringLiteral("soffice.bin")));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        setup.soffice = program.fileName();
        setup.headless = true;
        setup.startSeconds = 60;
        form.SetWriterSetup(setup);

        QVERIFY(form.Command1_Click());
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = form.findChild<QProgressDialog*>()) && progress->isVisible(), 10000);
        QVERIFY2(progress->labelText().startsWith(QStringLiteral("Starting LibreOffice Writer ...")),
                 qPrintable(progress->labelText()));
        QElapsedTimer cancelled;
        cancelled.start();
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel && cancel->text() == QStringLiteral("Cancel"));
        cancel->click();
        QVERIFY(WaitForCommandEnd(10000));
        QVERIFY(cancelled.elapsed() < 5000);
        QVERIFY(!form.Inserted());
        QVERIFY(answers_->boxes.empty());
        QVERIFY(!form.findChild<QProgressDialog*>());
        QVERIFY(!main_->Session().Guard().Running());
    }

    // The bridge runs only the program's own script: modules another user left in the
    // temporary folder (where the script is written) or on PYTHONPATH are not imported.
    // The script lives in a folder of the user's alone, and the office's pipe name cannot
    // be guessed by another user.
    void bridgeImportsNoPlantedModules()
    {
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QString marker = shared.filePath(QStringLiteral("planted-module-ran"));
        for (const char* name : {"json.py", "uno.py"}) {
            QFile planted(shared.filePath(QString::fromLatin1(name)));
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.write("open(" + QByteArray(QJsonDocument(QJsonArray{marker}).toJson(QJsonDocument::Compact)) +
                          "[0], 'a').write('" + name + "\\n')\n");
        }
        // The environment is put back however the test ends.
        struct Environment {
            QByteArray tmp = qgetenv("TMPDIR"), path = qgetenv("PYTHONPATH"), pipe = qgetenv("KALMIO_SOFFICE_PIPE");
            ~Environment()
            {
                for (const auto& [name, value] : {std::pair{"TMPDIR", tmp}, std::pair{"PYTHONPATH", path},
                                                   std::pair{"KALMIO_SOFFICE_PIPE", pipe}})
                    value.isNull() ? qunsetenv(name) : qputenv(name, value);
            }
        } environment;
        qputenv("TMPDIR", QFile::encodeName(shared.path()));
        qputenv("PYTHONPATH", QFile::encodeName(shared.path()));
        qunsetenv("KALMIO_SOFFICE_PIPE");
        WriterSetup setup = WriterSetup::FromEnvironment();
        setup.soffice = QStringLiteral("/nonexistent/soffice");
        QStringList scriptFolders;
        QFile::Permissions folderPermissions;
        {
            WriterLink link(setup, nullptr);
            const WriterLink::Status status = link.Connect();
            QVERIFY2(status == WriterLink::Status::NoSoffice || status == WriterLink::Status::NoUno,
                     qPrintable(StatusName(status) + QStringLiteral(": ") + link.Detail()));
            scriptFolders = QDir(shared.path()).entryList({QStringLiteral("kalmio-writer-*")}, QDir::AllEntries | QDir::System);
            if (scriptFolders.size() == 1) folderPermissions = QFileInfo(shared.filePath(scriptFolders[0])).permissions();
        }
        QFile ran(marker);
        const QByteArray imported = ran.open(QIODevice::ReadOnly) ? ran.readAll() : QByteArray();
        QVERIFY2(imported.isEmpty(), imported.constData());
        QCOMPARE(scriptFolders.size(), 1);
        QVERIFY(QFileInfo(shared.filePath(scriptFolders[0])).exists() == false);  // removed with the link
        QCOMPARE(folderPermissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(folderPermissions & QFile::ExeOwner);  // a folder, not the script itself
        QVERIFY2(setup.pipe != QStringLiteral("kalmio_writer_%1").arg(::getuid()) && setup.pipe.size() >= 32,
                 qPrintable(setup.pipe));
    }
};

QTEST_MAIN(WordExportTest)
#include "word_export_test.moc"
