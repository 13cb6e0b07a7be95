// The language of the window program: English (the texts as written in the sources) or
// German (translations/kalmio_de.ts, compiled into the program). It follows the desktop
// unless the user chose one under View → Language; the choice is kept in the settings and
// takes effect at the next start. Files, the clipboard and kalmio-cli are never translated.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QMenu;

namespace kalmio::gui {

enum class LanguageChoice { Desktop, English, German };

// The choice kept in the settings (Desktop when none was made).
LanguageChoice SavedLanguageChoice();
void SaveLanguageChoice(LanguageChoice choice);

// "de" or "en": the language a choice comes to on a desktop speaking `desktop`.
QString ResolveLanguage(LanguageChoice choice, const QLocale& desktop);

// Loads the translations of `language` ("de"; anything else leaves the English texts) into
// the application; false when they cannot be loaded. Call once, before the first window.
bool InstallLanguage(QCoreApplication& app, const QString& language);
// InstallLanguage for the saved choice on this desktop.
bool InstallChosenLanguage(QCoreApplication& app);

// "de" or "en": the language the program shows now.
QString ActiveLanguage();

// The help page of the active language (a file name in the program folder).
QString HelpFileForLanguage();
// Every help page the program carries, the English one first.
QStringList HelpFileNames();

// View → Language: the desktop's, English, Deutsch; the choice is saved at once.
void AddLanguageMenu(QMenu* view);

}  // namespace kalmio::gui
