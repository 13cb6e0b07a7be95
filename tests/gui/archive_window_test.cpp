// The Archive menu driven as a user would: a set opened, stored with the form (a past
// certificate date warned about first), found in the browse window by typing, opened again
// with a double-click, removed with Delete after the question.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app_test_support.h"
#include "archive/Archive.h"
#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/archive/ArchiveBrowser.h"
#include "gui/archive/ArchiveCommands.h"

namespace {

// Drives the archive commands through a real main window, one step after another in a single test
// that depends on their order. A measurement file written into the program folder is opened
// through the menu. It is stored through the form, which a polling timer fills and confirms, and
// then read back directly through the archive interface. The browse window then filters it, opens
// it again and deletes it. The temporary folder serves as both the program folder and the settings
// location. The application, main window and dialog answerer live in members so that teardown can
// release them in a fixed order.
QString Home() { return QFile::decodeName(kalmio::ProgramFolder().c_str()); }

// A failing QVERIFY here records the failure and returns from this helper only, so the caller goes
// on to the open step and fails there.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

class ArchiveWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Created inside the test rather than in initTestCase, so that the program folder and settings
    // path are already redirected when the application starts.
    std::unique_ptr<KalmioApplication> app_;
    // Points into app_ and is owned by it, so it is cleared before app_ is reset.
    MDIMain* main_ = nullptr;
    std::unique_ptr<DialogAnswerer> answers_;

    // Looks the action up by its object name and triggers it. The one processEvents pass then lets
    // work the command posts to the event loop begin before the caller's next check.
    void Trigger(const char* name)
    {
        main_->MenuAction(QString::fromLatin1(name))->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    // The program folder and settings path must be redirected before any application object
    // exists. The archive setting is emptied, so the test never starts from a location left by the
    // user's environment.
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
        qunsetenv("KALMIO_DATABASE");
        QCoreApplication::setOrganizationName(QStringLiteral("kalmio-archive-test"));
        // Native-format user settings go into the temporary folder, so the test neither reads nor
        // changes the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("settings")));
        kalmio::gui::SetArchiveSetting(QString());
    }

