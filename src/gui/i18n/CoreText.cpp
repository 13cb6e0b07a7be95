/*
 * Translates texts the core produces by looking them up in the translation context "core". A text
 * that is not a key as a whole is tried against regular expressions built once from the keys that
 * hold %1 to %9. The parts those expressions capture are translated in turn and put into the
 * translated key's placeholders. When nothing matches, leading spaces are set aside and texts of
 * several lines are translated line by line. The table's order matters, because the first pattern
 * that matches wins. StatisticsTextShown only swaps the fixed labels at line starts and keeps each
 * value's column.
 */
#include "gui/i18n/CoreText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <vector>

#include "core/base/Encoding.h"

namespace kalmio::gui {

namespace {

// The core's texts the window shows, as the core writes them. Keys with %1... stand for a
// text with varying parts.
const char* const kCoreKeys[] = {
    // data and files
    QT_TRANSLATE_NOOP("core", "The read-in data is faulty !"),
    QT_TRANSLATE_NOOP("core", "Data conversion error !"),
    QT_TRANSLATE_NOOP("core", "Measurment copied !"),
    QT_TRANSLATE_NOOP("core", "COPY"),
    QT_TRANSLATE_NOOP("core", "Do you really wish to delete this measurement ?"),
    QT_TRANSLATE_NOOP("core", "DELETE"),
    QT_TRANSLATE_NOOP("core", "DELETE !"),
    QT_TRANSLATE_NOOP("core", "Do you wish to save your measurements ?"),
    QT_TRANSLATE_NOOP("core", "SAVE"),
    QT_TRANSLATE_NOOP("core", "The file %1 was not replaced: the measurements hold fewer than two readings."),
    QT_TRANSLATE_NOOP("core", "The file %1 could not be saved: %2"),
    QT_TRANSLATE_NOOP("core", "The file %1 could not be opened: it is not a regular file."),
    QT_TRANSLATE_NOOP("core", "The file %1 could not be opened: %2"),
    QT_TRANSLATE_NOOP("core", "The file %1 could not be read: %2"),
    QT_TRANSLATE_NOOP("core", "The file %1 could not be saved: it is not a regular file."),
    QT_TRANSLATE_NOOP("core", "The journal %1 could not be written: %2"),
    QT_TRANSLATE_NOOP("core", "%1 The readings are not kept should the program end unexpectedly."),
    // the kinds of file the file dialogs offer
    QT_TRANSLATE_NOOP("core", "Data Files (*.mes)"),
    QT_TRANSLATE_NOOP("core", "Calibration Files (*.cal)"),
    QT_TRANSLATE_NOOP("core", "Port File (*.txt)"),
    QT_TRANSLATE_NOOP("core", "PDF Files (*.pdf)"),
    QT_TRANSLATE_NOOP("core", "CSV Files (*.csv)"),
    QT_TRANSLATE_NOOP("core", "OpenDocument Text (*.odt)"),
    // the main window's title
    QT_TRANSLATE_NOOP("core", " KALMIO version V%1 / Instrument connected to COM%2"),
    // transfers and the interface
    QT_TRANSLATE_NOOP("core", "INTERFACE ERROR"),
    QT_TRANSLATE_NOOP("core", "INSTRUMENT ERROR"),
    QT_TRANSLATE_NOOP("core", "The interface could not be opened."),
    QT_TRANSLATE_NOOP("core", "The interface COM%1 could not be opened."),
    QT_TRANSLATE_NOOP("core", "The interface COM%1 is not open."),
    QT_TRANSLATE_NOOP("core", "The interface COM%1 could not send."),
    QT_TRANSLATE_NOOP("core", "The connection was lost."),
    QT_TRANSLATE_NOOP("core", "%1 The transfer goes on with what arrived up to then."),
    QT_TRANSLATE_NOOP("core", "No data arrived from the instrument for %1. The transfer has been ended."),
    QT_TRANSLATE_NOOP("core", "At the device press key MENU - Print+PC - Transfer to PC!"),
    QT_TRANSLATE_NOOP("core", "At the device press key MENU - TRANSFER - Transfer FE/NFE memory !"),
    QT_TRANSLATE_NOOP("core", "PLEASE WAIT ! - Data-Transfer is running!"),
    QT_TRANSLATE_NOOP("core", "Switch on instrument - Press MENU key until PRN displays, then press key again to       confirm !"),
    QT_TRANSLATE_NOOP("core", "Switch on instrument - Data transfer starts automatically !"),
    QT_TRANSLATE_NOOP("core", "Switch on instrument - Press PRINT key once to switch on, then press again ! Set interface parameters: b:12/d:81/c:00/L:00/c.LF/.Pc  !"),
    // online measurement
    QT_TRANSLATE_NOOP("core", "No KORA-2 QX connected or instrument not switched on !"),
    QT_TRANSLATE_NOOP("core", "Is the probe P-70 connected to the KORA-2 instrument ?"),
    QT_TRANSLATE_NOOP("core", "PROBE"),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX stopped sending in the middle of a display frame. The online measurement has ended."),
    QT_TRANSLATE_NOOP("core", "RESTORE"),
    QT_TRANSLATE_NOOP("core", "An online measurement did not end: %1 reading was kept. Do you wish to restore them into the data window ?"),
    QT_TRANSLATE_NOOP("core", "An online measurement did not end: %1 readings were kept. Do you wish to restore them into the data window ?"),
    // calibration
    QT_TRANSLATE_NOOP("core", "Please enter calibration data. Then click OK !"),
    QT_TRANSLATE_NOOP("core", "Transfer is running! - Please wait"),
    QT_TRANSLATE_NOOP("core", "Please wait, then select probe file to be transferred !"),
    QT_TRANSLATE_NOOP("core", "Data has been successfully transferred !"),
    QT_TRANSLATE_NOOP("core", "%1 No file has been written."),
    QT_TRANSLATE_NOOP("core", "%1 Nothing has been written into the KORA-2 QX."),
    QT_TRANSLATE_NOOP("core", "The calibration file %1 cannot be loaded: %2"),
    QT_TRANSLATE_NOOP("core", "Backup of the former calibration: %1"),
    QT_TRANSLATE_NOOP("core", "%1 The former calibration is kept in %2; load that file to restore it."),
    QT_TRANSLATE_NOOP("core", "The backup of the KORA-2 QX's calibration could not be kept: %1"),
    QT_TRANSLATE_NOOP("core", "The transfer was stopped during %1."),
    QT_TRANSLATE_NOOP("core", "The connection to the KORA-2 QX was lost during %1: %2"),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX sent more than was asked for during %1."),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX stopped answering during %1 (no ready answer within %2 s)."),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX stopped answering during %1."),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX sent a value outside 0 ... 32767 for %1."),
    QT_TRANSLATE_NOOP("core", "%1 (slot %2, field %3)"),
    QT_TRANSLATE_NOOP("core", "the transfer"),
    QT_TRANSLATE_NOOP("core", "the reading of the calibration"),
    QT_TRANSLATE_NOOP("core", "the writing of the calibration"),
    QT_TRANSLATE_NOOP("core", "the reading back of the calibration"),
    // charts and the report
    QT_TRANSLATE_NOOP("core", " No datas in the memory of the device !"),
    // the report header's labels in the form
    QT_TRANSLATE_NOOP("core", "Customer :"),
    QT_TRANSLATE_NOOP("core", "Titel    :"),
    QT_TRANSLATE_NOOP("core", "Inspector:"),
    QT_TRANSLATE_NOOP("core", "Date     :"),
    QT_TRANSLATE_NOOP("core", "Company  :"),
    QT_TRANSLATE_NOOP("core", "Batch No.:"),
    QT_TRANSLATE_NOOP("core", "Batch No.:%1"),
    QT_TRANSLATE_NOOP("core", "Numbers [ N ]"),
    QT_TRANSLATE_NOOP("core", "Tolerance < :"),
    QT_TRANSLATE_NOOP("core", "Tolerance > :"),
    QT_TRANSLATE_NOOP("core", "Readings"),
    QT_TRANSLATE_NOOP("core", "Coating thickness"),
    QT_TRANSLATE_NOOP("core", "Material thickness"),
    QT_TRANSLATE_NOOP("core", "Field Strength"),
    QT_TRANSLATE_NOOP("core", "Number of readings"),
    QT_TRANSLATE_NOOP("core", "Minimum"),
    QT_TRANSLATE_NOOP("core", "Maximum"),
    QT_TRANSLATE_NOOP("core", "Mean"),
    QT_TRANSLATE_NOOP("core", "Standard deviation"),
    QT_TRANSLATE_NOOP("core", "Lower tolerance"),
    QT_TRANSLATE_NOOP("core", "Upper tolerance"),
    QT_TRANSLATE_NOOP("core", "Customer"),
    QT_TRANSLATE_NOOP("core", "Title"),
    QT_TRANSLATE_NOOP("core", "Batch No."),
    QT_TRANSLATE_NOOP("core", "Inspector"),
    QT_TRANSLATE_NOOP("core", "Date"),
    QT_TRANSLATE_NOOP("core", "Company"),
    // the labels of the statistics text (the window keeps each value's column)
    QT_TRANSLATE_NOOP("core", "No:"),
    QT_TRANSLATE_NOOP("core", "Min:"),
    QT_TRANSLATE_NOOP("core", "Max:"),
    QT_TRANSLATE_NOOP("core", "Mean:"),
    QT_TRANSLATE_NOOP("core", "Std.Dev:"),
    QT_TRANSLATE_NOOP("core", "Tol.<:"),
    QT_TRANSLATE_NOOP("core", "Tol.>:"),
    // the acceptance verdict and its reasons (the longer of two keys that begin alike first)
    QT_TRANSLATE_NOOP("core", "Acceptance: %1"),
    QT_TRANSLATE_NOOP("core", "%1 (%2) \u2014 PASS"),
    QT_TRANSLATE_NOOP("core", "%1 (%2) \u2014 FAIL"),
    QT_TRANSLATE_NOOP("core", "%1 (%2) \u2014 NOT APPLICABLE"),
    QT_TRANSLATE_NOOP("core", "%1 (%2) \u2014 Cp %3, Cpk %4"),
    QT_TRANSLATE_NOOP("core", "Process capability"),
    QT_TRANSLATE_NOOP("core", "lower %1, upper %2"),
    QT_TRANSLATE_NOOP("core", "no lower limit, upper %1"),
    QT_TRANSLATE_NOOP("core", "lower %1, no upper limit"),
    QT_TRANSLATE_NOOP("core", "no lower limit, no upper limit"),
    QT_TRANSLATE_NOOP("core", "mean"),
    QT_TRANSLATE_NOOP("core", "min"),
    QT_TRANSLATE_NOOP("core", "max"),
    QT_TRANSLATE_NOOP("core", "lower"),
    QT_TRANSLATE_NOOP("core", "upper"),
    QT_TRANSLATE_NOOP("core", "spot low"),
    QT_TRANSLATE_NOOP("core", "spot high"),
    QT_TRANSLATE_NOOP("core", "Note: %1"),
    QT_TRANSLATE_NOOP("core", "Warning: %1"),
    QT_TRANSLATE_NOOP("core", "the set holds no readings"),
    QT_TRANSLATE_NOOP("core", "the set holds no complete spot of %1 readings"),
    QT_TRANSLATE_NOOP("core", "the sampling plan asks for at least %1 readings on %2; the set holds %3"),
    QT_TRANSLATE_NOOP("core", "the mean %1 is below the NDFT %2 by %3"),
    QT_TRANSLATE_NOOP("core", "reading %1: %2 (%3 less %4 roughness)"),
    QT_TRANSLATE_NOOP("core", "reading %1: %2"),
    QT_TRANSLATE_NOOP("core", "%1 is below %2 of the NDFT (%3) by %4"),
    QT_TRANSLATE_NOOP("core", "%1 of %2 readings (%3 %)"),
    QT_TRANSLATE_NOOP("core", "%1 lie from %2 of the NDFT up to below it, more than %3: readings %4"),
    QT_TRANSLATE_NOOP("core", "%1 reach the NDFT, fewer than %2; below it: readings %3"),
    QT_TRANSLATE_NOOP("core", "spot %1 (readings %2): mean %3 is below the minimum (%4) by %5"),
    QT_TRANSLATE_NOOP("core", "spot %1 (readings %2): mean %3 is below %4 of the minimum (%5) by %6"),
    QT_TRANSLATE_NOOP("core", "spot %1 (readings %2): mean %3 is above the maximum (%4) by %5"),
    QT_TRANSLATE_NOOP("core", "spot %1 (readings %2): mean %3 is above %4 of the maximum (%5) by %6"),
    QT_TRANSLATE_NOOP("core", "area %1 (spots %2): mean %3 is below the minimum %4 by %5"),
    QT_TRANSLATE_NOOP("core", "area %1 (spots %2): mean %3 is above the maximum %4 by %5"),
    QT_TRANSLATE_NOOP("core", "area %1 holds %2 of %3 spots and is judged over them"),
    // after the spots and areas, whose texts it would match too
    QT_TRANSLATE_NOOP("core", "%1 is above the maximum %2 by %3"),
    QT_TRANSLATE_NOOP("core", "reading %1 does not fill a spot of %2 readings and is left out"),
    QT_TRANSLATE_NOOP("core", "readings %1 do not fill a spot of %2 readings and are left out"),
    QT_TRANSLATE_NOOP("core", "mean %1, standard deviation %2, %3 readings"),
    QT_TRANSLATE_NOOP("core", "Cp and Cpk need a tolerance; the set has none"),
    QT_TRANSLATE_NOOP("core", "Cp and Cpk need at least two readings"),
    QT_TRANSLATE_NOOP("core", "Cp and Cpk need a spread; the standard deviation is 0"),
    QT_TRANSLATE_NOOP("core", "Cp needs both tolerances"),
    QT_TRANSLATE_NOOP("core", "PASS"),
    QT_TRANSLATE_NOOP("core", "FAIL"),
    QT_TRANSLATE_NOOP("core", "NOT APPLICABLE"),
    // a cut-off transfer, kept readings, the journal's lock, a silent display stream
    QT_TRANSLATE_NOOP("core", "The transfer was cancelled: %1 reading was received."),
    QT_TRANSLATE_NOOP("core", "The transfer was cancelled: %1 readings were received."),
    QT_TRANSLATE_NOOP("core", "Readings were kept when the program was ended: %1 (%2 reading). Open them now?"),
    QT_TRANSLATE_NOOP("core", "Readings were kept when the program was ended: %1 (%2 readings). Open them now?"),
    QT_TRANSLATE_NOOP("core", "No free name for the readings in %1."),
    QT_TRANSLATE_NOOP("core", "Another online measurement is running in this program folder (%1): its journal %2 is in use. End that measurement first."),
    QT_TRANSLATE_NOOP("core", "The journal %1 could not be opened: %2"),
    QT_TRANSLATE_NOOP("core", "The journal of the online measurements could not be read whole; it was set aside as %1."),
    QT_TRANSLATE_NOOP("core", "The KORA-2 QX stopped sending display frames. The online measurement has ended."),
    QT_TRANSLATE_NOOP("core", "The calibration has been transferred; values outside the KORA-2 QX's range 0 ... 65535 were clamped to it: %1."),
    // exports
    QT_TRANSLATE_NOOP("core", "Excel Workbooks (*.xlsx)"),
    QT_TRANSLATE_NOOP("core", "This build has no Excel export."),
    QT_TRANSLATE_NOOP("core", "The file %1 is the opened measurement file: the export would replace it. Please choose another name."),
};

