// Online display window "Instrument Value": the latest reading of an online run in large
// digits, its unit, and END. A view: the run that drives it belongs to the session; END
// and closing the window only ask the run to stop.
#pragma once

#include <QWidget>

#include "gui/app/Layout.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Online1 : public QWidget {
    Q_OBJECT
public:
    explicit Online1(QWidget* parent = nullptr);

    // Places the window from the layout values (work area in twips, `origin` the pixel
    // where the work area starts) and chooses its fonts. The window is never made smaller
    // than its content: the value stays readable from a metre away.
    void Form_Load(const kalmio::gui::LayoutValues& values, double twipsPerPixel, QPoint origin = {});

    // The two text boxes.
    void SetValueText(const QString& text);
    void SetUnitText(const QString& text);
    QString ValueText() const;
    QString UnitText() const;

    // The help topic of the window and its two text boxes (F1).
    void SetHelpTopic(int topic);
    int HelpTopic() const { return helpTopic_; }

    // The font families the window chose: a seven-segment font for the value where one is
    // installed, else the design font.
    static QString ValueFontFamily();
    static QString UnitFontFamily();

    // The value's digit height in pixels at the font the window uses.
    int DigitHeight() const;

    QLabel* OnlineText1 = nullptr;
    QLineEdit* AdwText1 = nullptr;
    QLineEdit* AdwText_Unit = nullptr;
    QPushButton* Ende1 = nullptr;

signals:
    // END (Ende1_Click) and closing the window (Form_QueryUnload): the run is asked to
    // stop; the window is not kept from closing.
    void endClicked();
    void closing();
    void helpRequested(int topic);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChooseFonts(double layoutFactor, double dpi);

    int helpTopic_ = 230;
};
