// The preview window "Open WORD + insert datas/statistics": the evaluation text in an
// editable box, and the insert into a LibreOffice Writer document the window keeps. The
// insert is a command of the main window ("office export") that talks to Writer on the
// command thread.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "gui/word/WriterLink.h"

class MDIMain;
class QPlainTextEdit;
class QPushButton;
class QThread;
class QtHost;

class WordForm1 : public QWidget {
    Q_OBJECT
public:
    // The insert starts as a command of `main` (not while another command runs, and no
    // other command while it runs); `main`'s host shows the messages and the save dialog.
    explicit WordForm1(MDIMain& main, QWidget* parent = nullptr);
    ~WordForm1() override;

    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPlainTextEdit* Vorschau1() const { return vorschau1_; }

    void SetPreviewText(const QString& text);
    QString PreviewText() const;

    // "Insert datas+statistics into WORD": starts the insert, which puts the preview text
    // on the clipboard and into the window's Writer document at its insertion point (a new
    // document on the first insert and after the kept one was closed). False (nothing
    // started) while another command runs. Once the command has ended, Inserted() says
    // whether the text arrived.
    bool Command1_Click();
    bool Inserted() const { return inserted_; }
    // "End": hides the window; the document stays the window's.
    void Command2_Click();

    // The window's Writer document (0: none yet) and the link it lives in. The link is made
    // and used on the command thread: only a procedure there may call it.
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
    // The insert's procedure, on the command thread.
    bool Insert(const QString& text);
    // The way out when Writer cannot be reached (shown on the window thread).
    void OfferOpenDocument(const QString& message);

    MDIMain& main_;
    QtHost& host_;
    QThread* commandThread_;   // where the link lives and ends
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPlainTextEdit* vorschau1_ = nullptr;
    std::optional<kalmio::gui::WriterSetup> setup_;
    // The command thread's, as the link itself; read by the window thread once the insert
    // has ended.
    std::unique_ptr<kalmio::gui::WriterLink> link_;
    int document_ = 0;
    bool inserted_ = false;
    // The window was closed by its frame: the next insert lets go of the document.
    std::atomic<bool> forgetDocument_{false};
};
