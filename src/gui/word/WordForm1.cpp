#include "gui/word/WordForm1.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "core/ProgramFolder.h"
#include "core/app/Session.h"
#include "core/files/FileWriter.h"
#include "gui/app/CommandThread.h"
#include "gui/app/MDIMain.h"
#include "gui/app/QtHost.h"

using kalmio::gui::WriterLink;
using Status = WriterLink::Status;

namespace {

constexpr const char* kOpenDocumentFilter = "OpenDocument Text (*.odt)|*.odt|";

// What stops the insert before any document is reached, as the user can mend it.
QString WhatIsMissing(Status status, const kalmio::gui::WriterSetup& setup)
{
    switch (status) {
    case Status::NoBridge: return QCoreApplication::translate("WordForm1", "Python 3 could not be started (%1).").arg(setup.python);
    case Status::NoUno: return QCoreApplication::translate("WordForm1", "LibreOffice's Python bridge (UNO) is not installed.");
    case Status::NoSoffice: return QCoreApplication::translate("WordForm1", "LibreOffice is not installed or cannot be run (%1).").arg(setup.soffice);
    case Status::StartFailed: return QCoreApplication::translate("WordForm1", "LibreOffice could not be started.");
    case Status::NoWriter: return QCoreApplication::translate("WordForm1", "LibreOffice Writer is not installed.");
    case Status::NoWindows:
        return QStringLiteral("LibreOffice is installed without its windows (libreoffice-writer-nogui): "
                              "a document could not be shown.");
    default: return {};
    }
}

}  // namespace

namespace {

// The link's bridge is ended where the link was made, once that thread comes to it (or as
// it ends).
class LinkRemains final : public QObject {
public:
    explicit LinkRemains(std::unique_ptr<WriterLink> link) : link_(std::move(link)) {}

private:
    std::unique_ptr<WriterLink> link_;
};

}  // namespace

