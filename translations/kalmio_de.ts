<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AcceptanceWindow</name>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Acceptance</source>
        <translation>Abnahme</translation>
    </message>
    <message>
        <source>Rule:</source>
        <translation>Regel:</translation>
    </message>
    <message>
        <source>Process capability (Cp, Cpk)</source>
        <translation>Prozessfähigkeit (Cp, Cpk)</translation>
    </message>
    <message>
        <source>fine (10 µm)</source>
        <translation>fein (10 µm)</translation>
    </message>
    <message>
        <source>medium (25 µm)</source>
        <translation>mittel (25 µm)</translation>
    </message>
    <message>
        <source>coarse (40 µm)</source>
        <translation>grob (40 µm)</translation>
    </message>
    <message>
        <source>NDFT:</source>
        <translation>NDFT:</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>Roughness:</source>
        <translation>Rauheit:</translation>
    </message>
    <message>
        <source>Area:</source>
        <translation>Fläche:</translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>Restriction level:</source>
        <translation>Einschränkungsstufe:</translation>
    </message>
    <message>
        <source>Readings per spot:</source>
        <translation>Messwerte je Messstelle:</translation>
    </message>
    <message>
        <source>Cp and Cpk over the tolerances of the set (Form input).</source>
        <translation>Cp und Cpk über die Toleranzen der Messreihe (Formulareingabe).</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>n. i. O.</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>The set holds no readings to judge.</source>
        <translation>Die Messreihe enthält keine Messwerte zum Bewerten.</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>i. O.</translation>
    </message>
    <message>
        <source>failing</source>
        <translation>nicht bestanden</translation>
    </message>
    <message>
        <source>passing</source>
        <translation>bestanden</translation>
    </message>
    <message>
        <source>Cp %1   Cpk %2</source>
        <translation>Cp %1   Cpk %2</translation>
    </message>
</context>
<context>
    <name>Archive</name>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Structure</source>
        <translation>Bauteil</translation>
    </message>
    <message>
        <source>Batch</source>
        <translation>Messreihe</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Prüfer</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Search (project, structure, batch, inspector, …)</source>
        <translation>Suchen (Projekt, Bauteil, Messreihe, Prüfer, …)</translation>
    </message>
    <message>
        <source>%1 of %2 batches</source>
        <translation>%1 von %2 Messreihen</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
    <message>
        <source>Remove batch %1 (%2) with its readings from the archive?</source>
        <translation>Messreihe %1 (%2) mit ihren Messwerten aus dem Archiv entfernen?</translation>
    </message>
    <message>
        <source>(all projects)</source>
        <translation>(alle Projekte)</translation>
    </message>
    <message>
        <source>Password for %1:</source>
        <translation>Passwort für %1:</translation>
    </message>
    <message>
        <source>Another command is running; try again when it has ended.</source>
        <translation>Ein anderer Befehl läuft; versuchen Sie es erneut, wenn er beendet ist.</translation>
    </message>
    <message>
        <source>%1 readings received – Store in archive: Ctrl+K</source>
        <translation>%1 Messwerte empfangen – Im Archiv speichern: Strg+K</translation>
    </message>
    <message>
        <source>There are no evaluated readings to store.</source>
        <translation>Es gibt keine ausgewerteten Messwerte zum Speichern.</translation>
    </message>
    <message>
        <source>Store in archive</source>
        <translation>Im Archiv speichern</translation>
    </message>
    <message>
        <source>&amp;Project:</source>
        <translation>&amp;Projekt:</translation>
    </message>
    <message>
        <source>&amp;Structure / area:</source>
        <translation>&amp;Bauteil / Fläche:</translation>
    </message>
    <message>
        <source>&amp;Batch:</source>
        <translation>&amp;Messreihe:</translation>
    </message>
    <message>
        <source>&amp;Gauge serial no.:</source>
        <translation>&amp;Geräte-Seriennr.:</translation>
    </message>
    <message>
        <source>P&amp;robe:</source>
        <translation>&amp;Sonde:</translation>
    </message>
    <message>
        <source>&amp;Certificate date (YYYY-MM-DD):</source>
        <translation>&amp;Zertifikatsdatum (JJJJ-MM-TT):</translation>
    </message>
    <message>
        <source>Foil check &amp;before:</source>
        <translation>Folienprüfung &amp;vorher:</translation>
    </message>
    <message>
        <source>Foil check &amp;after:</source>
        <translation>Folienprüfung &amp;nachher:</translation>
    </message>
    <message>
        <source>&amp;Notes:</source>
        <translation>&amp;Anmerkungen:</translation>
    </message>
    <message>
        <source>The certificate date is written YYYY-MM-DD.</source>
        <translation>Das Zertifikatsdatum wird JJJJ-MM-TT geschrieben.</translation>
    </message>
    <message>
        <source>The certificate date %1 is in the past. Store anyway?</source>
        <translation>Das Zertifikatsdatum %1 liegt in der Vergangenheit. Trotzdem speichern?</translation>
    </message>
    <message>
        <source>Stored in the archive as batch %1.</source>
        <translation>Im Archiv als Messreihe %1 gespeichert.</translation>
    </message>
    <message>
        <source>These readings are in the archive already (batch %1).</source>
        <translation>Diese Messwerte sind bereits im Archiv (Messreihe %1).</translation>
    </message>
    <message>
        <source>The readings were not stored in the archive %1:
%2
They stay in the window.</source>
        <translation>Die Messwerte wurden nicht im Archiv %1 gespeichert:
%2
Sie bleiben im Fenster.</translation>
    </message>
    <message>
        <source>The batch is no longer in the archive.</source>
        <translation>Die Messreihe ist nicht mehr im Archiv.</translation>
    </message>
    <message>
        <source>Import folder into the archive</source>
        <translation>Ordner in das Archiv importieren</translation>
    </message>
    <message>
        <source>Importing %1 files…</source>
        <translation>%1 Dateien werden importiert…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 stored, %2 already in the archive, %3 not stored (faulty or unreadable).</source>
        <translation>%1 gespeichert, %2 bereits im Archiv, %3 nicht gespeichert (fehlerhaft oder nicht lesbar).</translation>
    </message>
    <message>
        <source>The import into %1 stopped: %2
</source>
        <translation>Der Import in %1 wurde abgebrochen: %2