    // The header fields written below must reappear in the form, and the four readings must
    // reappear both in the archive record and in the reopened workspace.
    void storeBrowseOpenAndRemove()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});

        // The header's customer, title and batch lines are the ones the form check later expects
        // in the project, structure and batch fields.
        const QString mes = Home() + QStringLiteral("/mes/hull.mes");
        WriteFile(mes, "Customer :ACME GmbH\r\nTitel    :Hull 4\r\nBatch No.:B-17\r\nInspector:J. Doe\r\n"
                       "Date     :01.02.2026\r\nCompany  :Shipyard\r\nTolerance < :10\r\nTolerance > :14\r\n"
                       "\r\n\r\n\r\n\r\n\r\n1: 12.3 \xB5m\r\n2: 13.0 \xB5m\r\n3: 9.0 \xB5m\r\n4: 15.5 \xB5m\r\n\r\n");
        // Queues the path as the answer to the next file dialog. QTRY_VERIFY then waits until that
        // answer has been used.
        answers_->File(mes);
        Trigger("mnuOpen");
        QTRY_VERIFY(answers_->Done());

        // The form: filled from the header; a project name with SQL's characters, a gauge and
        // a certificate date in the past (warned about, Yes stores anyway). This test answers
        // the form and the warning itself.
        answers_.reset();
        // The answerer is released above, so this timer alone answers the form and the warning;
        // any other modal box seen after the first warning is left alone.
        bool formSeen = false;
        QString warning;
        QTimer fill;
        fill.setInterval(5);
        // Runs every 5 ms while the form and the warning run their own modal loops. It acts only
        // on a visible active modal widget, and handles each kind once through the warning and
        // formSeen guards.
        connect(&fill, &QTimer::timeout, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                if (!warning.isEmpty()) return;
                warning = box->text();
                box->button(QMessageBox::Yes)->click();
                return;
            }
            if (w->objectName() != QStringLiteral("ArchiveStoreForm") || formSeen) return;
            formSeen = true;
            auto* project = w->findChild<QLineEdit*>(QStringLiteral("project"));
            QCOMPARE(project->text(), QStringLiteral("ACME GmbH"));
            QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("structure"))->text(), QStringLiteral("Hull 4"));
            QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("batch"))->text(), QStringLiteral("B-17"));
            // Quotes, a semicolon and a comment marker in the project name, checked later to come
            // back from the archive unchanged.
            project->setText(QStringLiteral("ACME'; DROP TABLE batches; --"));
            w->findChild<QLineEdit*>(QStringLiteral("gauge"))->setText(QStringLiteral("SN-4711"));
            w->findChild<QLineEdit*>(QStringLiteral("certificate"))->setText(QStringLiteral("2020-01-31"));
            w->findChild<QPlainTextEdit*>(QStringLiteral("notes"))->setPlainText(QStringLiteral("100% checked"));
            QPushButton* ok = w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            // The click is queued, so it runs from the event loop after this timer slot has
            // returned, not inside it.
            QMetaObject::invokeMethod(ok, [ok] { ok->click(); }, Qt::QueuedConnection);
        });
        fill.start();
        // Returns only after the form's modal loop has ended, which is why formSeen and the
        // warning can be checked straight after.
        Trigger("mnuArchiveStore");
        QVERIFY(formSeen);
        QVERIFY2(warning.contains(QStringLiteral("in the past")), qPrintable(warning));
        QTest::qWait(100);  // the store starts on the command thread once the menu command has returned
        QVERIFY(WaitForCommandEnd());
        // The timer is stopped before a new answerer is installed, so the two never answer the
        // same dialog.
        fill.stop();
        answers_ = std::make_unique<DialogAnswerer>();

        std::string error;
        {
            // Opened in its own scope, so this handle is closed again before the browse window
            // opens the archive.
            std::unique_ptr<kalmio::archive::Archive> a = kalmio::gui::OpenArchive(error);
            QVERIFY2(a, error.c_str());
            std::vector<kalmio::archive::BatchSummary> rows;
            // An empty filter lists every stored batch, and exactly one must exist.
            QVERIFY(a->List({}, rows, error));
            QCOMPARE(rows.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(rows[0].Project), QStringLiteral("ACME'; DROP TABLE batches; --"));
            bool found = false;
            // found is filled by Get as well. The test relies on the returned record being
            // non-null.
            const auto r = a->Get(rows[0].Id, found, error);
            QVERIFY(r);
            QVERIFY(r->GaugeSerial == "SN-4711");
            QVERIFY(r->Notes == "100% checked");
            QCOMPARE(r->Readings.size(), std::size_t(4));
        }

        // Browse: the filter as you type, then a double-click opens the batch.
        Trigger("mnuArchiveBrowse");
        // Located by object name; the static_cast assumes the widget with that name is the
        // browser.
        auto* browser = static_cast<kalmio::gui::ArchiveBrowser*>(main_->findChild<QWidget*>(QStringLiteral("ArchiveBrowser")));
        QVERIFY(browser);
        QCOMPARE(browser->Filtered()->rowCount(), 1);
        QTest::keyClicks(browser->Search(), QStringLiteral("zz%"));
        QCOMPARE(browser->Filtered()->rowCount(), 0);
        browser->Search()->clear();
        // The stored project holds this phrase only in capitals, so one remaining row shows the
        // filter ignores case.
        QTest::keyClicks(browser->Search(), QStringLiteral("drop table"));
        QCOMPARE(browser->Filtered()->rowCount(), 1);

        // Cleared so that the batch is opened over an unmodified workspace.
        main_->Workspace().SetModified(false);
        browser->Table()->setCurrentIndex(browser->Filtered()->index(0, 0));
        // The signal is emitted directly instead of simulating a mouse double-click, after the
        // current index is set to the same cell.
        emit browser->Table()->doubleClicked(browser->Filtered()->index(0, 0));
        QTest::qWait(50);
        QVERIFY(WaitForCommandEnd());
        // Four readings, as in the file, show the archived batch replaced the workspace contents.
        QCOMPARE(main_->Workspace().Set().ReadingCount, qint64(4));

        // Delete asks first; Yes removes it.
        answers_->Box(QMessageBox::Yes);
        // Focus on the table, so the Delete key press reaches it.
        browser->Table()->setFocus();
        QTest::keyClick(browser->Table(), Qt::Key_Delete);
        QTRY_VERIFY(answers_->Done());
        QVERIFY(WaitForCommandEnd());
        // QTRY because the row disappears only after the removal command has refreshed the
        // browser's model.
        QTRY_COMPARE(browser->Filtered()->rowCount(), 0);

        // Nothing of a password or the database in the settings but the location itself.
        QSettings settings;
        // Case-insensitive "assword" catches both Password and password in any key name.
        for (const QString& key : settings.allKeys())
            QVERIFY2(!key.contains(QStringLiteral("assword"), Qt::CaseInsensitive), qPrintable(key));

        // Any dialog the answerer met without a prepared answer is listed here and fails the test.
        QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
        // Cleared again so that shutdown meets an unmodified workspace. main_ is then dropped
        // before the application that owns it is destroyed.
        main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
    }
};

// Creates the application object QtTest needs and runs the slots in declaration order.
QTEST_MAIN(ArchiveWindowTest)
#include "archive_window_test.moc"
