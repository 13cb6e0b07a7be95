// The core speaks English: its messages, titles and labels are the keys the window looks up
// in the translation context "core" where it shows them. A text made of a fixed sentence and
// a part that varies (a file name, a COM port, a reason) is found through a key with %1, %2
// for those parts; the parts are themselves looked up. A text without a translation, and any
// text while English is shown, comes back as it is.
#pragma once

#include <QString>
#include <string>

namespace kalmio::gui {

QString CoreText(const QString& text);
// A Windows-1252 text of the core.
QString CoreText1252(const std::string& text);

// The statistics text as the window shows it: its labels ("Mean:", "Std.Dev:"...) in the
// language shown, each value where it was.
QString StatisticsTextShown(const QString& text);

// Every key of the core the window translates (for the check that each has a translation).
QStringList CoreTextKeys();

}  // namespace kalmio::gui
