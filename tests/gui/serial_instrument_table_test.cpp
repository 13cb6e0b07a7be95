// The instrument table against the main window's menu tree: every item of the
// "Data-&Transfer from.." and "&Online Measurement with" menus has exactly one row of its
// menu, with its caption, and every row has its item (and runs it).

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "app_test_support.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"

namespace {

// The items (no submenus, no separators) under `menu`, by object name.
void CollectItems(const QMenu& menu, std::map<QString, const QAction*>& items)
{
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator()) continue;
        if (const QMenu* sub = a->menu()) {
            CollectItems(*sub, items);
            continue;
        }
        QVERIFY2(!items.count(a->objectName()), qPrintable(a->objectName()));
        items[a->objectName()] = a;
    }
}

QString Text(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }

}  // namespace

class SerialInstrumentTableTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    void everyMenuItemHasExactlyOneRowAndEveryRowItsItem()
    {
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        for (const bool online : {false, true}) {
            const QString menuName = online ? QStringLiteral("mnuOnline") : QStringLiteral("mnuEinlese");
            const auto* menu = main.findChild<QMenu*>(menuName);
            QVERIFY2(menu, qPrintable(menuName));
            std::map<QString, const QAction*> items;
            CollectItems(*menu, items);
            const auto rows = online ? kalmio::OnlineEntries() : kalmio::InstrumentFamilies();
            QCOMPARE(items.size(), rows.size());
            for (const auto& [name, action] : items) {
                int matching = 0;
                for (const kalmio::InstrumentFamily& row : kalmio::InstrumentTable())
                    if (Text(row.MenuItem) == name) {
                        ++matching;
                        QCOMPARE(row.Online(), online);
                        QCOMPARE(Text(row.Caption), action->text());
                    }
                QVERIFY2(matching == 1, qPrintable(name));
                QVERIFY2(action->isEnabled(), qPrintable(name));  // a command was connected
            }
        }
    }
};

QTEST_MAIN(SerialInstrumentTableTest)
#include "serial_instrument_table_test.moc"