// QCoreApplication::translate returns the source text unchanged when it has no translation.
// Callers therefore take "result equals input" to mean "no translation", and with English active
// every text comes back as it is. The key is passed as UTF-8 bytes, the encoding translate expects
// for its source text.
QString Lookup(const QString& text)
{
    const QByteArray key = text.toUtf8();
    return QCoreApplication::translate("core", key.constData());
}

// A key with placeholders, paired with the anchored expression that recognises texts built from
// it.
struct Pattern {
    QString key;
    QRegularExpression match;
};

// The keys with varying parts, each as an expression that takes those parts apart.
const std::vector<Pattern>& Patterns()
{
    // The lambda runs once, on the first call, under C++'s thread-safe static initialisation. The
    // list then lasts for the program's life and keeps the order of kCoreKeys.
    static const std::vector<Pattern> patterns = [] {
        std::vector<Pattern> out;
        // Only a single digit after % counts as a placeholder, so %1 to %9 are recognised.
        static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
        for (const char* k : kCoreKeys) {
            const QString key = QString::fromUtf8(k);
            // Keys without placeholders are skipped here, because Lookup finds them whole.
            if (!key.contains(placeholder)) continue;
            QString expression = QStringLiteral("^");
            qsizetype from = 0;
            for (auto it = placeholder.globalMatch(key); it.hasNext();) {
                const auto m = it.next();
                // The fixed text between placeholders is escaped, so characters such as "(", "*",
                // "." and "?" in keys match literally. "Data Files (*.mes)" is one such key.
                expression += QRegularExpression::escape(key.mid(from, m.capturedStart() - from));
                // Each placeholder becomes a lazy capture, and the ^ and $ anchors still force the
                // whole text to match. For example, "The file %1 could not be saved: %2" becomes
                // ^The file (.+?) could not be saved: (.+?)$. The text "The file a.mes could not
                // be saved: disk full" then gives the parts "a.mes" and "disk full". The lazy
                // capture makes a part end at the first place where the next fixed text fits.
                expression += QStringLiteral("(.+?)");
                from = m.capturedEnd();
            }
            expression += QRegularExpression::escape(key.mid(from)) + QLatin1Char('$');
            // DotMatchesEverythingOption lets a part run across line breaks, such as a reason of
            // several lines.
            out.push_back({key, QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption)});
        }
        return out;
    }();
    return patterns;
}