</translation>
    </message>
    <message>
        <source>Import cancelled after %1 of %2 files. </source>
        <translation>Import nach %1 von %2 Dateien abgebrochen. </translation>
    </message>
    <message>
        <source>The archive holds no project yet.</source>
        <translation>Das Archiv enthält noch kein Projekt.</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Project report</source>
        <translation>Projektbericht</translation>
    </message>
    <message>
        <source>Project report (PDF)</source>
        <translation>Projektbericht (PDF)</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>(all)</source>
        <translation>(alle)</translation>
    </message>
    <message>
        <source>Structure / area:</source>
        <translation>Bauteil / Fläche:</translation>
    </message>
    <message>
        <source>Batch means – %1%2</source>
        <translation>Mittelwerte der Messreihen – %1%2</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Archive settings</source>
        <translation>Archiveinstellungen</translation>
    </message>
    <message>
        <source>&amp;Database:</source>
        <translation>&amp;Datenbank:</translation>
    </message>
    <message>
        <source>An SQLite file, or postgresql://user@host:port/db.
The password is never stored here: ~/.pgpass, PGPASSWORD or a prompt gives it.</source>
        <translation>Eine SQLite-Datei oder postgresql://benutzer@host:port/db.
Das Passwort wird hier nie gespeichert: es kommt aus ~/.pgpass, PGPASSWORD oder einer Abfrage.</translation>
    </message>
    <message>
        <source>&amp;Test connection</source>
        <translation>Verbindung &amp;testen</translation>
    </message>
    <message>
        <source>The archive %1 can be used (version %2).</source>
        <translation>Das Archiv %1 kann verwendet werden (Version %2).</translation>
    </message>
    <message>
        <source>
The readings stay in the window.</source>
        <translation>
Die Messwerte bleiben im Fenster.</translation>
    </message>
    <message>
        <source>
What was stored stays; import the folder again to store the rest.</source>
        <translation>
Was gespeichert wurde, bleibt; importieren Sie den Ordner erneut, um den Rest zu speichern.</translation>
    </message>
</context>
<context>
    <name>ChartCommands</name>
    <message>
        <source>Save Picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>%1
The folder does not exist.
Check the path and try again.</source>
        <translation>%1
Der Ordner existiert nicht.
Prüfen Sie den Pfad und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation>Der Dateiname ist zu lang.</translation>
    </message>
    <message>
        <source>Error! - KALMIO</source>
        <translation>Fehler! - KALMIO</translation>
    </message>
    <message>
        <source>Error: %1
%2
ProcName: %3</source>
        <translation>Fehler: %1
%2
Prozedur: %3</translation>
    </message>
    <message>
        <source>The chart window is not loaded.</source>
        <translation>Das Diagrammfenster ist nicht geladen.</translation>
    </message>
</context>
<context>
    <name>ChartWidgets</name>
    <message>
        <source>Invalid picture (%1)</source>
        <translation>Ungültiges Bild (%1)</translation>
    </message>
    <message>
        <source>Path not found: %1</source>
        <translation>Pfad nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Path/File access error: %1 (%2)</source>
        <translation>Pfad-/Dateizugriffsfehler: %1 (%2)</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Device I/O error: %1 (%2)</source>
        <translation>Ein-/Ausgabefehler des Geräts: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ChartWindow</name>
    <message>
        <source>Bar Chart</source>
        <translation>Balkendiagramm</translation>
    </message>
    <message>
        <source>Line Chart</source>
        <translation>Liniendiagramm</translation>
    </message>
</context>
<context>
    <name>ComboPort1</name>
    <message>
        <source>USB+Serial Port Connection</source>
        <translation>USB- und serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Com Port:</source>
        <translation>COM-Port:</translation>
    </message>
    <message>
        <source>Instrument connected to:</source>
        <translation>Messgerät angeschlossen an:</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>KALMIO Help</source>
        <translation>KALMIO-Hilfe</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>&amp;Language</source>
        <translation>S&amp;prache</translation>
    </message>
    <message>
        <source>Takes effect at the next start</source>
        <translation>Gilt ab dem nächsten Start</translation>
    </message>
    <message>
        <source>&amp;Automatic (as the desktop)</source>
        <translation>&amp;Automatisch (wie der Desktop)</translation>
    </message>
