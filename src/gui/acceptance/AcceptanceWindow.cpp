/*
 * Builds the Acceptance window: a rule chooser over stacked pages of figures, one page per rule,
 * then a large verdict label with a warning beside it, a list of reasons and a histogram chart.
 * Every edit of the form goes through FormChanged, which saves the rule text to the settings and
 * marks the window dirty. A single-shot timer then calls RecomputeWhereReadable, which waits on
 * DeferredSync before Recompute. Recompute turns the form into rule text, parses it, judges the
 * bound workspace's set and fills the labels and the chart from result_. The constructor's order
 * matters: BuildChart extends the layout BuildForm creates, and LoadSettings needs every widget
 * built.
 */
#include "gui/acceptance/AcceptanceWindow.h"

#include <QCoreApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "core/data/Workspace.h"
#include "gui/acceptance/AcceptanceHistogram.h"
#include "gui/app/DeferredSync.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

namespace kalmio::gui {

namespace {

// The choices of the form, in the order shown; the settings keep each rule's text under
// its key.
enum Choice { kIso, kImo, kSspc, kCp };
// Indexed by Choice values and by the combo's current index, so its order must match the enum and
// the combo's items.
const char* const kKeys[] = {"iso19840", "imo9010", "sspc-pa2", "cp"};

// 'g' with 12 significant digits drops trailing zeros, e.g. 120.0 gives "120" and 120.5 gives
// "120.5".
QString Number(double v) { return QString::number(v, 'g', 12); }

// A figure of the rule as it was typed: "120", "120.5", not "120.000" (up to three
// decimals are kept).
class FigureBox final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    // Formats with the box's fixed decimals, then strips trailing zeros and a bare point, but only
    // when the text holds the point. With three decimals, 120.500 becomes "120.5" and 120.000
    // becomes "120". Without the check, a text such as "100" would lose its zeros.
    QString textFromValue(double value) const override
    {
        QLocale shown = locale();
        // Group separators are left out, so 1000 shows as "1000", in line with
        // setGroupSeparatorShown(false) in Figure.
        shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
        QString text = shown.toString(value, 'f', decimals());
        const QString point = shown.decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            // decimalPoint() is a string, so its whole length is chopped.
            if (text.endsWith(point)) text.chop(point.size());
        }
        return text;
    }
};

// Makes a spin box with three decimals over 0 to 1e6, named by the caller. An optional box shows
// "none" at its minimum, 0.
QDoubleSpinBox* Figure(QWidget* parent, const char* name, double value, bool optional)
{
    auto* box = new FigureBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(3);
    box->setRange(0, 1e6);
    box->setValue(value);
    box->setGroupSeparatorShown(false);
    // An optional figure at 0 is no figure.
    if (optional) box->setSpecialValueText(QCoreApplication::translate("AcceptanceWindow", "none"));
    return box;
}

// Every call opens the same organisation and application scope, so LoadSettings and SaveSettings
// share one store.
QSettings Settings() { return QSettings(QStringLiteral("kalmio"), QStringLiteral("kalmio")); }

const QColor kPassColour(0x46, 0x6E, 0x96), kFailColour(0xC8, 0x28, 0x28);

// Each limit a colour of its own, so that the lines of one rule can be told apart.
QColor LineColour(const QString& name)
{
    // The names compared are the raw labels of the result's lines, before CoreText translates
    // them. Any name not listed gets the orange default.
    if (name == QLatin1String("NDFT") || name == QLatin1String("mean")) return {0x20, 0x20, 0x20};
    if (name == QLatin1String("max") || name == QLatin1String("upper")) return kFailColour.darker(120);
    if (name == QLatin1String("spot low")) return {0x7B, 0x3F, 0xA0};
    if (name == QLatin1String("spot high")) return {0x1E, 0x8C, 0x8C};
    return {0xD0, 0x80, 0x00};  // min, lower, the NDFT's lower percentage
}

}  // namespace

// The timer is single-shot and MarkDirty only starts it when it is idle, so a burst of change
// notices gives one recompute kDelayMs after the first.
AcceptanceWindow::AcceptanceWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QCoreApplication::translate("AcceptanceWindow", "Acceptance"));
    setWindowTitle(QCoreApplication::translate("AcceptanceWindow", "Acceptance"));
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { RecomputeWhereReadable(); });
    BuildForm();
    BuildChart();
    LoadSettings();
}

