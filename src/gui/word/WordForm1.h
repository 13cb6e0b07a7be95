// The preview window "Open WORD + insert datas/statistics": the evaluation text in an
// editable box, and the insert into a LibreOffice Writer document the window keeps.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "gui/word/WriterLink.h"

class QPlainTextEdit;
class QPushButton;
class QtHost;

namespace kalmio {
class CommandGuard;
}

class WordForm1 : public QWidget {
    Q_OBJECT
public:
    // `host` shows the messages and the save dialog; `guard` keeps the insert out while
    // another command runs and other commands out while it runs.
    WordForm1(QtHost& host, kalmio::CommandGuard& guard, QWidget* parent = nullptr);
    ~WordForm1() override;

    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPlainTextEdit* Vorschau1() const { return vorschau1_; }

    void SetPreviewText(const QString& text);
    QString PreviewText() const;

    // "Insert datas+statistics into WORD": the preview text goes to the clipboard and into
    // the window's Writer document at its insertion point (a new document on the first
    // insert and after the kept one was closed). True when the text arrived.
    bool Command1_Click();
    // "End": hides the window; the document stays the window's.
    void Command2_Click();

    // The window's Writer document (0: none yet) and the link it lives in.
    int Document() const { return document_; }
    kalmio::gui::WriterLink* Link() const { return link_.get(); }
    // Where Writer is looked for; read from the environment when the link is first made.
    void SetWriterSetup(const kalmio::gui::WriterSetup& setup) { setup_ = setup; }

    // Writes the preview text as an OpenDocument text file to a path the user chooses.
    // True when it was written.
    bool SaveAsOpenDocument();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Resize();
    bool Insert(const QString& text);
    void OfferOpenDocument(const QString& message);

    QtHost& host_;
    kalmio::CommandGuard& guard_;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPlainTextEdit* vorschau1_ = nullptr;
    std::optional<kalmio::gui::WriterSetup> setup_;
    std::unique_ptr<kalmio::gui::WriterLink> link_;
    int document_ = 0;
    bool busy_ = false;
};