</context>
<context>
    <name>MDIMain</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>&amp;Save as...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>Save &amp;Line Chart as BMP file</source>
        <translation>&amp;Liniendiagramm als BMP-Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;Bar Chart as BMP file</source>
        <translation>&amp;Balkendiagramm als BMP-Datei speichern</translation>
    </message>
    <message>
        <source>&amp;Form input</source>
        <translation>&amp;Formulareingabe</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Print &amp;all  </source>
        <translation>&amp;Alles drucken  </translation>
    </message>
    <message>
        <source>Print &amp;datas + statistics</source>
        <translation>&amp;Daten + Statistik drucken</translation>
    </message>
    <message>
        <source>Print &amp;Line Chart</source>
        <translation>&amp;Liniendiagramm drucken</translation>
    </message>
    <message>
        <source>Print &amp;Bar Chart</source>
        <translation>&amp;Balkendiagramm drucken</translation>
    </message>
    <message>
        <source>Export report (PDF)...</source>
        <translation>Prüfbericht exportieren (PDF)...</translation>
    </message>
    <message>
        <source>Export readings (CSV)...</source>
        <translation>Messwerte exportieren (CSV)...</translation>
    </message>
    <message>
        <source>&amp;Insert datas + statisitics into WORD</source>
        <translation>Daten + Statistik in &amp;WORD einfügen</translation>
    </message>
    <message>
        <source>&amp;End</source>
        <translation>Bee&amp;nden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Line Chart</source>
        <translation>&amp;Liniendiagramm</translation>
    </message>
    <message>
        <source>&amp;Bar Chart</source>
        <translation>&amp;Balkendiagramm</translation>
    </message>
    <message>
        <source>&amp;Datas</source>
        <translation>&amp;Messwerte</translation>
    </message>
    <message>
        <source>&amp;Statistics</source>
        <translation>&amp;Statistik</translation>
    </message>
    <message>
        <source>&amp;Acceptance</source>
        <translation>&amp;Abnahme</translation>
    </message>
    <message>
        <source>&amp;Color</source>
        <translation>&amp;Farbe</translation>
    </message>
    <message>
        <source>Background color for  Line Chart</source>
        <translation>Hintergrundfarbe für Liniendiagramm</translation>
    </message>
    <message>
        <source>Text color for                  Line Chart</source>
        <translation>Textfarbe für Liniendiagramm</translation>
    </message>
    <message>
        <source>Axis color for                  Line Chart</source>
        <translation>Achsenfarbe für Liniendiagramm</translation>
    </message>
    <message>
        <source>Background color for  Bar Chart</source>
        <translation>Hintergrundfarbe für Balkendiagramm</translation>
    </message>
    <message>
        <source>Text color for                  Bar Chart</source>
        <translation>Textfarbe für Balkendiagramm</translation>
    </message>
    <message>
        <source>Axis color for                  Bar Chart</source>
        <translation>Achsenfarbe für Balkendiagramm</translation>
    </message>
    <message>
        <source>&amp;Interface</source>
        <translation>&amp;Schnittstelle</translation>
    </message>
    <message>
        <source>Select interface</source>
        <translation>Schnittstelle wählen</translation>
    </message>
    <message>
        <source>Data-&amp;Transfer from..</source>
        <translation>Daten&amp;übertragung von..</translation>
    </message>
    <message>
        <source>&amp;Coating Thickness Meters</source>
        <translation>&amp;Schichtdickenmessgeräte</translation>
    </message>
    <message>
        <source>&amp;1 KORA-1 FE-B / FN-B</source>
        <translation>&amp;1 KORA-1 FE-B / FN-B</translation>
    </message>
    <message>
        <source>&amp;2 KORA-2 Vantage</source>
        <translation>&amp;2 KORA-2 Vantage</translation>
    </message>
    <message>
        <source>&amp;3 KORA-3 FE-S / FN with cable connection</source>
        <translation>&amp;3 KORA-3 FE-S / FN mit Kabelverbindung</translation>
    </message>
    <message>
        <source>&amp;4 KORA-3 FE-S / FN with Radio Control</source>
        <translation>&amp;4 KORA-3 FE-S / FN mit Funkverbindung</translation>
    </message>
    <message>
        <source>&amp;5 KORA-2 FE-S / FN</source>
        <translation>&amp;5 KORA-2 FE-S / FN</translation>
    </message>
    <message>
        <source>&amp;6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX </source>
        <translation>&amp;6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX </translation>
    </message>
    <message>
        <source>&amp;7 KORA-4 QX II </source>
        <translation>&amp;7 KORA-4 QX II </translation>
    </message>
    <message>
        <source>&amp;Field Strength Meters</source>
        <translation>&amp;Feldstärkemessgeräte</translation>
    </message>
    <message>
        <source>&amp;1 FLUXIO-1</source>
        <translation>&amp;1 FLUXIO-1</translation>
    </message>
    <message>
        <source>&amp;2 FLUXIO-2</source>
        <translation>&amp;2 FLUXIO-2</translation>
    </message>
    <message>
        <source>&amp;3 FLUXIO-3</source>
        <translation>&amp;3 FLUXIO-3</translation>
    </message>
    <message>
        <source>&amp;Online Measurement with</source>
        <translation>&amp;Online-Messung mit</translation>
    </message>
    <message>
        <source>KORA-1 FE-B / FN-B</source>
        <translation>KORA-1 FE-B / FN-B</translation>
    </message>
    <message>
        <source>KORA-2 -Vantage-</source>
        <translation>KORA-2 -Vantage-</translation>
    </message>
    <message>
        <source>KORA-3 FE / FE-S / FN</source>
        <translation>KORA-3 FE / FE-S / FN</translation>
    </message>
    <message>
        <source>KORA-2 FE / FE-S / FN</source>
        <translation>KORA-2 FE / FE-S / FN</translation>
    </message>
    <message>
        <source>KORA-2 QX</source>
        <translation>KORA-2 QX</translation>
    </message>
    <message>
        <source>FIELDMETER FLUXIO-3</source>
        <translation>FELDMESSGERÄT FLUXIO-3</translation>
    </message>
    <message>
        <source>&amp;Calibration Data-Transfer</source>
        <translation>&amp;Kalibrierdaten-Übertragung</translation>
    </message>
    <message>
        <source>&amp;1 Save calibration data from KORA-2 QX</source>
        <translation>&amp;1 Kalibrierdaten aus KORA-2 QX sichern</translation>
    </message>
    <message>
        <source>&amp;2 Load calibration data into KORA-2 QX</source>
        <translation>&amp;2 Kalibrierdaten in KORA-2 QX laden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Instructions</source>
        <translation>&amp;Anleitung</translation>
    </message>
    <message>
        <source>I&amp;nfo</source>
        <translation>I&amp;nfo</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Save file as</source>
        <translation>Datei speichern unter</translation>
    </message>
    <message>
        <source>Form + Tolerance Input</source>
        <translation>Formular + Toleranzeingabe</translation>
    </message>
    <message>
        <source>Print all</source>
        <translation>Alles drucken</translation>
    </message>
    <message>
        <source>Copy datas + statistics into Word</source>
        <translation>Daten + Statistik in Word kopieren</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Acceptance</source>
        <translation>Abnahme</translation>
    </message>
    <message>
        <source>KORA-1 Online</source>
        <translation>KORA-1 Online</translation>
    </message>
    <message>
        <source>KORA-1 FE-B / FN-B Online Measurement</source>
        <translation>KORA-1 FE-B / FN-B Online-Messung</translation>
    </message>
    <message>
        <source>KORA-3 Online</source>
        <translation>KORA-3 Online</translation>
    </message>
    <message>
        <source>Kora-3 FE/FE-S/FN Online Measurement</source>
        <translation>KORA-3 FE/FE-S/FN Online-Messung</translation>
    </message>
    <message>
        <source>KORA-2 Vantage Online</source>
        <translation>KORA-2 Vantage Online</translation>
    </message>
    <message>
        <source>KORA-2 -Vantage- Online Measurement</source>
        <translation>KORA-2 -Vantage- Online-Messung</translation>
    </message>
    <message>
        <source>FLUXIO-3 Online</source>
        <translation>FLUXIO-3 Online</translation>
    </message>
    <message>
        <source>FLUXIO-3 Online Measurement</source>
        <translation>FLUXIO-3 Online-Messung</translation>
    </message>
    <message>
        <source>Statistic program KALMIO</source>
        <translation>Statistikprogramm KALMIO</translation>
    </message>
    <message>
        <source>Error: %1
%2
ProcName: %3</source>
        <translation>Fehler: %1
%2
Prozedur: %3</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler!</translation>
    </message>
    <message>
        <source>Export readings (Excel)...</source>
        <translation>Messwerte exportieren (Excel)...</translation>
    </message>
    <message>
        <source>&amp;Archive</source>
        <translation>A&amp;rchiv</translation>
    </message>
    <message>
        <source>&amp;Store in archive...</source>
        <translation>Im Archiv &amp;speichern...</translation>
    </message>
    <message>
        <source>&amp;Browse archive...</source>
        <translation>Archiv &amp;durchsuchen...</translation>
    </message>
    <message>
        <source>&amp;Import folder...</source>
        <translation>Ordner &amp;importieren...</translation>
    </message>
    <message>
        <source>Project &amp;report (PDF)...</source>
        <translation>Projekt&amp;bericht (PDF)...</translation>
    </message>
    <message>
        <source>&amp;Trend...</source>
        <translation>&amp;Trend...</translation>
    </message>
    <message>
        <source>Archive s&amp;ettings...</source>
        <translation>Archiv&amp;einstellungen...</translation>
    </message>
