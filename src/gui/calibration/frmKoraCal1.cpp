#include "gui/calibration/frmKoraCal1.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* TextBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(true);
    return button;
}

}  // namespace

QString frmKoraCal1::Caption() { return QStringLiteral("KORA-2 QX Calibration"); }
QString frmKoraCal1::Heading() { return QStringLiteral("        C A L I B R A T I O N  D A T A :"); }

frmKoraCal1::frmKoraCal1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKoraCal1"));
    setWindowTitle(Caption());
    setModal(false);

    CalText1 = TextBox(this, "CalText1");
    QFont heading = CalText1->font();
    heading.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    heading.setPointSize(12);
    heading.setBold(true);
    CalText1->setFont(heading);
    CalText1->setReadOnly(true);
    CalText1->setFocusPolicy(Qt::NoFocus);
    CalText1->setFrame(false);
    CalText1->setText(Heading());

    // The hint line is wide enough for a backup's path; it is read, not typed into.
    Tip = TextBox(this, "Tip");
    Tip->setReadOnly(true);
    Tip->setFocusPolicy(Qt::NoFocus);
    Tip->setMinimumWidth(Tip->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 64);

    CalLabel2 = new QLabel(QStringLiteral("Cal.- Master:"), this);
    CalLabel2->setObjectName(QStringLiteral("CalLabel2"));
    CalText2 = TextBox(this, "CalText2");
    CalLabel3 = new QLabel(QStringLiteral("Master - No.:"), this);
    CalLabel3->setObjectName(QStringLiteral("CalLabel3"));
    CalText3 = TextBox(this, "CalText3");
    CalLabel4 = new QLabel(QStringLiteral("Date:"), this);
    CalLabel4->setObjectName(QStringLiteral("CalLabel4"));
    CalText4 = TextBox(this, "CalText4");
    CalLabel2->setBuddy(CalText2);
    CalLabel3->setBuddy(CalText3);
    CalLabel4->setBuddy(CalText4);

    OKButton1 = Button(this, "OKButton1", QStringLiteral("&OK"));
    OKButton2 = Button(this, "OKButton2", QStringLiteral("&OK"));
    CancelButton = Button(this, "CancelButton", QStringLiteral("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CalText1);
    layout->addWidget(Tip);
    auto* fields = new QGridLayout;
    fields->addWidget(CalLabel2, 0, 0);
    fields->addWidget(CalText2, 0, 1);
    fields->addWidget(CalLabel3, 1, 0);
    fields->addWidget(CalText3, 1, 1);
    fields->addWidget(CalLabel4, 2, 0);
    fields->addWidget(CalText4, 2, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton1);
    buttons->addWidget(OKButton2);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The keyboard goes through the three texts and then the buttons.
    setTabOrder(CalText2, CalText3);
    setTabOrder(CalText3, CalText4);
    setTabOrder(CalText4, OKButton1);
    setTabOrder(OKButton1, OKButton2);
    setTabOrder(OKButton2, CancelButton);

    connect(OKButton1, &QPushButton::clicked, this, [this] { if (OnOKButton1) OnOKButton1(); });
    connect(OKButton2, &QPushButton::clicked, this, [this] { if (OnOKButton2) OnOKButton2(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { if (OnCancelButton) OnCancelButton(); });
    ShowSaveButtons();
}

void frmKoraCal1::ShowSaveButtons()
{
    OKButton2->setVisible(false);
    OKButton1->setVisible(true);
    CancelButton->setVisible(true);
    OKButton1->setDefault(true);
}

void frmKoraCal1::ShowLoadButtons()
{
    OKButton1->setVisible(false);
    CancelButton->setVisible(false);
    OKButton2->setVisible(true);
    OKButton2->setDefault(true);
}

void frmKoraCal1::ShowModeless()
{
    adjustSize();
    show();
    raise();
    activateWindow();
    if (OKButton1->isVisible()) CalText2->setFocus();
    else OKButton2->setFocus();
}

void frmKoraCal1::SetTip(const QString& text)
{
    Tip->setText(text);
    Tip->setCursorPosition(0);
    Tip->setToolTip(text);
}

void frmKoraCal1::FrameClosed()
{
    if (OnFrameClosed) OnFrameClosed();
    else hide();
}

void frmKoraCal1::reject() { FrameClosed(); }

void frmKoraCal1::closeEvent(QCloseEvent* event)
{
    // The driver decides: it hides or unloads the dialog itself, or keeps it while a transfer runs.
    event->ignore();
    FrameClosed();
}
