/*
 * Keeps the user's language choice in QSettings, resolves it against the desktop's message
 * language, and at start installs the German translators when German results. The active language
 * is kept in a static that the help window reads to pick its file. The View menu entries only save
 * the choice, so a change applies at the next start. Texts are looked up when they are set, so
 * InstallChosenLanguage has to run before the windows are built.
 */
#include "gui/i18n/Language.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QSettings>
#include <QTranslator>

namespace kalmio::gui {

namespace {

const char* const kLanguageKey = "View/Language";

// A function-local static, made on first use, that stays "en" until InstallLanguage sets it.
QString& Active()
{
    static QString language = QStringLiteral("en");
    return language;
}

// Organisation and application are both "kalmio". Each call opens a new QSettings on that one
// store.
QSettings Settings() { return QSettings(QStringLiteral("kalmio"), QStringLiteral("kalmio")); }

}  // namespace

LanguageChoice SavedLanguageChoice()
{
    // A missing or unrecognised value counts as Desktop.
    const QString saved = Settings().value(QLatin1String(kLanguageKey)).toString();
    if (saved == QLatin1String("de")) return LanguageChoice::German;
    if (saved == QLatin1String("en")) return LanguageChoice::English;
    return LanguageChoice::Desktop;
}

void SaveLanguageChoice(LanguageChoice choice)
{
    QSettings s = Settings();
    switch (choice) {
    case LanguageChoice::German: s.setValue(QLatin1String(kLanguageKey), QStringLiteral("de")); break;
    case LanguageChoice::English: s.setValue(QLatin1String(kLanguageKey), QStringLiteral("en")); break;
    // Desktop removes the key instead of storing a value, and SavedLanguageChoice reads the
    // missing key back as Desktop.
    case LanguageChoice::Desktop: s.remove(QLatin1String(kLanguageKey)); break;
    }
}

QString ResolveLanguage(LanguageChoice choice, const QLocale& desktop)
{
    switch (choice) {
    case LanguageChoice::German: return QStringLiteral("de");
    case LanguageChoice::English: return QStringLiteral("en");
    case LanguageChoice::Desktop: break;
    }
    // Any German locale, such as de_DE, de_AT or de_CH, gives German; every other desktop language
    // gives English.
    return desktop.language() == QLocale::German ? QStringLiteral("de") : QStringLiteral("en");
}

bool InstallLanguage(QCoreApplication& app, const QString& language)
{
    // English needs no translator, because the source texts are English.
    if (language != QLatin1String("de")) {
        Active() = QStringLiteral("en");
        return true;
    }
    // The program's texts, and those of the Qt dialogs it shows (buttons, file dialog).
    // The translators live as long as the application.
    bool loaded = true;
    // Both files are tried even when the first one fails. loaded stays true only if both load.
    for (const char* name : {"kalmio_de", "kalmio_qt_de"}) {
        // The translator is parented to the application so it lives as long as the application;
        // one that fails to load is deleted at once.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLatin1String(name), QStringLiteral(":/kalmio/i18n"))) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            loaded = false;
        }
    }
    Active() = loaded ? QStringLiteral("de") : QStringLiteral("en");
    return loaded;
}

bool InstallChosenLanguage(QCoreApplication& app)
{
    // The language of the desktop's messages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), not
    // that of its numbers.
    const QStringList languages = QLocale::system().uiLanguages();
    // The first message language is used, so "de-DE" first means German even when the number
    // format is English. An empty list falls back to the system locale.
    const QLocale desktop = languages.isEmpty() ? QLocale::system() : QLocale(languages.first());
    return InstallLanguage(app, ResolveLanguage(SavedLanguageChoice(), desktop));
}

QString ActiveLanguage() { return Active(); }

QStringList HelpFileNames() { return {QStringLiteral("kalmioEnglish.html"), QStringLiteral("kalmioDeutsch.html")}; }

// Index 1 is the German file; every other language gets the English one at index 0.
QString HelpFileForLanguage() { return HelpFileNames().at(Active() == QLatin1String("de") ? 1 : 0); }

void AddLanguageMenu(QMenu* view)
{
    if (!view) return;
    view->addSeparator()->setObjectName(QStringLiteral("mnuLanguageTrenn"));
    QMenu* menu = view->addMenu(QCoreApplication::translate("Language", "&Language"));
    menu->setObjectName(QStringLiteral("mnuLanguage"));
    menu->menuAction()->setObjectName(QStringLiteral("mnuLanguage"));
    // A QActionGroup is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(menu);
    const struct {
        LanguageChoice choice;
        const char* name;
        QString text;
    } entries[] = {
        {LanguageChoice::Desktop, "mnuLanguageDesktop", QCoreApplication::translate("Language", "&Automatic (as the desktop)")},
        // Each language under its own name, whatever language is shown.
        {LanguageChoice::English, "mnuLanguageEnglish", QStringLiteral("&English")},
        {LanguageChoice::German, "mnuLanguageGerman", QStringLiteral("&Deutsch")},
    };
    const LanguageChoice saved = SavedLanguageChoice();
    for (const auto& e : entries) {
        QAction* action = menu->addAction(e.text);
        action->setObjectName(QLatin1String(e.name));
        action->setCheckable(true);
        // The check mark shows the saved choice, not the language now active. For example,
        // Automatic stays checked on a German desktop.
        action->setChecked(e.choice == saved);
        group->addAction(action);
        const LanguageChoice choice = e.choice;
        // A click only saves the choice; nothing is reinstalled while the program runs. Using the
        // action as the context object ends the connection when the action is destroyed.
        QObject::connect(action, &QAction::triggered, action, [choice] { SaveLanguageChoice(choice); });
    }
    menu->addSeparator()->setObjectName(QStringLiteral("mnuLanguageTrenn2"));
    QAction* note = menu->addAction(QCoreApplication::translate("Language", "Takes effect at the next start"));
    note->setObjectName(QStringLiteral("mnuLanguageNote"));
    // A disabled entry, so the note can be read but not clicked.
    note->setEnabled(false);
}

}  // namespace kalmio::gui
