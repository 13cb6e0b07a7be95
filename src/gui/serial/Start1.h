// Transfer window "K A L M I O Data-Transfer": instruction text, progress bar, pictures.
// Also shows the start-up picture.
#pragma once

#include <QWidget>

class Start1 : public QWidget {
    Q_OBJECT
public:
    explicit Start1(QWidget* parent = nullptr);
    // The start-up picture phase: shown for 2.5 s, then hidden.
    void Starten();
};