WordForm1::WordForm1(MDIMain& main, QWidget* parent)
    : QWidget(parent), main_(main), host_(main.Host()), commandThread_(main.Commands().Thread())
{
    setWindowFlags(windowFlags() | Qt::Window);
    setObjectName(QStringLiteral("WordForm1"));
    setWindowTitle(QCoreApplication::translate("WordForm1", "Open WORD + insert datas/statistics"));
    command1_ = new QPushButton(QCoreApplication::translate("WordForm1", "Insert datas+statistics into WORD"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command2_ = new QPushButton(QCoreApplication::translate("WordForm1", "End"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    vorschau1_ = new QPlainTextEdit(this);
    vorschau1_->setObjectName(QStringLiteral("Vorschau1"));
    // Multi-line with both scroll bars: the lines stay as the evaluation wrote them.
    vorschau1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The statistics are laid out in columns of blanks.
    vorschau1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    vorschau1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vorschau1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Form_Resize();
}

WordForm1::~WordForm1()
{
    if (!link_) return;
    auto* remains = new LinkRemains(std::move(link_));
    remains->moveToThread(commandThread_);
    remains->deleteLater();
}

void WordForm1::SetPreviewText(const QString& text)
{
    vorschau1_->clear();
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    vorschau1_->setPlainText(lines);
}

QString WordForm1::PreviewText() const { return vorschau1_->toPlainText(); }

void WordForm1::Command2_Click() { hide(); }

void WordForm1::closeEvent(QCloseEvent* event)
{
    // Closed by its frame, the window lets go of its document: the next insert starts a
    // new one. ("End" only hides it and keeps the document.)
    forgetDocument_ = true;
    event->accept();
}

void WordForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void WordForm1::Form_Resize()
{
    // Lengths in twips as the window's layout gives them; sizes a small window cannot
    // hold become 0.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    auto px = [dpi](double twips) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); };
    const int clientWidth = width();
    const int clientHeight = height();
    // The buttons sit in a band above the box, side by side, or one under the other where
    // the window is too narrow for both in a row.
    const int margin = px(50), gap = px(120);
    const int row = px(600);
    const int h = std::min(command1_->sizeHint().height(), row);
    const int w1 = command1_->sizeHint().width(), w2 = std::max(command2_->sizeHint().width(), px(1000));
    const bool sideBySide = margin + w1 + gap + w2 <= clientWidth;
    const int top = std::max(0, (row - h) / 2);
    command1_->setGeometry(margin, top, w1, h);
    if (sideBySide) command2_->setGeometry(margin + w1 + gap, top, w2, h);
    else command2_->setGeometry(margin, row + top, w2, h);
    const int band = sideBySide ? row : 2 * row;
    // The box takes the rest of the window.
    vorschau1_->setGeometry(margin, band, std::max(0, clientWidth - 2 * margin), std::max(0, clientHeight - band - margin));
}

bool WordForm1::Command1_Click()
{
    // The text as the user left it when clicking.
    const QString text = PreviewText();
    return main_.StartThreadCommand(kalmio::CommandInfo{"office export", false},
                                    [this, text] { inserted_ = Insert(text); });
}

bool WordForm1::Insert(const QString& text)
{
    using kalmio::gui::CommandThread;
    inserted_ = false;
    // The clipboard holds the text first (the user's edits included, with the line ends
    // of the program's clipboard text), whatever becomes of the insert.
    CommandThread::OnWindowThread([&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        QString clipboardText = text;
        clipboardText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        clipboard->setText(clipboardText);
    });
    if (forgetDocument_.exchange(false)) document_ = 0;

    if (!setup_) setup_ = kalmio::gui::WriterSetup::FromEnvironment();
    Status status = Status::Failed;
    // A closed document, or an office the user ended, is replaced once: a new document,
    // in an office started again where needed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!link_) link_ = std::make_unique<WriterLink>(*setup_, this, &main_.Session().Clock().Stop());
        status = link_->Connect();
        if (status == Status::Ok && document_ == 0) status = link_->NewDocument(document_);
        if (status == Status::Ok) status = link_->Insert(document_, text);
        if (status == Status::Gone) {
            document_ = 0;
            continue;
        }
        if (status == Status::Lost) {
            link_.reset();
            document_ = 0;
            continue;
        }
        break;
    }
    if (status == Status::Ok) return true;

    const QString detail = link_ ? link_->Detail() : QString();
    const QString question = QCoreApplication::translate("WordForm1", "Do you wish to save the text as an OpenDocument file instead ?");
    switch (status) {
    case Status::Cancelled: return false;
    case Status::NoBridge:
    case Status::NoUno:
    case Status::NoSoffice:
    case Status::StartFailed:
    case Status::NoWriter:
    case Status::NoWindows:
        // Nothing of the bridge is worth keeping.
        link_.reset();
        document_ = 0;
        OfferOpenDocument(WhatIsMissing(status, *setup_) +
                          QStringLiteral("\nPlease install LibreOffice Writer and its Python bridge "
                                         "(Debian packages: libreoffice-writer, python3-uno).") +
                          (detail.isEmpty() ? QString() : QCoreApplication::translate("WordForm1", "\n\nDetails: ") + detail) +
                          QStringLiteral("\n\n") + question);
        return false;
    case Status::TimedOut:
        link_.reset();
        OfferOpenDocument(QCoreApplication::translate("WordForm1", "LibreOffice Writer did not answer in time (%1).\n\n").arg(detail) + question);
        return false;
    default:
        OfferOpenDocument(QCoreApplication::translate("WordForm1", "The text could not be inserted into LibreOffice Writer.") +
                          (detail.isEmpty() ? QString() : QCoreApplication::translate("WordForm1", "\nDetails: ") + detail) +
                          QStringLiteral("\n\n") + question);
        return false;
    }
}

void WordForm1::OfferOpenDocument(const QString& message)
{
    kalmio::gui::CommandThread::OnWindowThread([&] {
        if (host_.ShowBox(message, MDIMain::AppTitle(), kalmio::MsgIcon::Exclamation, kalmio::MsgButtons::YesNo) ==
            kalmio::MsgAnswer::Yes)
            SaveAsOpenDocument();
    });
}

bool WordForm1::SaveAsOpenDocument()
{
    kalmio::FileDialogRequest request;
    request.Filter = kOpenDocumentFilter;
    request.InitDir = kalmio::ProgramFolder().string();
    request.FileName = "kalmio.odt";
    const std::optional<std::string> path = host_.SaveFileDialog(request);
    if (!path) return false;

    QTextDocument document;
    document.setPlainText(PreviewText());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "ODF");
    if (!writer.write(&document)) {
        host_.ShowBox(QCoreApplication::translate("WordForm1", "The OpenDocument file could not be made."), MDIMain::AppTitle(),
                      kalmio::MsgIcon::Exclamation, kalmio::MsgButtons::Ok);
        return false;
    }
    const kalmio::FileResult result =
        kalmio::WriteFileReplacing(std::filesystem::path(*path), std::string_view(buffer.data().constData(),
                                                                                  static_cast<std::size_t>(buffer.data().size())));
    if (!result.ok) {
        host_.MessageBox(result.error, "", kalmio::MsgIcon::Exclamation, kalmio::MsgButtons::Ok);
        return false;
    }
    return true;
}