</context>
<context>
    <name>Online1</name>
    <message>
        <source>Instrument Value</source>
        <translation>Messwert des Geräts</translation>
    </message>
    <message>
        <source>ONLINE - MEASUREMENT</source>
        <translation>ONLINE - MESSUNG</translation>
    </message>
    <message>
        <source>Instrument value</source>
        <translation>Messwert des Geräts</translation>
    </message>
    <message>
        <source>Instrument unit</source>
        <translation>Einheit des Geräts</translation>
    </message>
    <message>
        <source>END </source>
        <translation>ENDE </translation>
    </message>
    <message>
        <source>Stop Online Measurement</source>
        <translation>Online-Messung beenden</translation>
    </message>
</context>
<context>
    <name>PrintCommands</name>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
</context>
<context>
    <name>ProgramSetup</name>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot use the program folder</source>
        <translation>Der Programmordner ist nicht benutzbar:</translation>
    </message>
    <message>
        <source>Cannot create the program folder</source>
        <translation>Der Programmordner kann nicht angelegt werden:</translation>
    </message>
    <message>
        <source>Cannot create the folder</source>
        <translation>Der Ordner kann nicht angelegt werden:</translation>
    </message>
</context>
<context>
    <name>QtHost</name>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>ReportCommands</name>
    <message>
        <source>Decimal point: 100.4 with the fields separated by commas, for spreadsheets set to English and similar languages.
Decimal comma: 100,4 with the fields separated by semicolons, for spreadsheets set to German, French and similar languages.</source>
        <translation>Dezimalpunkt: 100.4, die Felder durch Kommas getrennt, für Tabellenkalkulationen in Englisch und ähnlichen Sprachen.
Dezimalkomma: 100,4, die Felder durch Semikolons getrennt, für Tabellenkalkulationen in Deutsch, Französisch und ähnlichen Sprachen.</translation>
    </message>
    <message>
        <source>Which form shall the CSV file have?</source>
        <translation>Welche Form soll die CSV-Datei haben?</translation>
    </message>
    <message>
        <source>Decimal point ( , between fields)</source>
        <translation>Dezimalpunkt ( , zwischen Feldern)</translation>
    </message>
    <message>
        <source>Decimal comma ( ; between fields)</source>
        <translation>Dezimalkomma ( ; zwischen Feldern)</translation>
    </message>
</context>
<context>
    <name>ReportPdf</name>
    <message>
        <source>%1  ·  made %2</source>
        <translation>%1  ·  erstellt %2</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>Measurement Report</source>
        <translation>Prüfbericht</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Evaluated file</source>
        <translation>Ausgewertete Datei</translation>
    </message>
    <message>
        <source>Below lower tolerance</source>
        <translation>Unter unterer Toleranz</translation>
    </message>
    <message>
        <source>Above upper tolerance</source>
        <translation>Über oberer Toleranz</translation>
    </message>
    <message>
        <source>Number of readings</source>
        <translation>Anzahl Messwerte</translation>
    </message>
    <message>
        <source>Report made</source>
        <translation>Bericht erstellt</translation>
    </message>
    <message>
        <source>Inspection</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>  … and %1 more; the whole list is on page%2 %3</source>
        <translation>  … und %1 weitere; die ganze Liste steht auf Seite%2 %3</translation>
    </message>
    <message>
        <source>Acceptance</source>
        <translation>Abnahme</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>Substrate</source>
        <translation>Grundwerkstoff</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>Toleranz</translation>
    </message>
    <message>
        <source>Bar chart – </source>
        <translation>Balkendiagramm – </translation>
    </message>
    <message>
        <source>Line chart – </source>
        <translation>Liniendiagramm – </translation>
    </message>
    <message>
        <source>No chart: fewer than two readings.</source>
        <translation>Kein Diagramm: weniger als zwei Messwerte.</translation>
    </message>
    <message>
        <source>Measurement report – %1</source>
        <translation>Prüfbericht – %1</translation>
    </message>
</context>
<context>
    <name>SavedNotice</name>
    <message>
        <source>Saved %1</source>
        <translation>Gespeichert: %1</translation>
    </message>
</context>
<context>
    <name>Start1</name>
    <message>
        <source>Statistics for coating thickness and field strength gauges</source>
        <translation>Statistik für Schichtdicken- und Feldstärkemessgeräte</translation>
    </message>
    <message>
        <source>K A L M I O Data-Transfer</source>
        <translation>K A L M I O Datenübertragung</translation>
    </message>
    <message>
        <source>Esc cancels the transfer</source>
        <translation>Esc bricht die Übertragung ab</translation>
    </message>
    <message>
        <source>Received: %1 reading   Time: %2:%3</source>
        <translation>Empfangen: %1 Messwert   Zeit: %2:%3</translation>
    </message>
    <message>
        <source>Received: %1 readings   Time: %2:%3</source>
        <translation>Empfangen: %1 Messwerte   Zeit: %2:%3</translation>
    </message>
</context>
<context>
    <name>WordForm1</name>
    <message>
        <source>No data file opened !</source>
        <translation>Keine Datendatei geöffnet !</translation>
    </message>
    <message>
        <source>Python 3 could not be started (%1).</source>
        <translation>Python 3 konnte nicht gestartet werden (%1).</translation>
    </message>
    <message>
        <source>LibreOffice&apos;s Python bridge (UNO) is not installed.</source>
        <translation>Die Python-Brücke von LibreOffice (UNO) ist nicht installiert.</translation>
    </message>
    <message>
        <source>LibreOffice is not installed or cannot be run (%1).</source>
        <translation>LibreOffice ist nicht installiert oder kann nicht gestartet werden (%1).</translation>
    </message>
    <message>
        <source>LibreOffice could not be started.</source>
        <translation>LibreOffice konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>LibreOffice Writer is not installed.</source>
        <translation>LibreOffice Writer ist nicht installiert.</translation>
    </message>
    <message>
        <source>Open WORD + insert datas/statistics</source>
        <translation>WORD öffnen + Daten/Statistik einfügen</translation>
    </message>
    <message>
        <source>Insert datas+statistics into WORD</source>
        <translation>Daten + Statistik in WORD einfügen</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Do you wish to save the text as an OpenDocument file instead ?</source>
        <translation>Möchten Sie den Text stattdessen als OpenDocument-Datei speichern ?</translation>
    </message>
    <message>
        <source>

Details: </source>
        <translation>

Einzelheiten: </translation>
    </message>
    <message>
        <source>LibreOffice Writer did not answer in time (%1).