QString Translate(const QString& text, int depth)
{
    // An empty text comes back at once, without a lookup.
    if (text.isEmpty()) return text;
    const QString whole = Lookup(text);
    // A whole-text translation comes first. It covers every key without placeholders, and texts
    // that equal a key exactly.
    if (whole != text) return whole;
    // depth limits the recursion through parts and lines. Beyond depth 3, only the whole-text
    // lookup above is tried; patterns, indents and line splitting are not.
    if (depth > 3) return text;
    // The patterns are tried in table order, and the first match is used. That is why the table
    // puts the longer of two keys that begin alike first, and the general "%1 is above the maximum
    // %2 by %3" after the spot and area texts that it would also match.
    for (const Pattern& p : Patterns()) {
        const auto m = p.match.match(text);
        if (!m.hasMatch()) continue;
        // A key whose German reads alike still has its parts translated.
        const QString translated = Lookup(p.key);
        // One pass over the placeholders: a part holding "%2" stays as it is.
        QStringList parts;
        // Each captured part is translated one level deeper. In "The transfer was stopped during
        // the transfer.", the key "The transfer was stopped during %1." captures "the transfer",
        // which is a key itself and so is looked up.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) parts << Translate(m.captured(i), depth + 1);
        QString out;
        // The translated key is scanned for %n itself rather than with QString::arg, so a
        // translation may reorder its placeholders. Each %n takes part n, wherever it stands.
        for (qsizetype i = 0; i < translated.size(); ++i) {
            const QChar c = translated.at(i);
            if (c == QLatin1Char('%') && i + 1 < translated.size() && translated.at(i + 1).isDigit()) {
                const int n = translated.at(i + 1).digitValue();
                // A %0, or a number beyond the captured parts, falls through and is copied as it
                // stands.
                if (n >= 1 && n <= parts.size()) {
                    out += parts.at(n - 1);
                    // Skips the digit that has just been replaced.
                    ++i;
                    continue;
                }
            }
            out += c;
        }
        return out;
    }
    // An indented line (the report's reasons) keeps its indent.
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' ')) ++lead;
    // Only the spaces are set aside, and the rest is translated at the same depth; it starts with
    // a non-space, so it cannot come back here. A text made only of spaces fails lead < size and
    // falls through unchanged.
    if (lead > 0 && lead < text.size()) return text.left(lead) + Translate(text.mid(lead), depth);
    // A message of several lines: each line on its own.
    if (text.contains(QLatin1Char('\n'))) {
        // Each line is translated one level deeper, and empty lines come back at once. For
        // example, a message whose second line is "  Note: %1" is handled line by line, with the
        // indent kept.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) line = Translate(line, depth + 1);
        return lines.join(QLatin1Char('\n'));
    }
    // No key, pattern, indent or line break applied, so the text stays untranslated.
    return text;
}

}  // namespace

