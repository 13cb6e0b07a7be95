/*
 * Builds the instrument value window: a caption, a read-only value box in large digits, a
 * read-only unit box and an END button, laid out in a grid where the value column and row take the
 * spare room. The constructor chooses fonts at layout factor 1 and the widget's logical DPI.
 * Form_Load chooses them again from the layout factor and the twips-per-pixel resolution, then
 * sizes and places the window. The value font is enlarged until its digits reach a set height.
 * END, closing and F1 only emit signals; F1 carries the stored help topic.
 */
#include "gui/online/Online1.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

// The design fonts, in points at a layout factor of 1.
constexpr double kCaptionPt = 7.8;
constexpr double kValuePt = 55.8;
constexpr double kUnitPt = 19.8;
constexpr double kEndPt = 16.2;

// Readable from a metre away: digits at least 20 mm high.
constexpr double kMinDigitMm = 20.0;

// The longest value text the window is made wide enough for.
const char* const kWidestValue = "8888.88";

// The first of `names` that is installed (fontconfig would give any name some font, so
// the name itself must be there), or an empty text.
QString InstalledFamily(std::initializer_list<const char*> names)
{
    // Names are tried in the order given, so the first listed installed name wins; the database's
    // own spelling is returned.
    const QStringList families = QFontDatabase::families();
    for (const char* name : names) {
        const QString wanted = QString::fromLatin1(name);
        for (const QString& family : families)
            if (family.compare(wanted, Qt::CaseInsensitive) == 0) return family;
    }
    return {};
}

QFont DesignFont(double pt, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pt);
    font.setBold(bold);
    return font;
}

// The pixel height of the drawn digit "8" itself, not the font's line height, so fonts with
// different ascents compare by what is seen.
int DigitHeightOf(const QFont& font)
{
    return QFontMetrics(font).tightBoundingRect(QStringLiteral("8")).height();
}

}  // namespace

Online1::Online1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Online1"));
    setWindowTitle(QCoreApplication::translate("Online1", "Instrument Value"));
    // A window of its own above the main window, as the other tool windows are.
    setWindowFlags(windowFlags() | Qt::Tool);

    OnlineText1 = new QLabel(QCoreApplication::translate("Online1", "ONLINE - MEASUREMENT"), this);
    OnlineText1->setObjectName(QStringLiteral("OnlineText1"));

    AdwText1 = new QLineEdit(this);
    AdwText1->setObjectName(QStringLiteral("AdwText1"));
    AdwText1->setToolTip(QCoreApplication::translate("Online1", "Instrument value"));
    AdwText1->setReadOnly(true);
    AdwText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdwText1->setFocusPolicy(Qt::NoFocus);

    AdwText_Unit = new QLineEdit(this);
    AdwText_Unit->setObjectName(QStringLiteral("AdwText_Unit"));
    AdwText_Unit->setToolTip(QCoreApplication::translate("Online1", "Instrument unit"));
    AdwText_Unit->setReadOnly(true);
    AdwText_Unit->setFocusPolicy(Qt::NoFocus);

    Ende1 = new QPushButton(QCoreApplication::translate("Online1", "END "), this);
    Ende1->setObjectName(QStringLiteral("Ende1"));
    Ende1->setToolTip(QCoreApplication::translate("Online1", "Stop Online Measurement"));
    connect(Ende1, &QPushButton::clicked, this, &Online1::endClicked);

    auto* grid = new QGridLayout(this);
    grid->addWidget(OnlineText1, 0, 0, 1, 2);
    grid->addWidget(AdwText1, 1, 0);
    grid->addWidget(AdwText_Unit, 1, 1, Qt::AlignBottom);
    grid->addWidget(Ende1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    // Sets the same topic as the property on the window and both boxes, matching the default of
    // helpTopic_.
    SetHelpTopic(230);
    ChooseFonts(1.0, logicalDpiY());
}

QString Online1::ValueFontFamily()
{
    const QString family = InstalledFamily({"7 segment font", "7 Segment Font", "7 SEGMENT FONT", "DSEG7 Classic",
                                            "DSEG7 Modern"});
    return family.isEmpty() ? QStringLiteral("Arial") : family;
}

QString Online1::UnitFontFamily()
{
    const QString family = InstalledFamily({"ARIAL BLACK", "arial black", "Arial Black"});
    return family.isEmpty() ? QStringLiteral("Arial") : family;
}

