/*
 * Non-modal dialog of eight labelled line edits: six wide header texts, and two tolerance boxes
 * each with a unit label, all bound to a workspace's header fields. While DeferredSync::Readable()
 * allows, each edit goes to the workspace as it is typed. Sync copies the set's fields and unit
 * back into the boxes. OK and Cancel store all eight fields, then call HeaderOK or HeaderCancel.
 * Bind must supply a workspace first; without one, Sync and Store do nothing and the buttons only
 * hide the form.
 */
#include "gui/data/frmTexteingabe1.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/base/CommandGuard.h"
#include "core/data/Workspace.h"
#include "gui/app/DeferredSync.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

using kalmio::gui::From1252;
using kalmio::gui::To1252;

frmTexteingabe1::frmTexteingabe1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTexteingabe1"));
    setWindowTitle(QCoreApplication::translate("frmTexteingabe1", "Form input"));
    setModal(false);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Entries 0 to 5 are the header texts and 6 and 7 the tolerances, in the same order as the
    // grid rows and the workspace field indices.
    static const char* const fieldNames[8] = {"txtEingabe1", "txtEingabe2", "txtEingabe3", "txtEingabe4",
                                              "txtEingabe5", "txtEingabe6", "txtTolmin", "txtTolmax"};
    static const char* const labelNames[8] = {"lblÜberschrift1", "lblÜberschrift2", "lblÜberschrift3",
                                              "lblÜberschrift4", "lblÜberschrift5", "lblÜberschrift6",
                                              "lblTolmin1", "lblTolmax1"};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 8; ++i) {
        labels_[i] = new QLabel(this);
        // The label names contain a non-ASCII letter and are read as UTF-8; the field names are
        // read as Latin-1.
        labels_[i]->setObjectName(QString::fromUtf8(labelNames[i]));
        labels_[i]->setFont(fixed);
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString::fromLatin1(fieldNames[i]));
        // Text rows span columns 1 and 2; tolerance rows leave column 2 for their unit label.
        fields_[i]->setMinimumWidth(i < 6 ? 320 : 90);
        labels_[i]->setBuddy(fields_[i]);
        grid->addWidget(labels_[i], i, 0);
        if (i < 6) {
            grid->addWidget(fields_[i], i, 1, 1, 2);
        } else {
            grid->addWidget(fields_[i], i, 1);
            // units_ is indexed i - 6: 0 for row 6, 1 for row 7.
            units_[i - 6] = new QLabel(QStringLiteral("µm"), this);
            units_[i - 6]->setObjectName(QStringLiteral("lblmicron1_%1").arg(i - 6));
            grid->addWidget(units_[i - 6], i, 2);
        }
        // i is captured by value, so each box writes only its own header field index.
        connect(fields_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Not while a procedure has the set: OK and Cancel store every field anyway.
            if (workspace_ && DeferredSync::Readable()) workspace_->SetHeaderField(i, To1252(text));
        });
    }
    ok_ = new QPushButton(QCoreApplication::translate("frmTexteingabe1", "&OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QCoreApplication::translate("frmTexteingabe1", "&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    // The buttons take row 8, below the eight field rows, across all three columns.
    grid->addLayout(buttons, 8, 0, 1, 3);
    connect(ok_, &QPushButton::clicked, this, &frmTexteingabe1::cmdOK_Click);
    connect(cancel_, &QPushButton::clicked, this, &frmTexteingabe1::cmdCancel_Click);
}

void frmTexteingabe1::SetLabels(const QStringList& labels)
{
    // Labels past the eighth are ignored, and a shorter list leaves the remaining labels
    // unchanged.
    for (int i = 0; i < 8 && i < labels.size(); ++i) labels_[i]->setText(kalmio::gui::CoreText(labels[i]));
}

void frmTexteingabe1::Sync()
{
    if (!workspace_) return;
    const auto& set = workspace_->Set();
    for (int i = 0; i < 8; ++i) {
        const QString text = From1252(set.Header.Field(i));
        // A box is set only when its text differs, so a box whose text comes back unchanged keeps
        // its cursor.
        if (fields_[i]->text() != text) fields_[i]->setText(text);
    }
    // The unit labels keep their last unit while the set has none.
    if (!set.Unit.empty()) {
        const QString unit = From1252(set.Unit);
        for (QLabel* label : units_) label->setText(unit);
    }
}

void frmTexteingabe1::Store()
{
    if (!workspace_) return;
    // All eight boxes are written, whether or not their text was edited.
    for (int i = 0; i < 8; ++i) workspace_->SetHeaderField(i, To1252(fields_[i]->text()));
}

void frmTexteingabe1::cmdOK_Click()
{
    // OK evaluates the set again: not while another command runs (the form stays open).
    if (guard_ && guard_->Running()) return;
    // The scope lasts until the handler returns and covers hide, Store, HeaderOK and Sync.
    std::optional<kalmio::CommandGuard::Scope> command;
    if (guard_) command.emplace(*guard_);
    // The form hides first, even when no workspace is bound.
    hide();
    if (!workspace_) return;
    // Storing before HeaderOK makes the evaluation see the current box texts.
    Store();
    workspace_->HeaderOK();
    Sync();   // OK rewrites the tolerance texts
}

void frmTexteingabe1::cmdCancel_Click()
{
    // Unlike OK, Cancel opens no command scope.
    if (guard_ && guard_->Running()) return;
    hide();
    if (!workspace_) return;
    // Cancel also stores the boxes before HeaderCancel, so typed text reaches the set either way.
    Store();
    workspace_->HeaderCancel();
}

// The base reject is never called: Escape and the close box just run Cancel, so while another
// command runs the form stays open.
void frmTexteingabe1::reject() { cmdCancel_Click(); }