// The public entry point starts the recursion at depth 0.
QString CoreText(const QString& text) { return Translate(text, 0); }

// The core's Windows-1252 bytes are converted to UTF-8 before the QString is made, because the
// keys and QString::fromStdString both use UTF-8.
QString CoreText1252(const std::string& text) { return CoreText(QString::fromStdString(kalmio::Cp1252ToUtf8(text))); }

QString StatisticsTextShown(const QString& text)
{
    // These must stay the same as the statistics labels in kCoreKeys, or Lookup will not find
    // their translations.
    static const char* const labels[] = {"No:", "Min:", "Max:", "Mean:", "Std.Dev:", "Tol.<:", "Tol.>:"};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        for (const char* label : labels) {
            const QString key = QLatin1String(label);
            // A label counts only at the very start of a line. The first label that matches is
            // handled, and the loop ends with break either way.
            if (!line.startsWith(key)) continue;
            qsizetype column = key.size();
            while (column < line.size() && line.at(column) == QLatin1Char(' ')) ++column;
            const QString shown = Lookup(key);
            // With no translation, for example while English is shown, the line stays exactly as
            // it was.
            if (shown == key) break;
            // The translated label is padded with spaces up to the value's column. With column 8,
            // a 6-character label gets 2 spaces, and the value stays at column 8. leftJustified
            // does not cut a longer label, so a 9-character label moves the value right by one.
            line = shown.leftJustified(column, QLatin1Char(' ')) + line.mid(column);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The keys come in table order, for a check that each one has a translation.
QStringList CoreTextKeys()
{
    QStringList keys;
    for (const char* k : kCoreKeys) keys << QString::fromUtf8(k);
    return keys;
}

}  // namespace kalmio::gui
