// The online display window on its own: texts, placement from the layout values, the
// fonts, and END / closing as stop requests.

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "app_test_support.h"
#include "gui/app/Layout.h"
#include "gui/online/Online1.h"

namespace {

// A 1024 × 768 work area at 96 dpi, in twips.
kalmio::gui::LayoutValues Screen1024()
{
    return kalmio::gui::ComputeLayoutValues(0, 0, 1024 * 15.0, 768 * 15.0);
}

bool SevenSegmentInstalled()
{
    for (const QString& family : QFontDatabase::families())
        if (family.startsWith(QStringLiteral("DSEG7"), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

class OnlineWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietPlatformMessages(); }

    void showsTheDesignTexts()
    {
        Online1 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Instrument Value"));
        QCOMPARE(w.OnlineText1->text(), QStringLiteral("ONLINE - MEASUREMENT"));
        QCOMPARE(w.Ende1->text(), QStringLiteral("END "));
        QCOMPARE(w.Ende1->toolTip(), QStringLiteral("Stop Online Measurement"));
        QCOMPARE(w.AdwText1->toolTip(), QStringLiteral("Instrument value"));
        QCOMPARE(w.AdwText_Unit->toolTip(), QStringLiteral("Instrument unit"));
        QVERIFY(w.AdwText1->isReadOnly() && w.AdwText_Unit->isReadOnly());
        QCOMPARE(w.HelpTopic(), 230);
    }

    // Placed at a sixth of the width and a third of the height of the work area, at least
    // as large as the layout factor makes it, and the value's digits are 20 mm high or more.
    void placedFromTheLayoutAndReadableFromAMetre()
    {
        Online1 w;
        const auto values = Screen1024();
        w.Form_Load(values, 15.0, QPoint(0, 40));
        const QRect g = w.geometry();
        QCOMPARE(g.left(), qRound(values.AvailableWidth / 6.0 / 15.0));
        QCOMPARE(g.top(), 40 + qRound(values.AvailableHeight / 3.0 / 15.0));
        QVERIFY(g.width() >= qRound(values.LayoutFactor * 5000 / 15.0));
        QVERIFY(g.height() >= qRound(values.LayoutFactor * 3000 / 15.0));
        // 20 mm at 96 dpi.
        QVERIFY2(w.DigitHeight() >= 75, qPrintable(QString::number(w.DigitHeight())));
        // The window stays on a 1024 × 768 screen.
        QVERIFY2(g.right() < 1024 && g.bottom() < 768, qPrintable(QStringLiteral("%1x%2").arg(g.width()).arg(g.height())));
        // The widest value fits its box.
        w.SetValueText(QStringLiteral("1234.56"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QFontMetrics m(w.AdwText1->font());
        QVERIFY(m.horizontalAdvance(w.ValueText()) <= w.AdwText1->contentsRect().width());
    }

    void sevenSegmentDigitsWhenInstalled()
    {
        Online1 w;
        if (SevenSegmentInstalled()) QVERIFY(w.AdwText1->font().family().startsWith(QStringLiteral("DSEG7")));
        else QCOMPARE(w.AdwText1->font().family(), QStringLiteral("Arial"));
        QVERIFY(w.AdwText1->font().bold());
    }

    void endAndClosingAskTheRunToStop()
    {
        Online1 w;
        QSignalSpy end(&w, &Online1::endClicked);
        QSignalSpy closing(&w, &Online1::closing);
        w.show();
        QTest::mouseClick(w.Ende1, Qt::LeftButton);
        QCOMPARE(end.count(), 1);
        QCOMPARE(closing.count(), 0);
        QVERIFY(w.close());
        QCOMPARE(closing.count(), 1);
        QVERIFY(w.isHidden());
    }
};

QTEST_MAIN(OnlineWindowTest)
#include "online_window_test.moc"
