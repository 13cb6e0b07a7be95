#include "gui/serial/Start1.h"

#include <QThread>

Start1::Start1(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("K A L M I O Data-Transfer"));
}

void Start1::Starten()
{
    show();
    QThread::msleep(2500);
    hide();
}