// Pages are added in Choice order, so the combo's index is also the page index. The vertical
// layout made here is the one BuildChart appends the chart to.
void AcceptanceWindow::BuildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(new QLabel(QCoreApplication::translate("AcceptanceWindow", "Rule:"), this));
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("RuleChoice"));
    choice_->addItems({QStringLiteral("ISO 19840"), QStringLiteral("IMO PSPC 90/10"), QStringLiteral("SSPC-PA 2"),
                       QCoreApplication::translate("AcceptanceWindow", "Process capability (Cp, Cpk)")});
    ruleRow->addWidget(choice_, 1);
    layout->addLayout(ruleRow);

    pages_ = new QStackedWidget(this);
    // Each call appends a new page to pages_, so the blocks below must stay in Choice order.
    auto page = [this] {
        auto* w = new QWidget(pages_);
        auto* form = new QFormLayout(w);
        form->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(w);
        return std::pair{w, form};
    };
    {
        auto [w, form] = page();
        isoNdft_ = Figure(w, "isoNdft", 100, false);
        isoMax_ = Figure(w, "isoMax", 0, true);
        isoRough_ = new QComboBox(w);
        isoRough_->setObjectName(QStringLiteral("isoRough"));
        // The items' order must match the rough names in FormRule and the int(r->Rough) index in
        // SetFormRule. Index 0 adds no roughness clause.
        isoRough_->addItems({QCoreApplication::translate("AcceptanceWindow", "none"), QCoreApplication::translate("AcceptanceWindow", "fine (10 \u00B5m)"),
                             QCoreApplication::translate("AcceptanceWindow", "medium (25 \u00B5m)"), QCoreApplication::translate("AcceptanceWindow", "coarse (40 \u00B5m)")});
        isoArea_ = Figure(w, "isoArea", 0, true);
        isoArea_->setSuffix(QStringLiteral(" m\u00B2"));
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "NDFT:"), isoNdft_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Maximum:"), isoMax_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Roughness:"), isoRough_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Area:"), isoArea_);
    }
    {
        auto [w, form] = page();
        imoNdft_ = Figure(w, "imoNdft", 100, false);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "NDFT:"), imoNdft_);
    }
    {
        auto [w, form] = page();
        sspcMin_ = Figure(w, "sspcMin", 100, false);
        sspcMax_ = Figure(w, "sspcMax", 200, false);
        sspcLevel_ = new QSpinBox(w);
        sspcLevel_->setObjectName(QStringLiteral("sspcLevel"));
        sspcLevel_->setRange(1, 5);
        sspcLevel_->setValue(3);
        sspcSpot_ = new QSpinBox(w);
        sspcSpot_->setObjectName(QStringLiteral("sspcSpot"));
        // The spot size cannot go below kSspcMinimumSpotSize.
        sspcSpot_->setRange(kSspcMinimumSpotSize, 99);
        sspcSpot_->setValue(3);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Minimum:"), sspcMin_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Maximum:"), sspcMax_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Restriction level:"), sspcLevel_);
        form->addRow(QCoreApplication::translate("AcceptanceWindow", "Readings per spot:"), sspcSpot_);
    }
    {
        auto [w, form] = page();
        auto* note = new QLabel(QCoreApplication::translate("AcceptanceWindow", "Cp and Cpk over the tolerances of the set (Form input)."), w);
        note->setWordWrap(true);
        form->addRow(note);
    }
    layout->addWidget(pages_);

    // The verdict in large type, the sampling-plan warning beside it.
    auto* verdictRow = new QHBoxLayout;
    // The dash stands for no verdict. Recompute and ShowResult put it back when nothing is judged
    // or the result carries a problem.
    verdict_ = new QLabel(QStringLiteral("\u2014"), this);
    verdict_->setObjectName(QStringLiteral("Verdict"));
    QFont big = verdict_->font();
    // At least 20 points, else 2.6 times the default size, e.g. a 9-point font gives 23.4.
    big.setPointSizeF(std::max(20.0, big.pointSizeF() * 2.6));
    big.setBold(true);
    verdict_->setFont(big);
    // Keeps the label at least as wide as the translated "FAIL" in the big font, plus 12 pixels.
    verdict_->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QCoreApplication::translate("AcceptanceWindow", "FAIL")) + 12);
    verdictRow->addWidget(verdict_);
    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("SamplingWarning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #a05a00; font-weight: bold;"));
    verdictRow->addWidget(warning_, 1);
    layout->addLayout(verdictRow);

    reasons_ = new QListWidget(this);
    reasons_->setObjectName(QStringLiteral("Reasons"));
    reasons_->setWordWrap(true);
    reasons_->setMaximumHeight(110);
    layout->addWidget(reasons_);

    const auto changed = [this] { FormChanged(); };
    // The page follows the combo here. FormChanged then saves the new choice, unless a load is
    // under way.
    connect(choice_, &QComboBox::currentIndexChanged, this, [this](int i) {
        pages_->setCurrentIndex(i);
        FormChanged();
    });
    // The form is as tall as the rule shown needs, not as the tallest rule.
    const auto fitPages = [this](int current) {
        // Ignored lets the hidden pages' size hints drop out of the stack's hint, and Maximum
        // holds the current page to its own hint.
        for (int i = 0; i < pages_->count(); ++i)
            pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                             i == current ? QSizePolicy::Maximum : QSizePolicy::Ignored);
        pages_->updateGeometry();
    };
    connect(pages_, &QStackedWidget::currentChanged, this, fitPages);
    // Applied once by hand, because currentChanged has not yet fired for the first page.
    fitPages(pages_->currentIndex());
    // Every figure, both integer boxes and the roughness combo feed FormChanged, so any edit saves
    // and marks the window dirty.
    for (QDoubleSpinBox* b : {isoNdft_, isoMax_, isoArea_, imoNdft_, sspcMin_, sspcMax_})
        connect(b, &QDoubleSpinBox::valueChanged, this, changed);
    for (QSpinBox* b : {sspcLevel_, sspcSpot_}) connect(b, &QSpinBox::valueChanged, this, changed);
    connect(isoRough_, &QComboBox::currentIndexChanged, this, changed);
}