</source>
        <translation>LibreOffice Writer hat nicht rechtzeitig geantwortet (%1).

</translation>
    </message>
    <message>
        <source>The text could not be inserted into LibreOffice Writer.</source>
        <translation>Der Text konnte nicht in LibreOffice Writer eingefügt werden.</translation>
    </message>
    <message>
        <source>
Details: </source>
        <translation>
Einzelheiten: </translation>
    </message>
    <message>
        <source>The OpenDocument file could not be made.</source>
        <translation>Die OpenDocument-Datei konnte nicht erstellt werden.</translation>
    </message>
</context>
<context>
    <name>WriterLink</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1
%2 of at most %3 seconds</source>
        <translation>%1
%2 von höchstens %3 Sekunden</translation>
    </message>
    <message>
        <source>Starting LibreOffice Writer ...</source>
        <translation>LibreOffice Writer wird gestartet ...</translation>
    </message>
    <message>
        <source>Opening a new Writer document ...</source>
        <translation>Ein neues Writer-Dokument wird geöffnet ...</translation>
    </message>
    <message>
        <source>Inserting the text into Writer ...</source>
        <translation>Der Text wird in Writer eingefügt ...</translation>
    </message>
    <message>
        <source>Reading the Writer document ...</source>
        <translation>Das Writer-Dokument wird gelesen ...</translation>
    </message>
    <message>
        <source>Closing the Writer document ...</source>
        <translation>Das Writer-Dokument wird geschlossen ...</translation>
    </message>
    <message>
        <source>Ending LibreOffice ...</source>
        <translation>LibreOffice wird beendet ...</translation>
    </message>
