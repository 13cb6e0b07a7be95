// The Acceptance window driven as a user would: opened from View and the toolbar, judging
// the set shown and following it, the rule remembered, the histogram's failing readings and
// lines, the window's rule in the PDF report; and the histogram's binning on its own.
#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QToolBar>
#include <QValueAxis>
#include <QChartView>
#include <QtTest>
#include <memory>

#include "Process.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "gui/acceptance/AcceptanceHistogram.h"
#include "gui/acceptance/AcceptanceWindow.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"

using kalmio::gui::AcceptanceWindow;

namespace {

QString Home() { return QFile::decodeName(kalmio::ProgramFolder().c_str()); }

// A set of readings in µm, one per line.
QString WriteSet(const QString& name, const QList<const char*>& values)
{
    QByteArray text;
    for (int i = 0; i < values.size(); ++i) text += QByteArray::number(i + 1) + ": " + values[i] + " \xB5m\r\n";
    const QString path = Home() + QStringLiteral("/mes/") + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text + "\r\n");
    return path;
}

// ISO 19840, NDFT 100: 2 of 10 readings from 80 up to below 100 pass, 3 fail.
const QList<const char*> kPassing = {"80", "99.9", "110", "110", "110", "110", "110", "110", "110", "110"};
const QList<const char*> kFailing = {"80", "90", "99.9", "110", "110", "110", "110", "110", "110", "110"};

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// Readings per class the histogram shows: each bin is two points at its count.
int Shown(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series())
        if (auto* area = qobject_cast<QAreaSeries*>(s); area && area->name() == name) {
            double sum = 0;
            const QList<QPointF> top = area->upperSeries()->points();
            const QList<QPointF> low = area->lowerSeries() ? area->lowerSeries()->points() : QList<QPointF>();
            for (int i = 0; i < top.size(); i += 2) sum += top[i].y() - (low.isEmpty() ? 0 : low[i].y());
            return int(sum);
        }
    return -1;
}

QStringList LineNames(QChart* chart)
{
    QStringList names;
    for (QAbstractSeries* s : chart->series())
        if (qobject_cast<QLineSeries*>(s)) names << s->name();
    return names;
}

}  // namespace

class AcceptanceWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    std::unique_ptr<KalmioApplication> app_;
    MDIMain* main_ = nullptr;
    std::unique_ptr<DialogAnswerer> answers_;

    MDIMain& Start()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});
        return *main_;
    }
    QAction* Item() { return main_->MenuAction(QStringLiteral("mnuAcceptance")); }
    AcceptanceWindow* Window() { return main_->Acceptance(); }
    QMdiSubWindow* Sub() { return qobject_cast<QMdiSubWindow*>(Window()->parentWidget()); }
    void Open(const QString& path)
    {
        answers_->File(path);
        main_->MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QTRY_VERIFY(answers_->Done());
    }

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        // The remembered rule goes to a settings file of this test only.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/config")));
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    void cleanup()
    {
        if (answers_) QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
        if (main_) main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
    }

    void opensOnDemandJudgesTheSetAndFollowsIt()
    {
        Start();
        QVERIFY(Item() && Item()->isEnabled() && Item()->isCheckable());
        QVERIFY(!Sub()->isVisible());
        Window()->SetFormRule(kalmio::Iso19840Rule{.Ndft = 100});
        Open(WriteSet(QStringLiteral("fail.mes"), kFailing));
        // Opening a set shows the four result windows, not this one.
        QVERIFY(!Sub()->isVisible());
        QVERIFY(!Item()->isChecked());

        Item()->trigger();
        QVERIFY(Sub()->isVisible());
        QVERIFY(Item()->isChecked());
        QTRY_COMPARE(Window()->VerdictLabel()->text(), QStringLiteral("FAIL"));
        const QStringList reasons = Items(Window()->ReasonList());
        QVERIFY2(reasons.join(QLatin1Char('\n')).contains(QStringLiteral("3 of 10 readings (30 %)")),
                 qPrintable(reasons.join(QLatin1Char('\n'))));
        QCOMPARE(Shown(Window()->Histogram(), QStringLiteral("failing")), 3);
        QCOMPARE(Shown(Window()->Histogram(), QStringLiteral("passing")), 7);
        // The seven readings of 104..110 µm reach 7 on a count axis of whole steps (0, 2, …, 8).
        auto* counts = qobject_cast<QValueAxis*>(Window()->Histogram()->axes(Qt::Vertical).value(0));
        QVERIFY(counts);
        QCOMPARE(counts->max(), 8.0);
        QCOMPARE(counts->tickCount(), 5);
        const QStringList lines = LineNames(Window()->Histogram());
        QVERIFY2(lines.contains(QStringLiteral("NDFT")) && lines.contains(QStringLiteral("80 % NDFT")),
                 qPrintable(lines.join(QLatin1Char(','))));
        QVERIFY(Window()->WarningLabel()->text().isEmpty());

        // The form's area asks for the sampling plan: 40 m² need more than these 10 readings.
        Window()->findChild<QDoubleSpinBox*>(QStringLiteral("isoArea"))->setValue(40);
        QTRY_VERIFY(Window()->WarningLabel()->text().contains(QStringLiteral("sampling plan")));
        QCOMPARE(Window()->VerdictLabel()->text(), QStringLiteral("FAIL"));

        // Another set shown: the window follows.
        Open(WriteSet(QStringLiteral("pass.mes"), kPassing));
        QTRY_COMPARE(Window()->VerdictLabel()->text(), QStringLiteral("PASS"));
        QCOMPARE(Shown(Window()->Histogram(), QStringLiteral("failing")), 0);

        // A burst of change notices is one judgement, once the delay has passed.
        const int before = Window()->RecomputeCount();
        for (int i = 0; i < 500; ++i) main_->StatisticsChanged();
        QCOMPARE(Window()->RecomputeCount(), before);
        QTRY_COMPARE(Window()->RecomputeCount(), before + 1);
        QTest::qWait(3 * AcceptanceWindow::kDelayMs);
        QCOMPARE(Window()->RecomputeCount(), before + 1);

        // Behind the result windows (they came forward with the set), the switch brings it to
        // the front rather than closing it; in front, the switch puts it away.
        main_->MdiArea()->setActiveSubWindow(main_->DataSub());
        QVERIFY(Item()->isChecked());
        Item()->trigger();
        QVERIFY(Sub()->isVisible() && Item()->isChecked());
        QCOMPARE(main_->MdiArea()->currentSubWindow(), Sub());

        // Hidden, it does not judge; shown again, it catches up at once.
        Item()->trigger();
        QVERIFY(!Sub()->isVisible() && !Item()->isChecked());
        for (int i = 0; i < 50; ++i) main_->LinesChanged();
        QTest::qWait(2 * AcceptanceWindow::kDelayMs);
        QCOMPARE(Window()->RecomputeCount(), before + 1);
        Item()->trigger();
        QCOMPARE(Window()->RecomputeCount(), before + 2);
    }

    void rulesShownAndRememberedAndFormErrorsSaid()
    {
        Start();
        Open(WriteSet(QStringLiteral("cap.mes"), kFailing));
        Item()->trigger();
        Window()->SetFormRule(kalmio::CapabilityRule{});
        // Process capability has no verdict: Cp and Cpk stand large where the others' verdict
        // does; without tolerances they are "—".
        QTRY_VERIFY(Items(Window()->ReasonList()).value(0).contains(QStringLiteral("Cp \u2014, Cpk \u2014")));
        QCOMPARE(Window()->VerdictLabel()->text(), QStringLiteral("Cp \u2014   Cpk \u2014"));
        main_->Workspace().SetHeaderField(6, "70");
        main_->Workspace().SetHeaderField(7, "130");
        Window()->MarkDirty();
        QTRY_VERIFY(Window()->Result().Cp.has_value());
        const QString cp = QString::fromStdString(kalmio::AcceptanceNumber(Window()->Result().Cp));
        const QString cpk = QString::fromStdString(kalmio::AcceptanceNumber(Window()->Result().Cpk));
        QVERIFY(cp != cpk);
        QCOMPARE(Window()->VerdictLabel()->text(), QStringLiteral("Cp %1   Cpk %2").arg(cp, cpk));
        QVERIFY(Items(Window()->ReasonList()).value(0).contains(QStringLiteral("Cp %1, Cpk %2").arg(cp, cpk)));
        main_->Workspace().SetHeaderField(6, "");
        main_->Workspace().SetHeaderField(7, "");

        // The figures of a rule show as they were typed, not with three decimals.
        Window()->RuleChoice()->setCurrentIndex(0);
        auto* ndft = Window()->findChild<QDoubleSpinBox*>(QStringLiteral("isoNdft"));
        auto* maximum = Window()->findChild<QDoubleSpinBox*>(QStringLiteral("isoMax"));
        auto* area = Window()->findChild<QDoubleSpinBox*>(QStringLiteral("isoArea"));
        ndft->setValue(120);
        maximum->setValue(0);
        area->setValue(0);
        QCOMPARE(ndft->text(), QStringLiteral("120"));
        QCOMPARE(maximum->text(), QStringLiteral("none"));
        ndft->selectAll();
        QTest::keyClicks(ndft, QStringLiteral("120.5"));
        QCOMPARE(ndft->value(), 120.5);
        maximum->setValue(250);
        area->setValue(40);
        ndft->interpretText();
        QCOMPARE(ndft->text(), QStringLiteral("120.5"));
        QCOMPARE(maximum->text(), QStringLiteral("250"));
        QCOMPARE(area->text(), QStringLiteral("40 m\u00B2"));
        maximum->setValue(0.125);
        QCOMPARE(maximum->text(), QStringLiteral("0.125"));
        maximum->setValue(0);
        area->setValue(0);

        // A minimum above the maximum is no rule: said, and no verdict.
        Window()->SetFormRule(kalmio::SspcPa2Rule{.Minimum = 300, .Maximum = 200, .Level = 2, .SpotSize = 4});
        QTRY_COMPARE(Window()->VerdictLabel()->text(), QStringLiteral("\u2014"));
        QVERIFY(!Window()->ReasonList()->item(0)->text().isEmpty());
        QVERIFY(!Window()->FormRule());

        Window()->SetFormRule(kalmio::SspcPa2Rule{.Minimum = 80, .Maximum = 150, .Level = 2, .SpotSize = 4});
        Window()->SetFormRule(kalmio::Imo9010Rule{.Ndft = 95});
        Window()->RuleChoice()->setCurrentIndex(2);

        // A new window reads back the rule chosen and the parameters of each rule.
        AcceptanceWindow again;
        QCOMPARE(again.RuleChoice()->currentIndex(), 2);
        const auto sspc = again.FormRule();
        QVERIFY(sspc && std::holds_alternative<kalmio::SspcPa2Rule>(*sspc));
        QCOMPARE(kalmio::AcceptanceRuleText(*sspc), std::string("sspc-pa2:80:150:level=2:spot=4"));
        again.RuleChoice()->setCurrentIndex(1);
        QCOMPARE(kalmio::AcceptanceRuleText(*again.FormRule()), std::string("imo9010:95"));
    }

    void switchFollowsTheCloseBoxTheToolbarAndTheGuard()
    {
        Start();
        // The toolbar button shows the window as the menu item does.
        QAction* button = nullptr;
        for (QAction* a : main_->Toolbar1()->actions())
            if (a->property("kalmioTarget").toString() == QStringLiteral("mnuAcceptance")) button = a;
        QVERIFY(button && button->isEnabled());
        button->trigger();
        QVERIFY(Sub()->isVisible() && Item()->isChecked());

        // The frame's close box hides the window and clears the mark.
        Sub()->close();
        QVERIFY(!Sub()->isVisible());
        QVERIFY(!Item()->isChecked());
        QVERIFY(Window());

        // While another command runs the switch is refused and its mark stays.
        main_->Session().Guard().RunExclusive([&] { Item()->trigger(); });
        QVERIFY(!Sub()->isVisible());
        QVERIFY(!Item()->isChecked());
        // Locked menus lock the View menu with the switch in it.
        main_->MenueGesperrt();
        QVERIFY(!main_->MenuAction(QStringLiteral("mnuGraph"))->isEnabled());
        main_->MenueFrei();
    }

    void reportTakesTheWindowsRuleWhileItIsOpen()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        Start();
        Window()->SetFormRule(kalmio::Iso19840Rule{.Ndft = 100});
        const QString mes = WriteSet(QStringLiteral("hull.mes"), kFailing);
        Open(mes);
        const auto pdfText = [&](const QString& pdf) {
            answers_->File(pdf);
            main_->MenuAction(QStringLiteral("mnuExportPdf"))->trigger();
            [&] { QTRY_VERIFY(answers_->Done()); }();
            kalmio::test::Command pdftotext({"pdftotext", "-layout", pdf.toStdString(), "-"});
            pdftotext.timeoutMs = 30000;
            return QString::fromStdString(kalmio::test::Run(std::move(pdftotext)).out);
        };
        QVERIFY(!pdfText(Home() + QStringLiteral("/mes/closed.pdf")).contains(QStringLiteral("Acceptance")));
        Item()->trigger();
        const QString text = pdfText(Home() + QStringLiteral("/mes/open.pdf"));
        QVERIFY2(text.contains(QStringLiteral("Acceptance: ISO 19840 (NDFT 100 \u00B5m) \u2014 FAIL")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("3 of 10 readings (30 %)")));
        // The section comes after the statistics and before the charts.
        QVERIFY(text.indexOf(QStringLiteral("Standard deviation")) < text.indexOf(QStringLiteral("Acceptance:")));
        QVERIFY(text.indexOf(QStringLiteral("Acceptance:")) < text.indexOf(QStringLiteral("Line chart")));
    }

    void opensBesideTheFiguresLargeEnoughToRead()
    {
        Start();
        main_->showNormal();
        main_->resize(1024, 768);
        Open(WriteSet(QStringLiteral("fail.mes"), kFailing));
        Window()->SetFormRule(kalmio::SspcPa2Rule{.Minimum = 100, .Maximum = 120, .Level = 3, .SpotSize = 5});
        Item()->trigger();
        QVERIFY(Sub()->isVisible());
        for (QMdiSubWindow* figures : {main_->DataSub(), main_->StatisticsSub()})
            QVERIFY2(!Sub()->geometry().intersects(figures->geometry()), qPrintable(figures->objectName()));
        const QWidget* chart = Window()->findChild<QChartView*>(QStringLiteral("Histogram"));
        QVERIFY(chart->height() >= AcceptanceWindow::kChartMinimum.height());

        // The SSPC limits (min, max, spot low, spot high) each in a colour of their own.
        QTRY_COMPARE(LineNames(Window()->Histogram()).size(), 4);
        QSet<QRgb> colours;
        for (QAbstractSeries* s : Window()->Histogram()->series())
            if (auto* line = qobject_cast<QLineSeries*>(s); line && !qobject_cast<QAreaSeries*>(s->parent()))
                colours.insert(line->pen().color().rgb());
        QCOMPARE(colours.size(), 4);

        // The form is as tall as the rule shown: IMO's one figure leaves no gap for ISO's four.
        auto* pages = Window()->findChild<QStackedWidget*>();
        Window()->SetFormRule(kalmio::Iso19840Rule{.Ndft = 100});
        const int iso = pages->sizeHint().height();
        Window()->SetFormRule(kalmio::Imo9010Rule{.Ndft = 100});
        QVERIFY2(pages->sizeHint().height() < iso / 2, qPrintable(QString::number(pages->sizeHint().height())));
    }

    void countAxisHasWholeSteps_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("step");
        QTest::newRow("none") << 0 << 1 << 1;
        QTest::newRow("4") << 4 << 4 << 1;
        QTest::newRow("5") << 5 << 5 << 1;
        QTest::newRow("7") << 7 << 8 << 2;
        QTest::newRow("11") << 11 << 15 << 5;
        QTest::newRow("26") << 26 << 30 << 10;
        QTest::newRow("101") << 101 << 150 << 50;
    }

    void countAxisHasWholeSteps()
    {
        QFETCH(int, highest);
        QFETCH(int, top);
        QFETCH(int, step);
        const auto axis = kalmio::gui::CountAxisFor(highest);
        QCOMPARE(axis.Top, top);
        QCOMPARE(axis.Step, step);
        QVERIFY(axis.Top / axis.Step <= 5);
    }

    void histogramBinsEveryValueOnceOverTheLinesToo_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<bool>>("failing");
        QTest::addColumn<QList<double>>("marks");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<int>>("passing");
        QTest::addColumn<QList<int>>("failed");
        // Five bins over 0..10; the upper edge falls in the last bin.
        QTest::newRow("edges") << QList<double>{0, 2, 4, 9.99, 10} << QList<bool>{false, false, true, false, true}
                               << QList<double>{} << 0.0 << 10.0 << QList<int>{1, 1, 0, 0, 1}
                               << QList<int>{0, 0, 1, 0, 1};
        // A maximum far above the readings widens the range to show its line.
        QTest::newRow("mark") << QList<double>{10, 10, 10} << QList<bool>{} << QList<double>{60} << 10.0 << 60.0
                              << QList<int>{3, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0};
        // All at one value: a range around it, every value counted.
        QTest::newRow("equal") << QList<double>{5, 5} << QList<bool>{true, true} << QList<double>{} << 4.75 << 5.25
                               << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 2, 0, 0};
    }

    void histogramBinsEveryValueOnceOverTheLinesToo()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<bool>, failing);
        QFETCH(QList<double>, marks);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<int>, passing);
        QFETCH(QList<int>, failed);
        const auto bins = kalmio::gui::MakeHistogram(std::vector<double>(values.begin(), values.end()),
                                                     std::vector<bool>(failing.begin(), failing.end()),
                                                     std::vector<double>(marks.begin(), marks.end()));
        QCOMPARE(bins.Low, low);
        QCOMPARE(bins.Low + bins.Width * double(bins.Passing.size()), high);
        QCOMPARE(QList<int>(bins.Passing.begin(), bins.Passing.end()), passing);
        QCOMPARE(QList<int>(bins.Failing.begin(), bins.Failing.end()), failed);
    }
};

QTEST_MAIN(AcceptanceWindowTest)
#include "acceptance_window_test.moc"
