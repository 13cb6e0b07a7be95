/*
 * Builds the non-modal about dialog: an icon, a title and version taken from MDIMain, a read-only
 * contact text, a logo button that opens the maker's homepage, and the OK and system-info buttons.
 * SystemInformation collects the program, system, Qt and serial-port details into one text.
 * StartSysInfo shows that text in a child dialog that is made on first use and found again
 * afterwards by its object name. The system text is gathered afresh on each click.
 */
#include "gui/help/frmInfo1.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSysInfo>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include "gui/app/MDIMain.h"

frmInfo1::frmInfo1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo1"));
    setWindowTitle(MDIMain::AppTitle() + QCoreApplication::translate("frmInfo1", "-Info"));
    // Non-modal, so the main window stays usable while the about window is open.
    setModal(false);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QPixmap(QStringLiteral(":/kalmio/kalmio-64.png")));
    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setPixmap(QPixmap(QStringLiteral(":/kalmio/about.png")));
    picture1->setToolTip(QCoreApplication::translate("frmInfo1", "KALMIO Statistikprogramm"));

    title_ = new QLabel(QCoreApplication::translate("frmInfo1", "STATISTIK-PROGRAMM    ") + MDIMain::AppTitle(), this);
    title_->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title_->font();
    // The title is 1.4 times the label's own size and bold; a 9 pt default becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title_->setFont(big);
    version_ = new QLabel(QCoreApplication::translate("frmInfo1", "Version ") + MDIMain::VersionText(), this);
    version_->setObjectName(QStringLiteral("lblVersion"));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setReadOnly(true);
    text_->setPlainText(QCoreApplication::translate("frmInfo1",
        "HOLTAR-SENSOR\n"
        "Measuring instruments for coating thickness and magnetic field strength\n"
        "\n"
        "Service and support: see the homepage (click the logo).\n"
        "Please state the program version and your instrument's type and serial number."));
    // The height is capped at 110 pixels, so a larger dialog does not stretch the contact text.
    text_->setMaximumHeight(110);

    logo_ = new QToolButton(this);
    logo_->setObjectName(QStringLiteral("UserControl11"));
    logo_->setIcon(QIcon(QStringLiteral(":/kalmio/logo.png")));
    logo_->setIconSize(QSize(160, 40));
    logo_->setAutoRaise(true);
    logo_->setCursor(Qt::PointingHandCursor);
    logo_->setToolTip(QCoreApplication::translate("frmInfo1", "Call homepage from HOLTAR-SENSOR !"));
    // The signal goes out before the browser is started, so listeners hear of the click even when
    // no browser can be started. If QDesktopServices::openUrl fails, the address is shown so the
    // user can open it by hand.
    connect(logo_, &QToolButton::clicked, this, [this] {
        const QUrl url(QString::fromLatin1(kMakerHomepage));
        emit homepageRequested(url);
        if (!QDesktopServices::openUrl(url))
            QMessageBox::information(this, MDIMain::AppTitle(),
                                     QCoreApplication::translate("frmInfo1", "No web browser could be started for %1").arg(url.toString()));
    });

    ok_ = new QPushButton(QCoreApplication::translate("frmInfo1", "&OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    // close only hides the dialog, because no delete-on-close attribute is set. The same window
    // can then be shown again.
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);
    sysInfo_ = new QPushButton(QCoreApplication::translate("frmInfo1", "&System-Info..."), this);
    sysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(sysInfo_, &QPushButton::clicked, this, &frmInfo1::StartSysInfo);

    // Rows 0 and 1 hold the icon, spanning both rows, beside the title and the version. Row 2
    // holds the picture, centred across both columns. Row 3 holds the contact text. Row 4 holds
    // the logo on the left, a stretch, and the two buttons stacked on the right.
    auto* grid = new QGridLayout(this);
    grid->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(version_, 1, 1);
    grid->addWidget(picture1, 2, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(text_, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(logo_);
    bottom->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(sysInfo_);
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 4, 0, 1, 2);
}

// Static, so the text can be built without a dialog. The labels are padded to one width so the
// values line up in the fixed font that StartSysInfo uses.
QString frmInfo1::SystemInformation()
{
    QStringList lines;
    lines << QStringLiteral("Program:          KALMIO %1").arg(MDIMain::VersionText());
    lines << QStringLiteral("Operating system: %1").arg(QSysInfo::prettyProductName());
    lines << QStringLiteral("Kernel:           %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    lines << QStringLiteral("Architecture:     %1").arg(QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Host name:        %1").arg(QSysInfo::machineHostName());
    // The runtime Qt version and the version the program was compiled against are shown side by
    // side, so a mismatch shows.
    lines << QStringLiteral("Qt version:       %1 (built with %2)").arg(QString::fromLatin1(qVersion()),
                                                                      QStringLiteral(QT_VERSION_STR));
    // An empty entry becomes a blank line between the system block and the port list.
    lines << QString();
    lines << QStringLiteral("Serial ports found:");
    const auto ports = QSerialPortInfo::availablePorts();
    // With no ports, the single line "none" stands in for the list, and the loop below adds
    // nothing.
    if (ports.isEmpty()) lines << QStringLiteral("  none");
    for (const QSerialPortInfo& port : ports) {
        QString line = QStringLiteral("  %1").arg(port.systemLocation());
        QStringList details;
        if (!port.description().isEmpty()) details << port.description();
        if (!port.manufacturer().isEmpty()) details << port.manufacturer();
        // The USB IDs are given as four zero-padded hex digits, so vendor 26 and product 4660 read
        // "USB 001a:1234". The IDs are added only when both are known.
        if (port.hasVendorIdentifier() && port.hasProductIdentifier())
            details << QStringLiteral("USB %1:%2")
                           .arg(port.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                           .arg(port.productIdentifier(), 4, 16, QLatin1Char('0'));
        // The brackets are added only when there is at least one detail, giving for example "
        // /dev/ttyUSB0  (USB Serial, USB 001a:1234)".
        if (!details.isEmpty()) line += QStringLiteral("  (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void frmInfo1::StartSysInfo()
{
    const QString info = SystemInformation();
    if (info.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, MDIMain::AppTitle(),
                        QStringLiteral("System-Informationen sind augenblicklich nicht verfügbar."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // The system-info dialog is a child of this dialog, looked up by its object name. It is built
    // only on the first click and is destroyed along with the about dialog.
    auto* window = findChild<QDialog*>(QStringLiteral("SystemInfo"));
    if (!window) {
        window = new QDialog(this);
        window->setObjectName(QStringLiteral("SystemInfo"));
        window->setWindowTitle(QCoreApplication::translate("frmInfo1", "System-Info"));
        auto* layout = new QVBoxLayout(window);
        auto* text = new QPlainTextEdit(window);
        text->setObjectName(QStringLiteral("SystemInfoText"));
        text->setReadOnly(true);
        // A fixed-width font keeps the padded labels of SystemInformation in columns.
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        layout->addWidget(text);
        auto* close = new QPushButton(QCoreApplication::translate("frmInfo1", "&OK"), window);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, window, &QDialog::close);
        layout->addWidget(close, 0, Qt::AlignRight);
        window->resize(620, 360);
    }
    // The text is set on every click, so a port plugged in since the last click appears.
    window->findChild<QPlainTextEdit*>(QStringLiteral("SystemInfoText"))->setPlainText(info);
    window->show();
    window->raise();
    window->activateWindow();
}