</context>
<context>
    <name>core</name>
    <message>
        <source>The read-in data is faulty !</source>
        <translation>Die eingelesenen Daten sind fehlerhaft !</translation>
    </message>
    <message>
        <source>Data conversion error !</source>
        <translation>Fehler bei der Datenumwandlung !</translation>
    </message>
    <message>
        <source>Measurment copied !</source>
        <translation>Messwert kopiert !</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>KOPIEREN</translation>
    </message>
    <message>
        <source>Do you really wish to delete this measurement ?</source>
        <translation>Möchten Sie diesen Messwert wirklich löschen ?</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>LÖSCHEN</translation>
    </message>
    <message>
        <source>DELETE !</source>
        <translation>GELÖSCHT !</translation>
    </message>
    <message>
        <source>Do you wish to save your measurements ?</source>
        <translation>Möchten Sie Ihre Messwerte speichern ?</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
    <message>
        <source>The file %1 was not replaced: the measurements hold fewer than two readings.</source>
        <translation>Die Datei %1 wurde nicht ersetzt: die Messreihe enthält weniger als zwei Messwerte.</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation>Die Datei %1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The file %1 could not be opened: it is not a regular file.</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden: sie ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The file %1 could not be opened: %2</source>
        <translation>Die Datei %1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The file %1 could not be read: %2</source>
        <translation>Die Datei %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: it is not a regular file.</source>
        <translation>Die Datei %1 konnte nicht gespeichert werden: sie ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The journal %1 could not be written: %2</source>
        <translation>Das Protokoll %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 The readings are not kept should the program end unexpectedly.</source>
        <translation>%1 Die Messwerte bleiben nicht erhalten, falls das Programm unerwartet endet.</translation>
    </message>
    <message>
        <source>INTERFACE ERROR</source>
        <translation>SCHNITTSTELLENFEHLER</translation>
    </message>
    <message>
        <source>INSTRUMENT ERROR</source>
        <translation>GERÄTEFEHLER</translation>
    </message>
    <message>
        <source>The interface could not be opened.</source>
        <translation>Die Schnittstelle konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The interface COM%1 could not be opened.</source>
        <translation>Die Schnittstelle COM%1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The interface COM%1 is not open.</source>
        <translation>Die Schnittstelle COM%1 ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The interface COM%1 could not send.</source>
        <translation>Die Schnittstelle COM%1 konnte nicht senden.</translation>
    </message>
    <message>
        <source>The connection was lost.</source>
        <translation>Die Verbindung ist abgebrochen.</translation>
    </message>
    <message>
        <source>%1 The transfer goes on with what arrived up to then.</source>
        <translation>%1 Die Übertragung geht mit den bis dahin empfangenen Daten weiter.</translation>
    </message>
    <message>
        <source>No data arrived from the instrument for %1. The transfer has been ended.</source>
        <translation>Vom Messgerät kamen %1 lang keine Daten. Die Übertragung wurde beendet.</translation>
    </message>
    <message>
        <source>At the device press key MENU - Print+PC - Transfer to PC!</source>
        <translation>Am Gerät Taste MENU - Print+PC - Transfer to PC drücken!</translation>
    </message>
    <message>
        <source>At the device press key MENU - TRANSFER - Transfer FE/NFE memory !</source>
        <translation>Am Gerät Taste MENU - TRANSFER - Transfer FE/NFE memory drücken !</translation>
    </message>
    <message>
        <source>PLEASE WAIT ! - Data-Transfer is running!</source>
        <translation>BITTE WARTEN ! - Datenübertragung läuft!</translation>
    </message>
    <message>
        <source>Switch on instrument - Press MENU key until PRN displays, then press key again to       confirm !</source>
        <translation>Gerät einschalten - Taste MENU drücken, bis PRN erscheint, dann zum Bestätigen erneut drücken !</translation>
    </message>
    <message>
        <source>Switch on instrument - Data transfer starts automatically !</source>
        <translation>Gerät einschalten - die Datenübertragung beginnt von selbst !</translation>
    </message>
    <message>
        <source>Switch on instrument - Press PRINT key once to switch on, then press again ! Set interface parameters: b:12/d:81/c:00/L:00/c.LF/.Pc  !</source>
        <translation>Gerät einschalten - Taste PRINT einmal zum Einschalten drücken, dann erneut drücken ! Schnittstellenparameter einstellen: b:12/d:81/c:00/L:00/c.LF/.Pc  !</translation>
    </message>
    <message>
        <source>No KORA-2 QX connected or instrument not switched on !</source>
        <translation>Kein KORA-2 QX angeschlossen oder Gerät nicht eingeschaltet !</translation>
    </message>
    <message>
        <source>Is the probe P-70 connected to the KORA-2 instrument ?</source>
        <translation>Ist die Sonde P-70 am KORA-2 angeschlossen ?</translation>
    </message>
    <message>
        <source>PROBE</source>
        <translation>SONDE</translation>
    </message>
    <message>
        <source>The KORA-2 QX stopped sending in the middle of a display frame. The online measurement has ended.</source>
        <translation>Das KORA-2 QX hat mitten in einem Anzeigerahmen aufgehört zu senden. Die Online-Messung wurde beendet.</translation>
    </message>
    <message>
        <source>Please enter calibration data. Then click OK !</source>
        <translation>Bitte Kalibrierdaten eingeben. Dann auf OK klicken !</translation>
    </message>
    <message>
        <source>Transfer is running! - Please wait</source>
        <translation>Übertragung läuft! - Bitte warten</translation>
    </message>
    <message>
        <source>Please wait, then select probe file to be transferred !</source>
        <translation>Bitte warten, dann die zu übertragende Sondendatei wählen !</translation>
    </message>
    <message>
        <source>Data has been successfully transferred !</source>
        <translation>Die Daten wurden erfolgreich übertragen !</translation>
    </message>
    <message>
        <source>%1 No file has been written.</source>
        <translation>%1 Es wurde keine Datei geschrieben.</translation>
    </message>
    <message>
        <source>%1 Nothing has been written into the KORA-2 QX.</source>
        <translation>%1 In das KORA-2 QX wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The calibration file %1 cannot be loaded: %2</source>
        <translation>Die Kalibrierdatei %1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Backup of the former calibration: %1</source>
        <translation>Sicherung der bisherigen Kalibrierung: %1</translation>
    </message>
    <message>
        <source> No datas in the memory of the device !</source>
        <translation> Keine Messwerte im Speicher des Geräts !</translation>
    </message>
    <message>
        <source>Coating thickness</source>
        <translation>Schichtdicke</translation>
    </message>
    <message>
        <source>Material thickness</source>
        <translation>Materialdicke</translation>
    </message>
    <message>
        <source>Field Strength</source>
        <translation>Feldstärke</translation>
    </message>
    <message>
        <source>Number of readings</source>
        <translation>Anzahl Messwerte</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Standardabweichung</translation>
    </message>
    <message>
        <source>Lower tolerance</source>
        <translation>Untere Toleranz</translation>
    </message>
    <message>
        <source>Upper tolerance</source>
        <translation>Obere Toleranz</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Batch No.</source>
        <translation>Chargen-Nr.</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Prüfer</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>i. O.</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>n. i. O.</translation>
    </message>
    <message>
        <source>NOT APPLICABLE</source>
        <translation>NICHT ANWENDBAR</translation>
    </message>
    <message>
        <source>Printout finished !</source>
        <translation>Ausdruck beendet !</translation>
    </message>
    <message>
        <source>Printout canceled !</source>
        <translation>Ausdruck abgebrochen !</translation>
    </message>
    <message>
        <source>No data file opened !</source>
        <translation>Keine Datendatei geöffnet !</translation>
    </message>
    <message>
        <source>There are no evaluated readings to export.</source>
        <translation>Es gibt keine ausgewerteten Messwerte zum Exportieren.</translation>
    </message>
    <message>
        <source> KALMIO version V%1 / Instrument connected to COM%2</source>
        <translation> KALMIO Version V%1 / Messgerät an COM%2</translation>
    </message>
    <message>
        <source>RESTORE</source>
        <translation>WIEDERHERSTELLEN</translation>
    </message>
    <message>
        <source>An online measurement did not end: %1 reading was kept. Do you wish to restore them into the data window ?</source>
        <translation>Eine Online-Messung wurde nicht beendet: %1 Messwert blieb erhalten. Möchten Sie ihn in das Messwertfenster zurückholen ?</translation>
    </message>
    <message>
        <source>An online measurement did not end: %1 readings were kept. Do you wish to restore them into the data window ?</source>
        <translation>Eine Online-Messung wurde nicht beendet: %1 Messwerte blieben erhalten. Möchten Sie sie in das Messwertfenster zurückholen ?</translation>
    </message>
    <message>
        <source>No:</source>
        <translation>Anz.:</translation>
    </message>
    <message>
        <source>Min:</source>
        <translation>Min:</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Max:</translation>
    </message>
    <message>
        <source>Mean:</source>
        <translation>Mittel:</translation>
    </message>
    <message>
        <source>Std.Dev:</source>
        <translation>Std.Abw:</translation>
    </message>
    <message>
        <source>Tol.&lt;:</source>
        <translation>Tol.&lt;:</translation>
    </message>
    <message>
        <source>Tol.&gt;:</source>
        <translation>Tol.&gt;:</translation>
    </message>
    <message>
        <source>EXPORT</source>
        <translation>EXPORT</translation>
    </message>
    <message>
        <source>Data Files (*.mes)</source>
        <translation>Messdateien (*.mes)</translation>
    </message>
    <message>
        <source>Calibration Files (*.cal)</source>
        <translation>Kalibrierdateien (*.cal)</translation>
    </message>
    <message>
        <source>Port File (*.txt)</source>
        <translation>Schnittstellendatei (*.txt)</translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>OpenDocument Text (*.odt)</source>
        <translation>OpenDocument-Text (*.odt)</translation>
    </message>
    <message>
        <source>%1 (%2) — PASS</source>
        <translation>%1 (%2) — i. O.</translation>
    </message>
    <message>
        <source>%1 (%2) — FAIL</source>
        <translation>%1 (%2) — n. i. O.</translation>
    </message>
    <message>
        <source>%1 (%2) — NOT APPLICABLE</source>
        <translation>%1 (%2) — NICHT ANWENDBAR</translation>
    </message>
    <message>
        <source>%1 (%2) — Cp %3, Cpk %4</source>
        <translation>%1 (%2) — Cp %3, Cpk %4</translation>
    </message>
    <message>
        <source>Process capability</source>
        <translation>Prozessfähigkeit</translation>
    </message>
    <message>
        <source>lower %1, upper %2</source>
        <translation>untere %1, obere %2</translation>
    </message>
    <message>
        <source>no lower limit, upper %1</source>
        <translation>keine untere Grenze, obere %1</translation>
    </message>
    <message>
        <source>lower %1, no upper limit</source>
        <translation>untere %1, keine obere Grenze</translation>
    </message>
    <message>
        <source>no lower limit, no upper limit</source>
        <translation>keine untere Grenze, keine obere Grenze</translation>
    </message>
    <message>
        <source>Note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>the set holds no readings</source>
        <translation>die Messreihe enthält keine Messwerte</translation>
    </message>
    <message>
        <source>the set holds no complete spot of %1 readings</source>
        <translation>die Messreihe enthält keine vollständige Messstelle aus %1 Messwerten</translation>
    </message>
    <message>
        <source>the sampling plan asks for at least %1 readings on %2; the set holds %3</source>
        <translation>der Stichprobenplan verlangt mindestens %1 Messwerte auf %2; die Messreihe enthält %3</translation>
    </message>
    <message>
        <source>the mean %1 is below the NDFT %2 by %3</source>
        <translation>der Mittelwert %1 liegt um %3 unter der NDFT %2</translation>
    </message>
    <message>
        <source>reading %1: %2 (%3 less %4 roughness)</source>
        <translation>Messwert %1: %2 (%3 abzüglich %4 Rauheit)</translation>
    </message>
    <message>
        <source>reading %1: %2</source>
        <translation>Messwert %1: %2</translation>
    </message>
    <message>
        <source>%1 is below %2 of the NDFT (%3) by %4</source>
        <translation>%1 liegt um %4 unter %2 der NDFT (%3)</translation>
    </message>
    <message>
        <source>%1 of %2 readings (%3 %)</source>
        <translation>%1 von %2 Messwerten (%3 %)</translation>
    </message>
    <message>
        <source>%1 lie from %2 of the NDFT up to below it, more than %3: readings %4</source>
        <translation>%1 liegen zwischen %2 der NDFT und knapp darunter, mehr als %3: Messwerte %4</translation>
    </message>
    <message>
        <source>%1 reach the NDFT, fewer than %2; below it: readings %3</source>
        <translation>%1 erreichen die NDFT, weniger als %2; darunter: Messwerte %3</translation>
    </message>
    <message>
        <source>spot %1 (readings %2): mean %3 is below the minimum (%4) by %5</source>
        <translation>Messstelle %1 (Messwerte %2): Mittelwert %3 liegt um %5 unter dem Minimum (%4)</translation>
    </message>
    <message>
        <source>spot %1 (readings %2): mean %3 is below %4 of the minimum (%5) by %6</source>
        <translation>Messstelle %1 (Messwerte %2): Mittelwert %3 liegt um %6 unter %4 des Minimums (%5)</translation>
    </message>
    <message>
        <source>spot %1 (readings %2): mean %3 is above the maximum (%4) by %5</source>
        <translation>Messstelle %1 (Messwerte %2): Mittelwert %3 liegt um %5 über dem Maximum (%4)</translation>
    </message>
    <message>
        <source>spot %1 (readings %2): mean %3 is above %4 of the maximum (%5) by %6</source>
        <translation>Messstelle %1 (Messwerte %2): Mittelwert %3 liegt um %6 über %4 des Maximums (%5)</translation>
    </message>
    <message>
        <source>area %1 (spots %2): mean %3 is below the minimum %4 by %5</source>
        <translation>Fläche %1 (Messstellen %2): Mittelwert %3 liegt um %5 unter dem Minimum %4</translation>
    </message>
    <message>
        <source>area %1 (spots %2): mean %3 is above the maximum %4 by %5</source>
        <translation>Fläche %1 (Messstellen %2): Mittelwert %3 liegt um %5 über dem Maximum %4</translation>
    </message>
    <message>
        <source>area %1 holds %2 of %3 spots and is judged over them</source>
        <translation>Fläche %1 enthält %2 von %3 Messstellen und wird über diese beurteilt</translation>
    </message>
    <message>
        <source>%1 is above the maximum %2 by %3</source>
        <translation>%1 liegt um %3 über dem Maximum %2</translation>
    </message>
    <message>
        <source>reading %1 does not fill a spot of %2 readings and is left out</source>
        <translation>Messwert %1 füllt keine Messstelle aus %2 Messwerten und wird weggelassen</translation>
    </message>
    <message>
        <source>readings %1 do not fill a spot of %2 readings and are left out</source>
        <translation>Messwerte %1 füllen keine Messstelle aus %2 Messwerten und werden weggelassen</translation>
    </message>
    <message>
        <source>mean %1, standard deviation %2, %3 readings</source>
        <translation>Mittelwert %1, Standardabweichung %2, %3 Messwerte</translation>
    </message>
    <message>
        <source>Cp and Cpk need a tolerance; the set has none</source>
        <translation>Cp und Cpk brauchen eine Toleranz; die Messreihe hat keine</translation>
    </message>
    <message>
        <source>Cp and Cpk need at least two readings</source>
        <translation>Cp und Cpk brauchen mindestens zwei Messwerte</translation>
    </message>
    <message>
        <source>Cp and Cpk need a spread; the standard deviation is 0</source>
        <translation>Cp und Cpk brauchen eine Streuung; die Standardabweichung ist 0</translation>
    </message>
    <message>
        <source>Cp needs both tolerances</source>
        <translation>Cp braucht beide Toleranzen</translation>
    </message>
    <message>
        <source>Acceptance: %1</source>
        <translation>Abnahme: %1</translation>
    </message>
    <message>
        <source>Batch No.:</source>
        <translation>Chargen-Nr.:</translation>
    </message>
    <message>
        <source>Batch No.:%1</source>
        <translation>Chargen-Nr.:%1</translation>
    </message>
    <message>
        <source>Numbers [ N ]</source>
        <translation>Nummer [ N ]</translation>
    </message>
    <message>
        <source>Tolerance &lt; :</source>
        <translation>Toleranz &lt; :</translation>
    </message>
    <message>
        <source>Tolerance &gt; :</source>
        <translation>Toleranz &gt; :</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>Customer :</source>
        <translation>Kunde    :</translation>
    </message>
    <message>
        <source>Titel    :</source>
        <translation>Titel    :</translation>
    </message>
    <message>
        <source>Inspector:</source>
        <translation>Prüfer   :</translation>
    </message>
    <message>
        <source>Date     :</source>
        <translation>Datum    :</translation>
    </message>
    <message>
        <source>Company  :</source>
        <translation>Firma    :</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>min</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>max</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>untere Toleranz</translation>
    </message>
    <message>
        <source>upper</source>
        <translation>obere Toleranz</translation>
    </message>
    <message>
        <source>spot low</source>
        <translation>Messstelle unten</translation>
    </message>
    <message>
        <source>spot high</source>
        <translation>Messstelle oben</translation>
    </message>
    <message>
        <source>%1 The former calibration is kept in %2; load that file to restore it.</source>
        <translation>%1 Die bisherige Kalibrierung ist in %2 gesichert; laden Sie diese Datei, um sie wiederherzustellen.</translation>
    </message>
    <message>
        <source>The backup of the KORA-2 QX&apos;s calibration could not be kept: %1</source>
        <translation>Die Sicherung der Kalibrierung des KORA-2 QX konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>The transfer was stopped during %1.</source>
        <translation>Die Übertragung wurde während %1 angehalten.</translation>
    </message>
    <message>
        <source>The connection to the KORA-2 QX was lost during %1: %2</source>
        <translation>Die Verbindung zum KORA-2 QX brach während %1 ab: %2</translation>
    </message>
    <message>
        <source>The KORA-2 QX sent more than was asked for during %1.</source>
        <translation>Das KORA-2 QX sandte während %1 mehr als angefordert.</translation>
    </message>
    <message>
        <source>The KORA-2 QX stopped answering during %1 (no ready answer within %2 s).</source>
        <translation>Das KORA-2 QX antwortete während %1 nicht mehr (keine Bereitmeldung binnen %2 s).</translation>
    </message>
    <message>
        <source>The KORA-2 QX stopped answering during %1.</source>
        <translation>Das KORA-2 QX antwortete während %1 nicht mehr.</translation>
    </message>
    <message>
        <source>The KORA-2 QX sent a value outside 0 ... 32767 for %1.</source>
        <translation>Das KORA-2 QX sandte für %1 einen Wert außerhalb 0 ... 32767.</translation>
    </message>
    <message>
        <source>%1 (slot %2, field %3)</source>
        <translation>%1 (Speicher %2, Feld %3)</translation>
    </message>
    <message>
        <source>the transfer</source>
        <translation>der Übertragung</translation>
    </message>
    <message>
        <source>the reading of the calibration</source>
        <translation>des Lesens der Kalibrierung</translation>
    </message>
    <message>
        <source>the writing of the calibration</source>
        <translation>des Schreibens der Kalibrierung</translation>
    </message>
    <message>
        <source>the reading back of the calibration</source>
        <translation>des Zurücklesens der Kalibrierung</translation>
    </message>
    <message>
        <source>The transfer was cancelled: %1 reading was received.</source>
        <translation>Die Übertragung wurde abgebrochen: %1 Messwert wurde empfangen.</translation>
    </message>
    <message>
        <source>The transfer was cancelled: %1 readings were received.</source>
        <translation>Die Übertragung wurde abgebrochen: %1 Messwerte wurden empfangen.</translation>
    </message>
    <message>
        <source>Readings were kept when the program was ended: %1 (%2 reading). Open them now?</source>
        <translation>Beim Beenden des Programms wurden Messwerte aufbewahrt: %1 (%2 Messwert). Jetzt öffnen?</translation>
    </message>
    <message>
        <source>Readings were kept when the program was ended: %1 (%2 readings). Open them now?</source>
        <translation>Beim Beenden des Programms wurden Messwerte aufbewahrt: %1 (%2 Messwerte). Jetzt öffnen?</translation>
    </message>
    <message>
        <source>No free name for the readings in %1.</source>
        <translation>Kein freier Name für die Messwerte in %1.</translation>
    </message>
    <message>
        <source>Another online measurement is running in this program folder (%1): its journal %2 is in use. End that measurement first.</source>
        <translation>In diesem Programmordner läuft bereits eine Online-Messung (%1): ihr Journal %2 ist in Gebrauch. Beenden Sie zuerst diese Messung.</translation>
    </message>
    <message>
        <source>The journal %1 could not be opened: %2</source>
        <translation>Das Journal %1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The journal of the online measurements could not be read whole; it was set aside as %1.</source>
        <translation>Das Journal der Online-Messungen konnte nicht vollständig gelesen werden; es wurde als %1 beiseitegelegt.</translation>
    </message>
    <message>
        <source>The KORA-2 QX stopped sending display frames. The online measurement has ended.</source>
        <translation>Das KORA-2 QX sendet keine Anzeigedaten mehr. Die Online-Messung wurde beendet.</translation>
    </message>
    <message>
        <source>The calibration has been transferred; values outside the KORA-2 QX&apos;s range 0 ... 65535 were clamped to it: %1.</source>
        <translation>Die Kalibrierung wurde übertragen; Werte außerhalb des Bereichs 0 ... 65535 des KORA-2 QX wurden auf ihn begrenzt: %1.</translation>
    </message>
    <message>
        <source>Excel Workbooks (*.xlsx)</source>
        <translation>Excel-Arbeitsmappen (*.xlsx)</translation>
    </message>
    <message>
        <source>This build has no Excel export.</source>
        <translation>Diese Ausgabe des Programms kann keine Excel-Dateien schreiben.</translation>
    </message>
    <message>
        <source>The file %1 is the opened measurement file: the export would replace it. Please choose another name.</source>
        <translation>Die Datei %1 ist die geöffnete Messwertdatei: der Export würde sie ersetzen. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