// Must run after BuildForm: it appends the view to the layout BuildForm set on this widget and
// casts that layout to QVBoxLayout.
void AcceptanceWindow::BuildChart()
{
    chart_ = new QChart;
    // No chart title: the window names it, and the plot keeps the room.
    chart_->legend()->setAlignment(Qt::AlignBottom);
    QFont small = chart_->legend()->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    chart_->legend()->setFont(small);
    chart_->setMargins(QMargins(2, 2, 2, 2));
    axisX_ = new QValueAxis(chart_);
    axisY_ = new QValueAxis(chart_);
    axisY_->setLabelFormat(QStringLiteral("%d"));
    axisY_->setTitleText(QCoreApplication::translate("AcceptanceWindow", "Readings"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    failTop_ = new QLineSeries(chart_);
    passTop_ = new QLineSeries(chart_);
    // failArea_ fills from zero up to failTop_, and passArea_ fills between failTop_ and passTop_.
    // The passing band thus sits on top of the failing one, and each bar's full height is the
    // bin's total count.
    failArea_ = new QAreaSeries(failTop_);
    failArea_->setName(QCoreApplication::translate("AcceptanceWindow", "failing"));
    failArea_->setColor(kFailColour);
    failArea_->setBorderColor(kFailColour.darker(130));
    passArea_ = new QAreaSeries(passTop_, failTop_);
    passArea_->setName(QCoreApplication::translate("AcceptanceWindow", "passing"));
    passArea_->setColor(kPassColour);
    passArea_->setBorderColor(kPassColour.darker(130));
    for (QAreaSeries* s : {passArea_, failArea_}) {
        chart_->addSeries(s);
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("Histogram"));
    view_->setRenderHint(QPainter::Antialiasing);
    // Below this the axis labels and titles no longer fit and are cut to "…".
    view_->setMinimumSize(kChartMinimum);
    layout()->addWidget(view_);
    // Stretch 1 gives the chart all the height the form leaves.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(view_, 1);
}

// A null workspace is allowed: Recompute then judges an empty input and reports that there are no
// readings.
void AcceptanceWindow::Bind(const Workspace* workspace)
{
    workspace_ = workspace;
    MarkDirty();
}

// A running timer is not restarted, so calls within kDelayMs of the first share one recompute.
void AcceptanceWindow::MarkDirty()
{
    dirty_ = true;
    // Hidden, nothing is judged; the window catches up when it is shown.
    if (isVisible() && !timer_.isActive()) timer_.start();
}

void AcceptanceWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A dirty window recomputes at once here, still through the readability check, instead of
    // waiting for the timer.
    if (dirty_) RecomputeWhereReadable();
}

// The retry restarts the same single-shot timer, so the check repeats every kDelayMs until reading
// is allowed. dirty_ stays set meanwhile.
void AcceptanceWindow::RecomputeWhereReadable()
{
    // While a procedure has the set, the judging waits for it (tried again a little later).
    if (!DeferredSync::Readable()) {
        timer_.start();
        return;
    }
    Recompute();
}

bool AcceptanceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only Close events sent to objects other than this widget are taken; this widget's own Close
    // passes on to QWidget.
    if (event->type() == QEvent::Close && watched != this) {
        // Closing the frame keeps the window for the next time; it is only hidden.
        event->ignore();
        if (auto* w = qobject_cast<QWidget*>(watched)) w->hide();
        emit closedByUser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Builds text for the current page only and lets ParseAcceptanceRule validate it, so the form and
// the settings use one syntax. For example, NDFT 120, maximum 200 and medium roughness give
// "iso19840:120:max=200:rough=medium". When `problem` is given, it is overwritten on every call.
std::optional<AcceptanceRule> AcceptanceWindow::FormRule(std::string* problem) const
{
    QString text;
    switch (choice_->currentIndex()) {
    case kIso: {
        text = QStringLiteral("iso19840:") + Number(isoNdft_->value());
        // Optional figures at zero, shown as "none", are left out of the text.
        if (isoMax_->value() > 0) text += QStringLiteral(":max=") + Number(isoMax_->value());
        static const char* const rough[] = {"none", "fine", "medium", "coarse"};
        if (isoRough_->currentIndex() > 0)
            text += QStringLiteral(":rough=") + QLatin1String(rough[isoRough_->currentIndex()]);
        if (isoArea_->value() > 0) text += QStringLiteral(":area=") + Number(isoArea_->value());
        break;
    }
    case kImo: text = QStringLiteral("imo9010:") + Number(imoNdft_->value()); break;
    case kSspc:
        // For example, minimum 100, maximum 200, level 3 and spot 3 give
        // "sspc-pa2:100:200:level=3:spot=3".
        text = QStringLiteral("sspc-pa2:%1:%2:level=%3:spot=%4")
                   .arg(Number(sspcMin_->value()), Number(sspcMax_->value()))
                   .arg(sspcLevel_->value())
                   .arg(sspcSpot_->value());
        break;
    // Any other index, kCp included, asks for process capability.
    default: text = QStringLiteral("cp"); break;
    }
    std::string why;
    auto rule = ParseAcceptanceRule(text.toStdString(), why);
    if (problem) *problem = why;
    return rule;
}

std::optional<AcceptanceRule> AcceptanceWindow::ReportRule() const
{
    // With a parent frame, the frame's visibility decides; without one, the window's own. A hidden
    // window gives no rule even when the form is valid.
    const QWidget* frame = parentWidget() ? parentWidget() : this;
    return frame->isVisible() ? FormRule() : std::nullopt;
}

void AcceptanceWindow::SetFormRule(const AcceptanceRule& rule)
{
    // loading_ is restored rather than cleared. A call from LoadSettings therefore leaves it set,
    // so FormChanged, both from the combo's signal and at the end, returns early there.
    const bool wasLoading = loading_;
    loading_ = true;
    if (const auto* r = std::get_if<Iso19840Rule>(&rule)) {
        isoNdft_->setValue(r->Ndft);
        isoMax_->setValue(r->Maximum.value_or(0));
        // The Rough value indexes the combo directly, so its order must match the items none,
        // fine, medium, coarse.
        isoRough_->setCurrentIndex(int(r->Rough));
        isoArea_->setValue(r->Area.value_or(0));
        choice_->setCurrentIndex(kIso);
    } else if (const auto* r = std::get_if<Imo9010Rule>(&rule)) {
        imoNdft_->setValue(r->Ndft);
        choice_->setCurrentIndex(kImo);
    } else if (const auto* r = std::get_if<SspcPa2Rule>(&rule)) {
        sspcMin_->setValue(r->Minimum);
        sspcMax_->setValue(r->Maximum);
        sspcLevel_->setValue(r->Level);
        sspcSpot_->setValue(r->SpotSize);
        choice_->setCurrentIndex(kSspc);
    } else {
        choice_->setCurrentIndex(kCp);
    }
    // currentIndexChanged does not fire when the index is unchanged, so the page is set here as
    // well.
    pages_->setCurrentIndex(choice_->currentIndex());
    loading_ = wasLoading;
    FormChanged();
}

void AcceptanceWindow::FormChanged()
{
    // Loads fill many widgets one by one; each change would otherwise save half-filled settings
    // and mark the window dirty.
    if (loading_) return;
    SaveSettings();
    MarkDirty();
}

// Each saved rule text that parses is applied in key order. This fills every page but moves the
// choice each time, so the saved Chosen index picks the page afterwards, and values out of range
// fall back to ISO. Missing or unparseable entries leave that page's defaults.
void AcceptanceWindow::LoadSettings()
{
    loading_ = true;
    QSettings s = Settings();
    s.beginGroup(QCoreApplication::translate("AcceptanceWindow", "Acceptance"));
    for (const char* key : kKeys) {
        const QString text = s.value(QLatin1String(key)).toString();
        std::string problem;
        if (const auto rule = ParseAcceptanceRule(text.toStdString(), problem)) SetFormRule(*rule);
    }
    const int chosen = s.value(QStringLiteral("Chosen"), 0).toInt();
    choice_->setCurrentIndex(chosen >= kIso && chosen <= kCp ? chosen : kIso);
    pages_->setCurrentIndex(choice_->currentIndex());
    loading_ = false;
}

// The choice is always saved. The rule text is saved only when the form parses, and only under the
// current choice's key, so the other rules' saved texts stay as they were.
void AcceptanceWindow::SaveSettings() const
{
    QSettings s = Settings();
    s.beginGroup(QCoreApplication::translate("AcceptanceWindow", "Acceptance"));
    s.setValue(QStringLiteral("Chosen"), choice_->currentIndex());
    if (const auto rule = FormRule())
        s.setValue(QLatin1String(kKeys[choice_->currentIndex()]),
                   QString::fromStdString(AcceptanceRuleText(*rule)));
}

// The timer stop and the dirty_ reset keep a pending tick from judging again. The old result and
// widgets are cleared first, so a failure leaves the dash and one reason. The histogram is redrawn
// in every case, from an empty result when nothing was judged.
void AcceptanceWindow::Recompute()
{
    timer_.stop();
    dirty_ = false;
    ++recomputes_;
    std::string problem;
    const std::optional<AcceptanceRule> rule = FormRule(&problem);
    result_ = AcceptanceResult{};
    judged_ = false;
    reasons_->clear();
    warning_->clear();
    verdict_->setStyleSheet(QString());
    verdict_->setText(QStringLiteral("\u2014"));
    if (!rule) {
        reasons_->addItem(QString::fromStdString(problem));
    } else {
        // Without a workspace the input is empty, and the no-readings reason is shown.
        const AcceptanceInput input = workspace_ ? AcceptanceInputOf(workspace_->Set()) : AcceptanceInput{};
        if (input.Readings.empty()) {
            reasons_->addItem(QCoreApplication::translate("AcceptanceWindow", "The set holds no readings to judge."));
        } else {
            result_ = Judge(*rule, input);
            judged_ = true;
            ShowResult();
        }
    }
    ShowHistogram();
}

void AcceptanceWindow::ShowResult()
{
    // A result with a Problem keeps the dash. ReportOnly results show Cp and Cpk in place of a
    // verdict, and only Pass and Fail get a colour.
    const std::vector<std::string> lines = AcceptanceVerdictLines(result_);
    if (!result_.Problem.empty()) {
        verdict_->setText(QStringLiteral("\u2014"));
    } else if (result_.Verdict == AcceptanceVerdict::ReportOnly) {
        // Process capability has no verdict: its figures stand where the others' verdict does.
        verdict_->setText(QCoreApplication::translate("AcceptanceWindow", "Cp %1   Cpk %2")
                              .arg(From1252(AcceptanceNumber(result_.Cp)), From1252(AcceptanceNumber(result_.Cpk))));
    } else {
        const bool pass = result_.Verdict == AcceptanceVerdict::Pass;
        verdict_->setText(pass ? QCoreApplication::translate("AcceptanceWindow", "PASS") : QCoreApplication::translate("AcceptanceWindow", "FAIL"));
        verdict_->setStyleSheet(pass ? QStringLiteral("color: #108030;") : QStringLiteral("color: #b01010;"));
    }
    // The first line names the rule and its parameters (and Cp/Cpk); the rest are the
    // reasons, notes and the sampling warning, which stands beside the verdict.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QString line = From1252(lines[i]).trimmed();
        if (i == 0) {
            // The first line's text up to the first colon is dropped, e.g. "A: B c" becomes "B c";
            // a line with no colon stays whole.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon >= 0) line = line.mid(colon + 1).trimmed();
        } else if (line.startsWith(QStringLiteral("Warning: "))) {
            warning_->setText(kalmio::gui::CoreText(line));
            continue;
        }
        reasons_->addItem(kalmio::gui::CoreText(line));
    }
}

// The rule's line values are passed as marks, so the x range holds every limit line. Each bin adds
// two points at its edges with the same height, which draws flat-topped steps. Failing counts go
// to failTop_ and totals to passTop_.
void AcceptanceWindow::ShowHistogram()
{
    std::vector<double> marks;
    for (const AcceptanceLine& l : result_.Lines) marks.push_back(l.Value);
    const HistogramBins bins = MakeHistogram(result_.Judged, result_.Failing, marks);
    QList<QPointF> failPts, passPts;
    int highest = 0;
    for (std::size_t i = 0; i < bins.Passing.size(); ++i) {
        const double x0 = bins.Low + double(i) * bins.Width, x1 = x0 + bins.Width;
        const int f = bins.Failing[i], all = f + bins.Passing[i];
        highest = std::max(highest, all);
        failPts << QPointF(x0, f) << QPointF(x1, f);
        passPts << QPointF(x0, all) << QPointF(x1, all);
    }
    failTop_->replace(failPts);
    passTop_->replace(passPts);
    // Counts are whole numbers: the axis runs to a whole number of whole steps, so every
    // tick is a count and a bar ends at its count on the axis shown.
    const CountAxis counts = CountAxisFor(highest);
    // The tick count is Top / Step + 1, e.g. a top of 12 with a step of 3 gives 5 ticks at 0, 3,
    // 6, 9 and 12.
    const double top = counts.Top;
    axisY_->setRange(0, top);
    axisY_->setTickCount(counts.Top / counts.Step + 1);
    // No bins means nothing was judged, and the x range is then kept from the last draw.
    if (!bins.Passing.empty()) {
        axisX_->setRange(bins.Low, bins.Low + bins.Width * double(bins.Passing.size()));
        // Round values at the ticks, few enough to be read in a narrow window.
        axisX_->setTickCount(5);
        axisX_->applyNiceNumbers();
    }
    axisX_->setTitleText(From1252(result_.Unit));

    // One vertical line per limit of the rule; the series are kept and reused.
    while (lines_.size() > result_.Lines.size()) {
        chart_->removeSeries(lines_.back());
        delete lines_.back();
        lines_.pop_back();
    }
    for (std::size_t i = 0; i < result_.Lines.size(); ++i) {
        if (i == lines_.size()) {
            auto* s = new QLineSeries;
            chart_->addSeries(s);
            s->attachAxis(axisX_);
            s->attachAxis(axisY_);
            lines_.push_back(s);
        }
        QLineSeries* s = lines_[i];
        const AcceptanceLine& l = result_.Lines[i];
        const QString name = From1252(l.Label);
        const QString shown = CoreText(name);
        // Name and pen are set only when the shown name changes, so a reused series keeps its pen
        // between redraws. NDFT and mean are solid, and every other line is dashed.
        if (s->name() != shown) {
            s->setName(shown);
            QPen pen(LineColour(name));
            pen.setWidthF(2);
            if (name != QLatin1String("NDFT") && name != QLatin1String("mean")) pen.setStyle(Qt::DashLine);
            s->setPen(pen);
        }
        // Each limit is a vertical segment at its value, from zero to the axis top computed above.
        s->replace(QList<QPointF>{{l.Value, 0}, {l.Value, top}});
    }
}

}  // namespace kalmio::gui