void Online1::ChooseFonts(double layoutFactor, double dpi)
{
    // The design sizes grow with the screen as the window does.
    const double f = std::max(1.0, layoutFactor);
    OnlineText1->setFont(DesignFont(kCaptionPt * f, true));
    Ende1->setFont(DesignFont(kEndPt * f, true));

    QFont unit = DesignFont(kUnitPt * f, false);
    unit.setFamily(UnitFontFamily());
    AdwText_Unit->setFont(unit);

    QFont value = DesignFont(kValuePt * f, true);
    value.setFamily(ValueFontFamily());
    // The seven-segment digits are drawn smaller than Arial's at the same size: the value
    // keeps at least the design's digit height, and never less than kMinDigitMm.
    const int designHeight = DigitHeightOf(DesignFont(kValuePt * f, true));
    // At 96 dpi: 20 / 25.4 × 96 = 75.59, rounded up to 76 pixels; a DPI of zero or less is taken
    // as 96.
    const int minimum = static_cast<int>(std::ceil(kMinDigitMm / 25.4 * (dpi > 0 ? dpi : 96.0)));
    const int wanted = std::max(designHeight, minimum);
    // At most eight passes, each scaling the point size by wanted/current digit height plus 0.5.
    // Example: wanted 76, drawn 60 at 55.8 pt gives 55.8 × 76 / 60 + 0.5 = 71.18 pt. max(1, …)
    // avoids dividing by zero when the font draws no pixels.
    for (int i = 0; i < 8 && DigitHeightOf(value) < wanted; ++i) {
        const int height = std::max(1, DigitHeightOf(value));
        value.setPointSizeF(value.pointSizeF() * wanted / height + 0.5);
    }
    AdwText1->setFont(value);

    const QFontMetrics valueMetrics(value);
    // Wide enough for "8888.88" plus one average character, so such a value is not cut off; the
    // extra 8 pixels of height leave room for the box frame.
    AdwText1->setMinimumWidth(valueMetrics.horizontalAdvance(QString::fromLatin1(kWidestValue)) +
                              valueMetrics.averageCharWidth());
    AdwText1->setMinimumHeight(valueMetrics.height() + 8);
    const QFontMetrics unitMetrics(unit);
    // The unit box is sized to hold "kA/m" plus one average character.
    AdwText_Unit->setMinimumWidth(unitMetrics.horizontalAdvance(QStringLiteral("kA/m")) + unitMetrics.averageCharWidth());
}

void Online1::Form_Load(const kalmio::gui::LayoutValues& values, double twipsPerPixel, QPoint origin)
{
    // A non-positive resolution falls back to 15 twips per pixel, which ChooseFonts receives as
    // 1440 / 15 = 96 dpi.
    const double tpp = twipsPerPixel > 0 ? twipsPerPixel : 15.0;
    const double f = values.LayoutFactor;
    ChooseFonts(f, 1440.0 / tpp);
    auto px = [tpp](double twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const QSize content = minimumSizeHint();
    // At factor 1 and 15 twips per pixel the design size is 333 × 200 pixels, but never smaller
    // than the content's minimum size hint.
    const QSize size(std::max(px(f * 5000), content.width()), std::max(px(f * 3000), content.height()));
    // Placed a sixth of the available width to the right of and a third of the available height
    // below the work area's origin.
    setGeometry(QRect(origin + QPoint(px(values.AvailableWidth / 6.0), px(values.AvailableHeight / 3.0)), size));
}

void Online1::SetValueText(const QString& text) { AdwText1->setText(text); }
void Online1::SetUnitText(const QString& text) { AdwText_Unit->setText(text); }
QString Online1::ValueText() const { return AdwText1->text(); }
QString Online1::UnitText() const { return AdwText_Unit->text(); }

void Online1::SetHelpTopic(int topic)
{
    helpTopic_ = topic;
    for (QWidget* w : std::initializer_list<QWidget*>{this, AdwText1, AdwText_Unit}) w->setProperty("helpTopic", topic);
}

int Online1::DigitHeight() const { return DigitHeightOf(AdwText1->font()); }

void Online1::closeEvent(QCloseEvent* event)
{
    // closing is emitted first and the event is passed on unchanged, so the window always closes.
    emit closing();
    QWidget::closeEvent(event);
}

void Online1::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here and not passed to QWidget; every other key goes to the base handler.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(helpTopic_);
        return;
    }
    QWidget::keyPressEvent(event);
}
