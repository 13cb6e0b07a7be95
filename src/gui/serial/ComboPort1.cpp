/*
 * Runs the port chooser dialog and the scans it shows. PortSurveyor tries every COM port from
 * kFirstComPort to kLastComPort and caches a description of each open port until that port stops
 * opening. ComboPort1 takes each survey in ShowSurvey and feeds it to a PortChooserRun, whose
 * probe answers from the latest survey. The run's entries, selection and PortText are mirrored
 * into a two-column model. Begin must come before the surveys of a run; after the window closes,
 * surveys are ignored, so the port taken by O.K. stays.
 */
#include "gui/serial/ComboPort1.h"

#include <algorithm>

#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/serial/ComPorts.h"

namespace {

// Builds a centred label showing the logo resource scaled to `height` pixels, keeping its aspect
// ratio.
QLabel* Picture(const QString& name, QWidget* parent, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap(QStringLiteral(":/kalmio/logo.png")).scaledToHeight(height, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// An empty `probe` or `describe` falls back to the system's port probe and description, so tests
// can inject fakes.
PortSurveyor::PortSurveyor(Probe probe, Describe describe)
    : probe_(probe ? std::move(probe) : Probe(kalmio::CanOpenComPort)),
      describe_(describe ? std::move(describe) : Describe(kalmio::DescribeComPorts))
{
}

PortSurvey PortSurveyor::Survey()
{
    PortSurvey survey;
    // Ports are tried in increasing order, so Open comes out sorted; the binary searches here and
    // in ComboPort1::Probe rely on that.
    for (int n = kalmio::kFirstComPort; n <= kalmio::kLastComPort; ++n)
        if (probe_(n)) survey.Open.push_back(n);
    // What is behind a port is asked once, when it comes.
    std::erase_if(details_, [&](const auto& entry) {
        return !std::binary_search(survey.Open.begin(), survey.Open.end(), entry.first);
    });
    std::vector<int> fresh;
    for (int port : survey.Open)
        if (!details_.count(port)) fresh.push_back(port);
    // Only newly opened ports are described, all in one call, which keeps repeated scans cheap.
    if (!fresh.empty())
        for (const kalmio::ComPortDetails& d : describe_(fresh))
            details_[d.Port] = QString::fromStdString(kalmio::DetailsText(d));
    // A port that describe_ did not report gets an empty text here, and that empty text stays
    // cached while the port keeps opening.
    for (int port : survey.Open) survey.Details[port] = details_[port];
    return survey;
}

// run_ asks Probe, which answers from latest_, so the run only ever sees the ports of the survey
// being shown.
ComboPort1::ComboPort1(QWidget* parent) : QDialog(parent), run_([this](int port) { return Probe(port); })
{
    setObjectName(QStringLiteral("ComboPort1"));
    setWindowTitle(QCoreApplication::translate("ComboPort1", "USB+Serial Port Connection"));
    setModal(false);

    Picture1 = Picture(QStringLiteral("Picture1"), this, 40);
    Logo1 = Picture(QStringLiteral("Logo1"), this, 24);
    Picture2 = Picture(QStringLiteral("Picture2"), this, 16);

    Frame1 = new QGroupBox(QCoreApplication::translate("ComboPort1", "Com Port:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("COM:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboPort = new QComboBox(Frame1);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setMinimumContentsLength(8);
    // The open list shows beside each entry what is behind it; the closed box the entry.
    model_ = new QStandardItemModel(0, 2, this);
    auto* view = new QTreeView(ComboPort);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(false);
    ComboPort->setModel(model_);
    ComboPort->setView(view);
    ComboPort->setModelColumn(0);
    Label1->setBuddy(ComboPort);
    PortDetails = new QLabel(Frame1);
    PortDetails->setObjectName(QStringLiteral("PortDetails"));
    PortDetails->setWordWrap(true);
    PortDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PortDetails->setMinimumWidth(320);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(ComboPort, 1);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(row);
    frameLayout->addWidget(PortDetails);

    Logging = new QGroupBox(QCoreApplication::translate("ComboPort1", "Instrument connected to:"), this);
    Logging->setObjectName(QStringLiteral("Logging"));
    PortText = new QLabel(Logging);
    PortText->setObjectName(QStringLiteral("PortText"));
    QFont big = PortText->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    PortText->setFont(big);
    PortText->setMinimumHeight(PortText->fontMetrics().height() + 4);
    auto* loggingLayout = new QHBoxLayout(Logging);
    loggingLayout->addWidget(PortText);

    OK1 = new QPushButton(QStringLiteral("O.K."), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setDefault(true);
    OK1->setAutoDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(Picture1);
    top->addStretch(1);
    top->addWidget(Logo1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Picture2);
    bottom->addStretch(1);
    bottom->addWidget(OK1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1);
    layout->addWidget(Logging);
    layout->addLayout(bottom);
    setTabOrder(ComboPort, OK1);

    // activated fires only for the user's own picks; currentIndexChanged also fires for
    // programmatic changes, which keeps PortDetails in step.
    connect(ComboPort, &QComboBox::activated, this, [this](int position) { ComboPort_Click(position); });
    connect(ComboPort, &QComboBox::currentIndexChanged, this, [this] { ShowDetails(); });
    connect(OK1, &QPushButton::clicked, this, [this] { OK1_Click(); });
    // Any close (O.K., the close box, Escape) ends the run, so ShowSurvey stops changing what was
    // chosen.
    connect(this, &QDialog::finished, this, [this] { open_ = false; });
}

ComboPort1::~ComboPort1() = default;

bool ComboPort1::Probe(int port) const
{
    return std::binary_search(latest_.Open.begin(), latest_.Open.end(), port);
}

void ComboPort1::Begin(int kept)
{
    // Every field of a previous run is reset and run_ is rebuilt, so no entries or selection carry
    // over between runs.
    kept_ = kept;
    open_ = true;
    scanned_ = false;
    chosen_.reset();
    latest_ = {};
    run_ = kalmio::PortChooserRun([this](int port) { return Probe(port); });
    model_->removeRows(0, model_->rowCount());
    PortText->clear();
    PortText->hide();
    PortDetails->clear();
    show();
    raise();
    activateWindow();
}

void ComboPort1::ShowSurvey(const PortSurvey& survey)
{
    if (!open_) return;   // closed: what O.K. took stays
    latest_ = survey;
    // The first scan of a run lists the ports and reveals PortText; later scans rebuild the list
    // only if a port came or went, so an open list is not disturbed by unchanged scans.
    if (!scanned_) {
        scanned_ = true;
        run_.FirstScan();
        ShowRun();
        PortText->show();
        ComboPort->setFocus();
        return;
    }
    const kalmio::PortScanChange change = run_.Rescan();
    if (!change.Added.empty() || !change.Removed.empty()) ShowRun();
}

void ComboPort1::ShowRun()
{
    // Signals are blocked while rows are removed and re-added, so ShowDetails does not run against
    // a half-built model; it is called once at the end instead.
    const QSignalBlocker quiet(ComboPort);
    model_->removeRows(0, model_->rowCount());
    for (int port : run_.Entries()) {
        const auto found = latest_.Details.find(port);
        const QString details = found != latest_.Details.end() ? found->second : QString();
        QList<QStandardItem*> row{new QStandardItem(QString::fromStdString(kalmio::PortEntryText(port))),
                                  new QStandardItem(details)};
        row[1]->setForeground(palette().color(QPalette::PlaceholderText));
        row[0]->setToolTip(details);
        model_->appendRow(row);
    }
    const auto selected = run_.Selected();
    // With no selection the index is -1 and the box shows nothing.
    ComboPort->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    PortText->setText(QString::fromStdString(run_.PortText()));
    ShowDetails();
}

void ComboPort1::ShowDetails()
{
    const int position = ComboPort->currentIndex();
    // Index -1 (no entry) clears the details text.
    PortDetails->setText(position >= 0 ? model_->item(position, 1)->text() : QString());
}

void ComboPort1::ComboPort_Click(int position)
{
    // A negative position carries no entry, so it is ignored.
    if (position < 0) return;
    run_.Pick(static_cast<std::size_t>(position));
    PortText->setText(QString::fromStdString(run_.PortText()));
    ShowDetails();
}

void ComboPort1::OK1_Click()
{
    // The port is taken as shown now; a scan that is under way changes nothing any more.
    chosen_ = run_.PortOnOk(kept_);
    // accept emits finished, which clears open_.
    accept();
}