</context>
<context>
    <name>frmInfo1</name>
    <message>
        <source>-Info</source>
        <translation>-Info</translation>
    </message>
    <message>
        <source>KALMIO Statistikprogramm</source>
        <translation>KALMIO Statistikprogramm</translation>
    </message>
    <message>
        <source>STATISTIK-PROGRAMM    </source>
        <translation>STATISTIK-PROGRAMM    </translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Call homepage from HOLTAR-SENSOR !</source>
        <translation>Homepage von HOLTAR-SENSOR aufrufen !</translation>
    </message>
    <message>
        <source>No web browser could be started for %1</source>
        <translation>Für %1 konnte kein Webbrowser gestartet werden</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;System-Info...</source>
        <translation>&amp;System-Info...</translation>
    </message>
    <message>
        <source>System-Info</source>
        <translation>System-Info</translation>
    </message>
    <message>
        <source>HOLTAR-SENSOR
Measuring instruments for coating thickness and magnetic field strength

Service and support: see the homepage (click the logo).
Please state the program version and your instrument&apos;s type and serial number.</source>
        <translation>HOLTAR-SENSOR
Messgeräte für Schichtdicke und magnetische Feldstärke

Service und Unterstützung: siehe Homepage (Logo anklicken).
Bitte nennen Sie die Programmversion sowie Typ und Seriennummer Ihres Messgeräts.</translation>
    </message>
</context>
<context>
    <name>frmKoraCal1</name>
    <message>
        <source>KORA-2 QX Calibration</source>
        <translation>KORA-2 QX Kalibrierung</translation>
    </message>
    <message>
        <source>Cal.- Master:</source>
        <translation>Kal.-Normal:</translation>
    </message>
    <message>
        <source>Master - No.:</source>
        <translation>Normal-Nr.:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>frmTexteingabe1</name>
    <message>
        <source>Form input</source>
        <translation>Formulareingabe</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>stat1</name>
    <message>
        <source>Datas</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>&amp;Measurement:</source>
        <translation>&amp;Messwert:</translation>
    </message>
    <message>
        <source>Delete Measurement</source>
        <translation>Messwert löschen</translation>
    </message>
    <message>
        <source>Copy Measurement</source>
        <translation>Messwert kopieren</translation>
    </message>
    <message>
        <source>Insert Measurement</source>
        <translation>Messwert einfügen</translation>
    </message>
</context>
<context>
    <name>statistic1</name>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
</context>
</TS>
