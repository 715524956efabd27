<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BeerLambertChart</name>
    <message>
        <source>wavelength (nm)</source>
        <translation>Wellenlänge (nm)</translation>
    </message>
    <message>
        <source>Intensity (a.u.)</source>
        <translation>Intensität (w.E.)</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>Kontextmenü</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Rename graph</source>
        <translation>Graph umbenennen</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>neuer Name:</translation>
    </message>
    <message>
        <source>Set X Axis view</source>
        <translation>Ansicht der X-Achse</translation>
    </message>
    <message>
        <source>Xmin</source>
        <translation>Xmin</translation>
    </message>
    <message>
        <source>Xmax</source>
        <translation>Xmax</translation>
    </message>
    <message>
        <source>Set Y Axis view</source>
        <translation>Ansicht der Y-Achse</translation>
    </message>
    <message>
        <source>Ymin</source>
        <translation>Ymin</translation>
    </message>
    <message>
        <source>Ymax</source>
        <translation>Ymax</translation>
    </message>
    <message>
        <source>Set legend</source>
        <translation>Legende</translation>
    </message>
</context>
<context>
    <name>CMathDialog</name>
    <message>
        <source>Add Operation</source>
        <translation>Operation hinzufügen</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Binär</translation>
    </message>
    <message>
        <source>Unary</source>
        <translation>Unär</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Input mode</source>
        <translation>Eingabemodus</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CPythonMathGui</name>
    <message>
        <source>Functions</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <source>Pipeline</source>
        <translation>Verarbeitungskette</translation>
    </message>
    <message>
        <source>NewOperation</source>
        <translation>NeueOperation</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Konfigurieren</translation>
    </message>
    <message>
        <source>No parameter to adjust</source>
        <translation>Kein Parameter einzustellen</translation>
    </message>
</context>
<context>
    <name>ConsoleTail</name>
    <message>
        <source>[%1 earlier lines left out]</source>
        <translation>[%1 frühere Zeilen ausgelassen]</translation>
    </message>
    <message>
        <source>[… %1 characters left out]</source>
        <translation>[… %1 Zeichen ausgelassen]</translation>
    </message>
</context>
<context>
    <name>CorrectionPanels</name>
    <message>
        <source>Nothing was sent: %1 (pixel %2) lies before the sensor&apos;s first pixel, 0.</source>
        <translation>Nichts wurde gesendet: %1 (Pixel %2) liegt vor dem ersten Pixel des Sensors, 0.</translation>
    </message>
    <message>
        <source>Nothing was sent: %1 (pixel %2) lies past the sensor&apos;s last pixel, %3.</source>
        <translation>Nichts wurde gesendet: %1 (Pixel %2) liegt hinter dem letzten Pixel des Sensors, %3.</translation>
    </message>
    <message>
        <source>Nothing was sent: the lower bound SO_LB (%1) lies above the upper bound SO_UB (%2).</source>
        <translation>Nichts wurde gesendet: Die untere Grenze SO_LB (%1) liegt über der oberen Grenze SO_UB (%2).</translation>
    </message>
    <message>
        <source>Nothing was sent: the scaling ratio SO_W / FO_W (%1) cannot be negative.</source>
        <translation>Nichts wurde gesendet: Das Skalierungsverhältnis SO_W / FO_W (%1) darf nicht negativ sein.</translation>
    </message>
    <message>
        <source>the start of zone %1</source>
        <translation>der Beginn von Zone %1</translation>
    </message>
    <message>
        <source>%1 leaves the zone unused.</source>
        <translation>%1 lässt die Zone ungenutzt.</translation>
    </message>
    <message>
        <source>Nothing was sent: zone %1 starts at pixel %2, before zone %3 (pixel %4).</source>
        <translation>Nichts wurde gesendet: Zone %1 beginnt bei Pixel %2, vor Zone %3 (Pixel %4).</translation>
    </message>
</context>
<context>
    <name>CustomTable</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation>Zeile einfügen</translation>
    </message>
</context>
<context>
    <name>EepromImage</name>
    <message>
        <source>The module memory already holds three reference materials: there is no room for another one.</source>
        <translation>Der Modulspeicher enthält bereits drei Referenzmaterialien: Für ein weiteres ist kein Platz.</translation>
    </message>
</context>
<context>
    <name>ExtendedSourceController</name>
    <message>
        <source>Extended source controls</source>
        <translation>Erweiterte Quellensteuerung</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Period (us)</source>
        <translation>Periode (us)</translation>
    </message>
    <message>
        <source>PWM takes %1 to %2 % for this source.</source>
        <translation>PWM dieser Quelle: %1 bis %2 %.</translation>
    </message>
    <message>
        <source>The period takes %1 to %2 us for this source.</source>
        <translation>Periode dieser Quelle: %1 bis %2 us.</translation>
    </message>
    <message>
        <source>DAC takes %1 to %2 % for this source.</source>
        <translation>DAC dieser Quelle: %1 bis %2 %.</translation>
    </message>
</context>
<context>
    <name>IntensityCalibration</name>
    <message>
        <source>Values below 0 or beyond %1 cannot be stored, on line(s) %2.</source>
        <translation>Werte unter 0 oder über %1 können nicht gespeichert werden, in Zeile(n) %2.</translation>
    </message>
    <message>
        <source>The file was not used.</source>
        <translation>Die Datei wurde nicht verwendet.</translation>
    </message>
    <message>
        <source>Line %1 gives %2 nm after %3 nm on line %4: the wavelengths must rise (or fall) from one line to the next.</source>
        <translation>Zeile %1 gibt %2 nm nach %3 nm in Zeile %4: die Wellenlängen müssen von Zeile zu Zeile steigen (oder fallen).</translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> und %n weitere</numerusform>
            <numerusform> und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Die Datei enthält %1 Bytes; höchstens %2 MiB können geöffnet werden.</translation>
    </message>
    <message>
        <source>The file holds no line of two numbers (wavelength, value).</source>
        <translation>Die Datei enthält keine Zeile mit zwei Zahlen (Wellenlänge, Wert).</translation>
    </message>
    <message>
        <source>Lines skipped because they are not two numbers: %1</source>
        <translation>Übersprungene Zeilen, weil sie nicht zwei Zahlen enthalten: %1</translation>
    </message>
    <message>
        <source>The lamp file covers %1 to %2 nm, but the calibration range needs %3 to %4 nm.</source>
        <translation>Die Lampendatei deckt %1 bis %2 nm ab, der Kalibrierbereich braucht aber %3 bis %4 nm.</translation>
    </message>
    <message>
        <source>The lamp file needs at least two lines of two numbers (wavelength, value).</source>
        <translation>Die Lampendatei braucht mindestens zwei Zeilen mit zwei Zahlen (Wellenlänge, Wert).</translation>
    </message>
    <message>
        <source>The file was not loaded.</source>
        <translation>Die Datei wurde nicht geladen.</translation>
    </message>
    <message>
        <source>Nothing was written to the device.</source>
        <translation>Es wurde nichts auf das Gerät geschrieben.</translation>
    </message>
    <message>
        <source>Calibrating needs a dark and a lamp capture that succeeded: press Capture again.</source>
        <translation>Die Kalibrierung braucht eine gelungene Dunkel- und Lampenaufnahme: Drücken Sie erneut auf Capture.</translation>
    </message>
    <message>
        <source>Calibrating needs the lamp file: press Load file.</source>
        <translation>Die Kalibrierung braucht die Lampendatei: Drücken Sie auf Load file.</translation>
    </message>
    <message>
        <source>Line %1 separates its numbers with a tab: separate them with a comma, a semicolon or a space.</source>
        <translation>Zeile %1 trennt ihre Zahlen mit einem Tabulator: Trennen Sie sie mit einem Komma, einem Semikolon oder einem Leerzeichen.</translation>
    </message>
    <message>
        <source>Line %1 writes its numbers with a decimal comma (&quot;%2&quot;): write them with a decimal point.</source>
        <translation>Zeile %1 schreibt ihre Zahlen mit Dezimalkomma (&quot;%2&quot;): Schreiben Sie sie mit Dezimalpunkt.</translation>
    </message>
</context>
<context>
    <name>Interlock</name>
    <message>
        <source>You are about to shoot a laser beam.</source>
        <translation>Sie sind dabei, einen Laserstrahl auszulösen.</translation>
    </message>
    <message>
        <source>Avoid eye or skin exposure to direct or scattered radiation.</source>
        <translation>Augen und Haut keiner direkten oder gestreuten Strahlung aussetzen.</translation>
    </message>
    <message>
        <source>Wear the appropriate Personal Protective Equipment (PPE)</source>
        <translation>Tragen Sie die passende persönliche Schutzausrüstung (PSA)</translation>
    </message>
    <message>
        <source>To continue, please copy the following key in the field below:</source>
        <translation>Um fortzufahren, übertragen Sie den folgenden Schlüssel in das Feld darunter:</translation>
    </message>
    <message>
        <source>DANGER LASER</source>
        <translation>GEFAHR LASER</translation>
    </message>
    <message>
        <source>Wrong key - capture is locked.</source>
        <translation>Falscher Schlüssel - die Aufnahme ist gesperrt.</translation>
    </message>
</context>
<context>
    <name>InternalPython</name>
    <message>
        <source>Internal Math Engine stopped unexpectedly</source>
        <translation>Die interne Rechenmaschine wurde unerwartet beendet</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>PREHEAT</source>
        <translation>VORHEIZEN</translation>
    </message>
    <message>
        <source>DARK</source>
        <translation>DUNKEL</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>REFERENZ</translation>
    </message>
    <message>
        <source>CAPTURE</source>
        <translation>AUFNAHME</translation>
    </message>
    <message>
        <source>launch spectrum capture</source>
        <translation>Spektrumaufnahme starten</translation>
    </message>
    <message>
        <source>live feed</source>
        <translation>Live-Ansicht</translation>
    </message>
    <message>
        <source>Free-running</source>
        <translation>Freilauf</translation>
    </message>
    <message>
        <source>ABORT</source>
        <translation>ABBRUCH</translation>
    </message>
    <message>
        <source>kill active capture</source>
        <translation>laufende Aufnahme abbrechen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C</source>
        <translation>Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>CLEAR ALL</source>
        <translation>LEEREN</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Smoothed</source>
        <translation>Geglättet</translation>
    </message>
    <message>
        <source>Graph color</source>
        <translation>Graphenfarbe</translation>
    </message>
    <message>
        <source>Cursors</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>X: 0.00 nm</source>
        <translation>X: 0.00 nm</translation>
    </message>
    <message>
        <source>Y: 0.00</source>
        <translation>Y: 0.00</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Display settings</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Autoscale capture</source>
        <translation>Autoskalierung</translation>
    </message>
    <message>
        <source>Autoscale XY</source>
        <translation>Auto XY</translation>
    </message>
    <message>
        <source>Autoscale X</source>
        <translation>Auto X</translation>
    </message>
    <message>
        <source>AutoscaleY</source>
        <translation>Auto Y</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>X-Einheit</translation>
    </message>
    <message>
        <source>nm</source>
        <translation>nm</translation>
    </message>
    <message>
        <source>cm⁻¹</source>
        <translation>cm⁻¹</translation>
    </message>
    <message>
        <source>Raman</source>
        <translation>Raman</translation>
    </message>
    <message>
        <source>Y unit</source>
        <translation>Y-Einheit</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolut</translation>
    </message>
    <message>
        <source>%T</source>
        <translation>%T</translation>
    </message>
    <message>
        <source>%R</source>
        <translation>%R</translation>
    </message>
    <message>
        <source>ABS</source>
        <translation>ABS</translation>
    </message>
    <message>
        <source>FWHM</source>
        <translation>FWHM</translation>
    </message>
    <message>
        <source>Run Calibration</source>
        <translation>Kalibrierung starten</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Resized</source>
        <translation>Skaliert</translation>
    </message>
    <message>
        <source>X :</source>
        <translation>X :</translation>
    </message>
    <message>
        <source>Y :</source>
        <translation>Y :</translation>
    </message>
    <message>
        <source>I :</source>
        <translation>I :</translation>
    </message>
    <message>
        <source>Variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>VIS</source>
        <translation>VIS</translation>
    </message>
    <message>
        <source>NIR</source>
        <translation>NIR</translation>
    </message>
    <message>
        <source>OEM</source>
        <translation>OEM</translation>
    </message>
    <message>
        <source>RAMAN</source>
        <translation>RAMAN</translation>
    </message>
    <message>
        <source>VISNIR</source>
        <translation>VISNIR</translation>
    </message>
    <message>
        <source>UVVIS</source>
        <translation>UVVIS</translation>
    </message>
    <message>
        <source>SWIR</source>
        <translation>SWIR</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COLOR</translation>
    </message>
    <message>
        <source>Laser wavelength (nm)</source>
        <translation>Laserwellenlänge (nm)</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>MT9M001</source>
        <translation>MT9M001</translation>
    </message>
    <message>
        <source>IMX464</source>
        <translation>IMX464</translation>
    </message>
    <message>
        <source>IMX334</source>
        <translation>IMX334</translation>
    </message>
    <message>
        <source>Default Gain</source>
        <translation>Standardverstärkung</translation>
    </message>
    <message>
        <source>Default Exposure (ms)</source>
        <translation>Standardbelichtung (ms)</translation>
    </message>
    <message>
        <source>Start wavelength (nm)</source>
        <translation>Startwellenlänge (nm)</translation>
    </message>
    <message>
        <source>Stop wavelength (nm)</source>
        <translation>Endwellenlänge (nm)</translation>
    </message>
    <message>
        <source>Number of datapoints</source>
        <translation>Anzahl der Datenpunkte</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Start Row</source>
        <translation>Startzeile</translation>
    </message>
    <message>
        <source>Black level offset</source>
        <translation>Schwarzwert-Offset</translation>
    </message>
    <message>
        <source>Default calibration</source>
        <translation>Standardkalibrierung</translation>
    </message>
    <message>
        <source>4-lambda</source>
        <translation>4 Lambda</translation>
    </message>
    <message>
        <source>Polynomiale</source>
        <translation>Polynomiell</translation>
    </message>
    <message>
        <source>FullRange settings</source>
        <translation>Vollbereich-Einstellungen</translation>
    </message>
    <message>
        <source>FPGA V2</source>
        <translation>FPGA V2</translation>
    </message>
    <message>
        <source>FPGA V3, FPGA V4 or MT9M001</source>
        <translation>FPGA V3, FPGA V4 oder MT9M001</translation>
    </message>
    <message>
        <source>Total bit depth (from FPGA or firmware)</source>
        <translation>Gesamte Bittiefe (aus FPGA oder Firmware)</translation>
    </message>
    <message>
        <source>Apparent bit depth (for data transfer)</source>
        <translation>Scheinbare Bittiefe (für die Übertragung)</translation>
    </message>
    <message>
        <source>INIT FLASH</source>
        <translation>FLASH INIT.</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Please select a firmware update file (*.dfu)...</source>
        <translation>Bitte eine Firmware-Datei wählen (*.dfu)...</translation>
    </message>
    <message>
        <source>Start update</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>CAPTURE IMAGE</source>
        <translation>BILDAUFNAHME</translation>
    </message>
    <message>
        <source>capture full image</source>
        <translation>ganzes Bild aufnehmen</translation>
    </message>
    <message>
        <source>CAPTURE BLOCK</source>
        <translation>BLOCKAUFNAHME</translation>
    </message>
    <message>
        <source>capture line image</source>
        <translation>Zeilenbild aufnehmen</translation>
    </message>
    <message>
        <source>Calibration mode</source>
        <translation>Kalibriermodus</translation>
    </message>
    <message>
        <source>Angular</source>
        <translation>Winkel</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Wellenlänge</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensität</translation>
    </message>
    <message>
        <source>Selective Wavelength</source>
        <translation>λ selektiv</translation>
    </message>
    <message>
        <source>Second Order</source>
        <translation>Zweite Ordnung</translation>
    </message>
    <message>
        <source>Wavelength calibration</source>
        <translation>Wellenlängenkalibrierung</translation>
    </message>
    <message>
        <source>Calibration type</source>
        <translation>Kalibrierart</translation>
    </message>
    <message>
        <source># Ray</source>
        <translation>Linie Nr.</translation>
    </message>
    <message>
        <source>Pixel index</source>
        <translation>Pixelindex</translation>
    </message>
    <message>
        <source>wavelength</source>
        <translation>Wellenlänge</translation>
    </message>
    <message>
        <source>Lambda 1</source>
        <translation>Lambda 1</translation>
    </message>
    <message>
        <source>Lambda 2</source>
        <translation>Lambda 2</translation>
    </message>
    <message>
        <source>Lambda 3</source>
        <translation>Lambda 3</translation>
    </message>
    <message>
        <source>Lambda 4</source>
        <translation>Lambda 4</translation>
    </message>
    <message>
        <source>Read Device</source>
        <translation>Gerät lesen</translation>
    </message>
    <message>
        <source>Add Value</source>
        <translation>Wert hinzufügen</translation>
    </message>
    <message>
        <source>Remove Value</source>
        <translation>Wert entfernen</translation>
    </message>
    <message>
        <source>Load Master</source>
        <translation>Master laden</translation>
    </message>
    <message>
        <source>Load file</source>
        <translation>Datei laden</translation>
    </message>
    <message>
        <source>Read flash</source>
        <translation>Flash lesen</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Rescale Xmin</source>
        <translation>Neuskalierung Xmin</translation>
    </message>
    <message>
        <source>Rescale Xmax</source>
        <translation>Neuskalierung Xmax</translation>
    </message>
    <message>
        <source>Calibration Xmin</source>
        <translation>Kalibrierung Xmin</translation>
    </message>
    <message>
        <source>Calibration Xmax</source>
        <translation>Kalibrierung Xmax</translation>
    </message>
    <message>
        <source>CALIBRATE</source>
        <translation>KALIBRIEREN</translation>
    </message>
    <message>
        <source>Direct flash calibration (override)</source>
        <translation>Direkte Flash-Kalibrierung (Überschreiben)</translation>
    </message>
    <message>
        <source>Write calibration file</source>
        <translation>Datei schreiben</translation>
    </message>
    <message>
        <source>Select a .txt calibration file (same format as Load file), resample it to the device&apos;s wavelength grid, and write it directly to flash.</source>
        <translation>Eine .txt-Kalibrierdatei wählen (Format wie bei Datei laden), auf das Wellenlängenraster des Geräts umrechnen und direkt in den Flash schreiben.</translation>
    </message>
    <message>
        <source>Erase calibration</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Write a neutral calibration curve to flash, disabling the intensity calibration.</source>
        <translation>Schreibt eine neutrale Kurve in den Flash und schaltet so die Intensitätskalibrierung ab.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Transform</source>
        <translation>Transformation</translation>
    </message>
    <message>
        <source>Capture settings</source>
        <translation>Aufnahmeeinstellungen</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Quellen</translation>
    </message>
    <message>
        <source>Camera parameters</source>
        <translation>Kameraparameter</translation>
    </message>
    <message>
        <source>exposure ranges in [0,20000ms]</source>
        <translation>Belichtung im Bereich [0,20000 ms]</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Belichtung (ms)</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Gain ranges in [0,15]</source>
        <translation>Verstärkung im Bereich [0,15]</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Cyclic capture</source>
        <translation>Zyklische Aufnahme</translation>
    </message>
    <message>
        <source>number of capture cycles</source>
        <translation>Anzahl der Aufnahmezyklen</translation>
    </message>
    <message>
        <source>Number of cycles</source>
        <translation>Anzahl der Zyklen</translation>
    </message>
    <message>
        <source>rest time between captures to allow camera cooling</source>
        <translation>Pause zwischen Aufnahmen zur Kühlung der Kamera</translation>
    </message>
    <message>
        <source>Delay between cycles (ms)</source>
        <translation>Pause zwischen Zyklen (ms)</translation>
    </message>
    <message>
        <source>Intensity calibration</source>
        <translation>Intensitätskalibrierung</translation>
    </message>
    <message>
        <source>Polynomial calibration</source>
        <translation>Polynomkalibrierung</translation>
    </message>
    <message>
        <source>Pixel mode</source>
        <translation>Pixelmodus</translation>
    </message>
    <message>
        <source>SOURCE 1</source>
        <translation>QUELLE 1</translation>
    </message>
    <message>
        <source>SOURCE 2</source>
        <translation>QUELLE 2</translation>
    </message>
    <message>
        <source>Remember</source>
        <translation>Merken</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Send current parameters to the Kestra board</source>
        <translation>Aktuelle Parameter an die Platine senden</translation>
    </message>
    <message>
        <source>Current settings</source>
        <translation>Aktuelle Einstellungen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>getrennt</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>Kestra variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>Firmware-Version</translation>
    </message>
    <message>
        <source>Core temperature</source>
        <translation>Kerntemperatur</translation>
    </message>
    <message>
        <source>Battery level</source>
        <translation>Akkustand</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Cycles</source>
        <translation>Zyklen</translation>
    </message>
    <message>
        <source>Rest time (ms)</source>
        <translation>Pause (ms)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Colorimetry Data</source>
        <translation>Farbmessdaten öffnen</translation>
    </message>
    <message>
        <source>Save to Expert</source>
        <translation>Speichern (Experte)</translation>
    </message>
    <message>
        <source>Save Colorimetry Data</source>
        <translation>Farbmessdaten speichern</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Normalisation</source>
        <translation>Normierung</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>Math</source>
        <translation>Mathematik</translation>
    </message>
    <message>
        <source>Baseline fit</source>
        <translation>Basislinie</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Range Normalization</source>
        <translation>Normierung auf Bereich</translation>
    </message>
    <message>
        <source>Range Start</source>
        <translation>Bereichsanfang</translation>
    </message>
    <message>
        <source>Range Stop</source>
        <translation>Bereichsende</translation>
    </message>
    <message>
        <source>width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>order</source>
        <translation>Ordnung</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>OpenGL</source>
        <translation>OpenGL</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>administrator</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>superAdmin</source>
        <translation>superAdmin</translation>
    </message>
    <message>
        <source>Permission</source>
        <translation>Berechtigung</translation>
    </message>
    <message>
        <source>Enabled modules</source>
        <translation>Aktivierte Module</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Zeitraffer</translation>
    </message>
    <message>
        <source>Colorimetry</source>
        <translation>Farbmessung</translation>
    </message>
    <message>
        <source>Beer-Lambert</source>
        <translation>Beer-Lambert</translation>
    </message>
    <message>
        <source>Python</source>
        <translation>Python</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <source>You are entering the Device Administration Area. Any wrongful operation can damage your device permanently.
</source>
        <translation>Sie betreten den Verwaltungsbereich des Geräts. Jede Fehlbedienung kann das Gerät dauerhaft beschädigen.
</translation>
    </message>
    <message>
        <source>You alone are liable for misusage of the administrator permission.</source>
        <translation>Sie allein haften für den Missbrauch der Administratorrechte.</translation>
    </message>
    <message>
        <source>Do you wish to continue ?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The math operations could not be saved</source>
        <translation>Die Rechenoperationen konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>You are about to quit Veltranova. Did you save everything ?</source>
        <translation>Sie beenden Veltranova. Haben Sie alles gespeichert?</translation>
    </message>
    <message>
        <source>About Veltranova</source>
        <translation>Über Veltranova</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Veltranova&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Built with Qt %2, running on Qt %3.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Veltranova&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Erstellt mit Qt %2, läuft mit Qt %3.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>Current Language changed to %1</source>
        <translation>Aktuelle Sprache: %1</translation>
    </message>
    <message>
        <source>Open firmware update file</source>
        <translation>Firmware-Datei öffnen</translation>
    </message>
    <message>
        <source>no device attached: DFU failed</source>
        <translation>kein Gerät angeschlossen: Aktualisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>device busy (a capture or the connection under way): DFU not started, try again once it is ready</source>
        <translation>Gerät beschäftigt (eine Aufnahme oder der Verbindungsaufbau läuft): DFU nicht gestartet, erneut versuchen, sobald es bereit ist</translation>
    </message>
    <message>
        <source>invalid dfu file</source>
        <translation>ungültige DFU-Datei</translation>
    </message>
    <message>
        <source>If your device is NOT battery powered, ignore this message and press OK

Otherwise, please disconnect and reconnect your device, then press OK</source>
        <translation>Wenn Ihr Gerät NICHT mit Akku betrieben wird, ignorieren Sie diese Meldung und drücken Sie OK

Andernfalls trennen Sie das Gerät, schließen es wieder an und drücken dann OK</translation>
    </message>
    <message>
        <source>starting DFU update</source>
        <translation>Aktualisierung beginnt</translation>
    </message>
    <message>
        <source>Firmware update successful. You may turn on your device.</source>
        <translation>Aktualisierung erfolgreich. Sie können das Gerät einschalten.</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Ein Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>DFU done</source>
        <translation>Aktualisierung abgeschlossen</translation>
    </message>
    <message>
        <source>installing drivers</source>
        <translation>Treiber werden installiert</translation>
    </message>
    <message>
        <source>s remaining</source>
        <translation> s verbleibend</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>An error occured while saving. Please try again</source>
        <translation>Fehler beim Speichern. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>No filename. Please try again</source>
        <translation>Kein Dateiname. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Empty spectrum</source>
        <translation>Leeres Spektrum</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Diese Datei ist leer oder ungültig</translation>
    </message>
    <message>
        <source>An error occured while opening the file</source>
        <translation>Fehler beim Öffnen der Datei</translation>
    </message>
    <message>
        <source>Capture mode</source>
        <translation>Aufnahmemodus</translation>
    </message>
    <message>
        <source>Exported</source>
        <translation>Exportiert</translation>
    </message>
    <message>
        <source>An error occured. Please try again</source>
        <translation>Ein Fehler ist aufgetreten. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>disconnected from board</source>
        <translation>von der Platine getrennt</translation>
    </message>
    <message>
        <source>connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Clear All Spectra</source>
        <translation>Alle Spektren löschen</translation>
    </message>
    <message>
        <source>Do you want to clear the background and reference spectra as well ?</source>
        <translation>Auch Hintergrund- und Referenzspektrum löschen?</translation>
    </message>
    <message>
        <source>Curent correction</source>
        <translation>Aktuelle Korrektur</translation>
    </message>
    <message>
        <source>New correction</source>
        <translation>Neue Korrektur</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>Quelldatei</translation>
    </message>
    <message>
        <source>Captured data</source>
        <translation>Aufgenommene Daten</translation>
    </message>
    <message>
        <source>Corrected capture</source>
        <translation>Korrigierte Aufnahme</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>wavelength (nm)</source>
        <translation>Wellenlänge (nm)</translation>
    </message>
    <message>
        <source>Intensity (a.u.)</source>
        <translation>Intensität (w.E.)</translation>
    </message>
    <message>
        <source>fixed-point</source>
        <translation>Festpunkte</translation>
    </message>
    <message>
        <source>polynomial</source>
        <translation>polynomiell</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>R²</source>
        <translation>R²</translation>
    </message>
    <message>
        <source>Pix</source>
        <translation>Pix</translation>
    </message>
    <message>
        <source>Theor. λ(nm)</source>
        <translation>λ theor. (nm)</translation>
    </message>
    <message>
        <source>Est. λ(nm)</source>
        <translation>λ gesch. (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation>Δλ(nm)</translation>
    </message>
    <message>
        <source>service started</source>
        <translation>Dienst gestartet</translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Autokalibrierung</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Intelligente Quelle</translation>
    </message>
    <message>
        <source>Raman shift</source>
        <translation>Raman-Verschiebung</translation>
    </message>
    <message>
        <source>The Raman shift is counted from the laser wavelength, which is not set. Enter it now?</source>
        <translation>Die Raman-Verschiebung wird ab der Laserwellenlänge gezählt, die nicht gesetzt ist. Jetzt eingeben?</translation>
    </message>
    <message>
        <source>Pixel mode: the x axis shows pixel indices. Leave pixel mode to choose a unit.</source>
        <translation>Pixelmodus: Die x-Achse zeigt Pixelindizes. Verlassen Sie den Pixelmodus, um eine Einheit zu wählen.</translation>
    </message>
    <message>
        <source>The Raman shift needs the laser wavelength, which is not set.</source>
        <translation>Die Raman-Verschiebung braucht die Laserwellenlänge, die nicht gesetzt ist.</translation>
    </message>
    <message>
        <source>All supported formats</source>
        <translation>Alle unterstützten Formate</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Kommagetrennte Werte</translation>
    </message>
    <message>
        <source>Text spectral file</source>
        <translation>Spektrum-Textdatei</translation>
    </message>
    <message>
        <source>Spectroscopic file format</source>
        <translation>Spektroskopisches Dateiformat</translation>
    </message>
    <message>
        <source>Open spectral file</source>
        <translation>Spektrumdatei öffnen</translation>
    </message>
    <message>
        <source>No graph to save</source>
        <translation>Kein Graph zum Speichern</translation>
    </message>
    <message>
        <source>Nothing to save</source>
        <translation>Nichts zu speichern</translation>
    </message>
    <message>
        <source>Save graph as...</source>
        <translation>Graph speichern unter...</translation>
    </message>
    <message>
        <source>No data to save.</source>
        <translation>Keine Daten zum Speichern.</translation>
    </message>
    <message>
        <source>image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Save image as...</source>
        <translation>Bild speichern unter...</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation>Zeile einfügen</translation>
    </message>
    <message>
        <source>Initializing FLASH...</source>
        <translation>FLASH wird initialisiert...</translation>
    </message>
    <message>
        <source>Capture in progress, please try again</source>
        <translation>Aufnahme läuft, bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Connection timed out while capturing</source>
        <translation>Zeitüberschreitung der Verbindung während der Aufnahme</translation>
    </message>
    <message>
        <source>Auto Exposure in progress. Please wait...</source>
        <translation>Automatische Belichtung läuft. Bitte warten...</translation>
    </message>
    <message>
        <source>Auto Exposure done</source>
        <translation>Automatische Belichtung abgeschlossen</translation>
    </message>
    <message>
        <source>Auto Exposure failed</source>
        <translation>Automatische Belichtung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Open calibration file</source>
        <translation>Kalibrierdatei öffnen</translation>
    </message>
    <message>
        <source>Text files</source>
        <translation>Textdateien</translation>
    </message>
    <message>
        <source>Invalid calibration file</source>
        <translation>Ungültige Kalibrierdatei</translation>
    </message>
    <message>
        <source>Cannot open calibration file</source>
        <translation>Kalibrierdatei kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot erase calibration: device not connected</source>
        <translation>Kalibrierung kann nicht gelöscht werden: Gerät nicht verbunden</translation>
    </message>
    <message>
        <source>This will erase the intensity calibration currently stored on the device. Continue?</source>
        <translation>Dies löscht die im Gerät gespeicherte Intensitätskalibrierung. Fortfahren?</translation>
    </message>
    <message>
        <source>Cannot write calibration: device not connected</source>
        <translation>Kalibrierung kann nicht geschrieben werden: Gerät nicht verbunden</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>Dark is unset. Proceed anyway ?</source>
        <translation>Dunkelspektrum nicht gesetzt. Trotzdem fortfahren?</translation>
    </message>
    <message>
        <source>Nothing saved: the file name must end in .csv, .txt, .spc or .xlsx.</source>
        <translation>Nichts gespeichert: Der Dateiname muss auf .csv, .txt, .spc oder .xlsx enden.</translation>
    </message>
    <message>
        <source>Nothing saved: the file name must end in .csv or .png.</source>
        <translation>Nichts gespeichert: Der Dateiname muss auf .csv oder .png enden.</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a number: nothing was sent</source>
        <translation>%1 „%2“ ist keine Zahl: nichts wurde gesendet</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Rest time</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Parameters saved</source>
        <translation>Parameter gespeichert</translation>
    </message>
    <message>
        <source>not sent to the board: %1</source>
        <translation>nicht an die Platine gesendet: %1</translation>
    </message>
    <message>
        <source>the settings could not be written</source>
        <translation>die Einstellungen konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Parameters not saved: %1</source>
        <translation>Parameter nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>Intensity calibation mode enabled</source>
        <translation>Intensitätskalibrierung eingeschaltet</translation>
    </message>
    <message>
        <source>Intensity calibation mode disabled</source>
        <translation>Intensitätskalibrierung ausgeschaltet</translation>
    </message>
    <message>
        <source>Polynomial wavelength mode enabled</source>
        <translation>Polynomiale Wellenlängenkalibrierung eingeschaltet</translation>
    </message>
    <message>
        <source>Polynomial wavelength mode disabled</source>
        <translation>Polynomiale Wellenlängenkalibrierung ausgeschaltet</translation>
    </message>
    <message>
        <source>Pixel mode enabled</source>
        <translation>Pixelmodus eingeschaltet</translation>
    </message>
    <message>
        <source>Pixel mode disabled</source>
        <translation>Pixelmodus ausgeschaltet</translation>
    </message>
    <message>
        <source>Laser settings</source>
        <translation>Lasereinstellungen</translation>
    </message>
    <message>
        <source>Laser wavelength</source>
        <translation>Laserwellenlänge</translation>
    </message>
    <message>
        <source> captures remaining out of </source>
        <translation> Aufnahmen verbleibend von </translation>
    </message>
    <message>
        <source>capture done</source>
        <translation>Aufnahme abgeschlossen</translation>
    </message>
    <message>
        <source>capture timed out</source>
        <translation>Zeitüberschreitung der Aufnahme</translation>
    </message>
    <message>
        <source>capture cancelled</source>
        <translation>Aufnahme abgebrochen</translation>
    </message>
    <message>
        <source>background length</source>
        <translation>Die Länge des Hintergrunds</translation>
    </message>
    <message>
        <source>doesn&apos;t match capture</source>
        <translation>passt nicht zur Aufnahme</translation>
    </message>
    <message>
        <source>ignoring differential mode</source>
        <translation>Differenzmodus wird ignoriert</translation>
    </message>
    <message>
        <source>The device has a firmware version that is too old 
for this version of Veltranova. Please update to V%1 or later</source>
        <translation>Die Firmware des Geräts ist zu alt 
für diese Version von Veltranova. Bitte auf V%1 oder neuer aktualisieren</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>belegt</translation>
    </message>
    <message>
        <source>cyclic</source>
        <translation>zyklisch</translation>
    </message>
    <message>
        <source>single shot</source>
        <translation>Einzelaufnahme</translation>
    </message>
    <message>
        <source>Image line </source>
        <translation>Bildzeile </translation>
    </message>
    <message>
        <source> of </source>
        <translation> von </translation>
    </message>
    <message>
        <source>UV1 / UV2</source>
        <translation>UV1 / UV2</translation>
    </message>
    <message>
        <source>UV source / White source</source>
        <translation>UV-Quelle / Weißlichtquelle</translation>
    </message>
    <message>
        <source>IR1 / IR2</source>
        <translation>IR1 / IR2</translation>
    </message>
    <message>
        <source>Select module</source>
        <translation>Modul wählen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1 image rows refused: their length did not match the sensor width</source>
        <translation>%1 Bildzeilen abgelehnt: ihre Länge entsprach nicht der Sensorbreite</translation>
    </message>
    <message>
        <source>The board does not answer the handshake</source>
        <translation>Die Platine antwortet nicht auf den Verbindungsaufbau</translation>
    </message>
    <message>
        <source>updating firmware</source>
        <translation>Firmware wird aktualisiert</translation>
    </message>
    <message>
        <source>capture refused: the board sent more than the %1 samples announced</source>
        <translation>Aufnahme abgelehnt: die Platine sandte mehr als die %1 angekündigten Messwerte</translation>
    </message>
    <message>
        <source>capture refused: %1 of the %2 samples announced came in time</source>
        <translation>Aufnahme abgelehnt: %1 der %2 angekündigten Messwerte kamen rechtzeitig</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; must be a whole number from %3 to %4: nothing was sent</source>
        <translation>%1 „%2“ muss eine ganze Zahl von %3 bis %4 sein: nichts wurde gesendet</translation>
    </message>
    <message>
        <source>Gain %1 is outside %2 to %3: %4 was sent</source>
        <translation>Verstärkung %1 liegt außerhalb von %2 bis %3: %4 wurde gesendet</translation>
    </message>
    <message>
        <source>Exposure %1 ms is outside 0 to %2 ms: %3 ms was sent</source>
        <translation>Belichtung %1 ms liegt außerhalb von 0 bis %2 ms: %3 ms wurden gesendet</translation>
    </message>
    <message>
        <source>Another transfer to the device is in progress. Please wait.</source>
        <translation>Eine andere Übertragung zum Gerät läuft. Bitte warten.</translation>
    </message>
    <message>
        <source>Writing the calibration table: %1 of %2 bytes</source>
        <translation>Kalibriertabelle wird geschrieben: %1 von %2 Bytes</translation>
    </message>
    <message>
        <source>The DFU tool %1 was not found</source>
        <translation>Das DFU-Werkzeug %1 wurde nicht gefunden</translation>
    </message>
    <message>
        <source>polynomial correction saved to flash</source>
        <translation>Polynomkorrektur im Flash gespeichert</translation>
    </message>
    <message>
        <source>Unable to write the polynomial to the device. Please try again</source>
        <translation>Das Polynom kann nicht auf das Gerät geschrieben werden. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>The device did not confirm the polynomial: it may not be saved. Read the device to check, or write it again</source>
        <translation>Das Gerät hat das Polynom nicht bestätigt: es ist möglicherweise nicht gespeichert. Lesen Sie das Gerät zur Prüfung aus oder schreiben Sie es erneut</translation>
    </message>
    <message>
        <source>Lambda/Pix values saved to flash</source>
        <translation>Lambda/Pixel-Werte im Flash gespeichert</translation>
    </message>
    <message>
        <source>Unable to save lambda/pix values to flash. Please try again</source>
        <translation>Lambda/Pixel-Werte können nicht im Flash gespeichert werden. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Connection timed out while reading the device</source>
        <translation>Zeitüberschreitung der Verbindung beim Lesen des Geräts</translation>
    </message>
    <message>
        <source>FLASH initialized.</source>
        <translation>FLASH initialisiert.</translation>
    </message>
    <message>
        <source>Unable to initialize FLASH. Please try again</source>
        <translation>FLASH kann nicht initialisiert werden. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>No superAdmin password is set on this computer.</source>
        <translation>Auf diesem Computer ist kein superAdmin-Passwort festgelegt.</translation>
    </message>
    <message>
        <source>The superAdmin password stored on this computer cannot be read.</source>
        <translation>Das auf diesem Computer gespeicherte superAdmin-Passwort kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The computer&apos;s administrator sets it as root with the tool vn_set_admin_password (for instance: sudo vn_set_admin_password), which is built beside the program.</source>
        <translation>Der Administrator des Computers legt es als root mit dem Werkzeug vn_set_admin_password fest (zum Beispiel: sudo vn_set_admin_password), das neben dem Programm gebaut wird.</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot; only: an SPC file holds one spectrum, the other graphs chosen were not written</source>
        <translation>Nur „%1“ gespeichert: eine SPC-Datei enthält ein Spektrum, die anderen gewählten Graphen wurden nicht geschrieben</translation>
    </message>
    <message>
        <source>TXT files written by this program are not read back: open the CSV file instead.</source>
        <translation>Von diesem Programm geschriebene TXT-Dateien werden nicht wieder eingelesen: öffnen Sie stattdessen die CSV-Datei.</translation>
    </message>
    <message>
        <source>captures held: the board has not answered since the failed capture</source>
        <translation>Aufnahmen angehalten: die Platine hat seit der fehlgeschlagenen Aufnahme nicht geantwortet</translation>
    </message>
    <message>
        <source>Takes a dark capture and subtracts it from the following captures; pressed again, switches the stored dark off without a capture</source>
        <translation>Nimmt eine Dunkelaufnahme und zieht sie von den folgenden Aufnahmen ab; ein zweiter Druck schaltet das gespeicherte Dunkelspektrum ohne Aufnahme aus</translation>
    </message>
    <message>
        <source>Takes a reference capture for %R, %T and absorbance; pressed again, switches the stored reference off without a capture</source>
        <translation>Nimmt eine Referenzaufnahme für %R, %T und Absorbanz; ein zweiter Druck schaltet die gespeicherte Referenz ohne Aufnahme aus</translation>
    </message>
    <message>
        <source>valid DFU file</source>
        <translation>gültige DFU-Datei</translation>
    </message>
    <message>
        <source>the file name does not end in .dfu</source>
        <translation>der Dateiname endet nicht auf .dfu</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>die Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>shorter than a DFU suffix</source>
        <translation>kürzer als ein DFU-Suffix</translation>
    </message>
    <message>
        <source>no DFU suffix signature</source>
        <translation>keine DFU-Suffix-Signatur</translation>
    </message>
    <message>
        <source>invalid DFU suffix length</source>
        <translation>ungültige DFU-Suffixlänge</translation>
    </message>
    <message>
        <source>DFU file CRC does not match</source>
        <translation>die CRC der DFU-Datei stimmt nicht</translation>
    </message>
    <message>
        <source>The DFU tool could not be started.</source>
        <translation>Das DFU-Werkzeug konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The DFU tool did not end within %L1 s and was stopped.</source>
        <translation>Das DFU-Werkzeug endete nicht innerhalb von %L1 s und wurde gestoppt.</translation>
    </message>
    <message>
        <source>The DFU tool crashed or was killed.</source>
        <translation>Das DFU-Werkzeug ist abgestürzt oder wurde beendet.</translation>
    </message>
    <message>
        <source>The DFU tool ended with exit code %1.</source>
        <translation>Das DFU-Werkzeug endete mit dem Exit-Code %1.</translation>
    </message>
    <message>
        <source>This tab has nothing to open</source>
        <translation>Dieser Reiter hat nichts zu öffnen</translation>
    </message>
    <message>
        <source>Nothing opened: only .csv, .txt and .spc files can be opened.</source>
        <translation>Nichts geöffnet: nur .csv-, .txt- und .spc-Dateien können geöffnet werden.</translation>
    </message>
    <message>
        <source>This tab has nothing to save</source>
        <translation>Dieser Reiter hat nichts zu speichern</translation>
    </message>
    <message>
        <source>Image not started: the board has not answered since the failed request</source>
        <translation>Bild nicht gestartet: die Platine hat seit der fehlgeschlagenen Anfrage nicht geantwortet</translation>
    </message>
    <message>
        <source>Row %1 of the calibration table is not a pixel and a wavelength. Nothing was written</source>
        <translation>Zeile %1 der Kalibriertabelle ist kein Pixel mit Wellenlänge. Es wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>Lambda %1 &quot;%2&quot; is not a wavelength the device can store (from 1 to %3 nm). Nothing was written</source>
        <translation>Lambda %1 „%2“ ist keine Wellenlänge, die das Gerät speichern kann (1 bis %3 nm). Es wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>Pixel %1 (%2) is beyond what the device can store (from 0 to %3). Nothing was written</source>
        <translation>Pixel %1 (%2) liegt außerhalb dessen, was das Gerät speichern kann (0 bis %3). Es wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>%1 nm (rounded from %2) at pixel %3</source>
        <translation>%1 nm (gerundet von %2) bei Pixel %3</translation>
    </message>
    <message>
        <source>%1 nm at pixel %2</source>
        <translation>%1 nm bei Pixel %2</translation>
    </message>
    <message numerus="yes">
        <source>cyclic series stopped after %n of %1 captures</source>
        <translation>
            <numerusform>Zyklische Serie nach %n von %1 Aufnahmen gestoppt</numerusform>
            <numerusform>Zyklische Serie nach %n von %1 Aufnahmen gestoppt</numerusform>
        </translation>
    </message>
    <message>
        <source>differs between graphs</source>
        <translation>unterscheidet sich zwischen den Graphen</translation>
    </message>
    <message>
        <source>not known for every graph</source>
        <translation>nicht für jeden Graphen bekannt</translation>
    </message>
    <message>
        <source>The module no longer lists the source &quot;%1&quot;: no source is selected.</source>
        <translation>Das Modul führt die Quelle „%1“ nicht mehr: Es ist keine Quelle ausgewählt.</translation>
    </message>
    <message>
        <source>connecting to board</source>
        <translation>Verbindung zur Platine wird aufgebaut</translation>
    </message>
    <message>
        <source>No password attempts are left: start the program again to try again.</source>
        <translation>Keine Passwortversuche mehr übrig: Starten Sie das Programm neu, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>The device did not confirm calibration point %1 of %2: points %1 to %2 were not stored, and nothing was saved to flash. Please try again</source>
        <translation>Das Gerät hat den Kalibrierpunkt %1 von %2 nicht bestätigt: Die Punkte %1 bis %2 wurden nicht gespeichert, und nichts wurde in den Flash geschrieben. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Unable to write calibration: device parameters not loaded yet. Please wait for the device to finish syncing and try again</source>
        <translation>Kalibrierung kann nicht geschrieben werden: Die Geräteparameter sind noch nicht geladen. Bitte warten Sie, bis das Gerät synchronisiert ist, und versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>This device is configured for %1 points, which exceeds the %2-point capacity of the flash calibration table. The device cannot be calibrated this way until that&apos;s resolved.</source>
        <translation>Dieses Gerät ist für %1 Punkte eingerichtet, mehr als die %2 Punkte, die die Kalibriertabelle im Flash fasst. Das Gerät kann so nicht kalibriert werden, bis das behoben ist.</translation>
    </message>
    <message>
        <source>Unable to write calibration: not enough data points</source>
        <translation>Kalibrierung kann nicht geschrieben werden: nicht genügend Datenpunkte</translation>
    </message>
    <message>
        <source>Calibration file does not contain enough valid points</source>
        <translation>Die Kalibrierdatei enthält nicht genügend gültige Punkte</translation>
    </message>
    <message>
        <source>Connection timed out while writing to the device</source>
        <translation>Zeitüberschreitung der Verbindung beim Schreiben auf das Gerät</translation>
    </message>
    <message>
        <source>Error : dark and capture length mismatch</source>
        <translation>Fehler: Dunkelspektrum und Aufnahme sind unterschiedlich lang</translation>
    </message>
    <message>
        <source>The device is about to capture a DARK spectrum.
</source>
        <translation>Das Gerät nimmt gleich ein DUNKEL-Spektrum auf.
</translation>
    </message>
    <message>
        <source>The device is about to capture a SOURCE spectrum.
</source>
        <translation>Das Gerät nimmt gleich ein QUELLEN-Spektrum auf.
</translation>
    </message>
    <message>
        <source>Unable to calculate polynomial. Please try again</source>
        <translation>Das Polynom kann nicht berechnet werden. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>Verbindung wird aufgebaut</translation>
    </message>
    <message>
        <source>The device was successfully calibrated</source>
        <translation>Das Gerät wurde erfolgreich kalibriert</translation>
    </message>
    <message>
        <source>Nothing saved: the graphs chosen hold no point in the units shown.</source>
        <translation>Nichts gespeichert: Die gewählten Graphen haben in den angezeigten Einheiten keinen Punkt.</translation>
    </message>
    <message>
        <source>capture not taken: no board connected</source>
        <translation>Aufnahme nicht gemacht: keine Platine verbunden</translation>
    </message>
    <message>
        <source>capture not taken: captures are paused</source>
        <translation>Aufnahme nicht gemacht: Aufnahmen sind angehalten</translation>
    </message>
    <message>
        <source>capture not taken: the light source is locked</source>
        <translation>Aufnahme nicht gemacht: die Lichtquelle ist gesperrt</translation>
    </message>
    <message>
        <source>capture not taken: the module has no source %1</source>
        <translation>Aufnahme nicht gemacht: das Modul hat keine Quelle %1</translation>
    </message>
    <message>
        <source>Live feed needs a board: none is connected.</source>
        <translation>Die Live-Ansicht braucht eine Platine: keine ist verbunden.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Opening cancelled: the chart is unchanged.</source>
        <translation>Öffnen abgebrochen: das Diagramm ist unverändert.</translation>
    </message>
    <message>
        <source>A script&apos;s capture was lost (%1); its link was closed.</source>
        <translation>Die Aufnahme eines Skripts ging verloren (%1); seine Verbindung wurde geschlossen.</translation>
    </message>
    <message>
        <source>The dark or reference asked before the run was withdrawn: ask for it again after the run.</source>
        <translation>Die vor dem Lauf angeforderte Dunkel- oder Referenzaufnahme wurde zurückgezogen: fordern Sie sie nach dem Lauf erneut an.</translation>
    </message>
    <message>
        <source>Cannot open calibration file: %1</source>
        <translation>Kalibrierdatei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>%1 is taken once the timelapse series ends.</source>
        <translation>%1 wird ausgeführt, sobald die Zeitraffer-Serie endet.</translation>
    </message>
    <message>
        <source>The auto-calibration run is taking its own dark: press DARK once it is in.</source>
        <translation>Die laufende Auto-Kalibrierung nimmt ihr eigenes Dunkelspektrum auf: Drücken Sie DARK, sobald es da ist.</translation>
    </message>
    <message>
        <source>Nothing saved: removed while the save was chosen: %1. Save again.</source>
        <translation>Nichts gespeichert: entfernt, während das Speichern gewählt wurde: %1. Speichern Sie erneut.</translation>
    </message>
    <message>
        <source>Another calibration file is being opened: open this one once it is used.</source>
        <translation>Eine andere Kalibrierdatei wird gerade geöffnet: Öffnen Sie diese, sobald jene übernommen ist.</translation>
    </message>
    <message>
        <source>The script link&apos;s port is free again: scripts can connect.</source>
        <translation>Der Port der Skriptverbindung ist wieder frei: Skripte können sich verbinden.</translation>
    </message>
    <message>
        <source>The factor at %1 nm comes out as %2, which the calibration table cannot hold.</source>
        <translation>Der Faktor bei %1 nm ergibt %2, was die Kalibriertabelle nicht aufnehmen kann.</translation>
    </message>
    <message>
        <source>capture not taken: the board has no light-source module for source %1</source>
        <translation>Aufnahme nicht gemacht: die Platine hat kein Lichtquellenmodul für Quelle %1</translation>
    </message>
    <message>
        <source>The dark came in after the exposure, gain or pixel mode changed: it is outdated and not subtracted.</source>
        <translation>Das Dunkelspektrum kam nach einer Änderung von Belichtung, Verstärkung oder Pixelmodus: Es ist veraltet und wird nicht abgezogen.</translation>
    </message>
    <message>
        <source>The reference came in after the exposure, gain or pixel mode changed: it is outdated and serves no capture.</source>
        <translation>Die Referenz kam nach einer Änderung von Belichtung, Verstärkung oder Pixelmodus: Sie ist veraltet und dient keiner Aufnahme.</translation>
    </message>
</context>
<context>
    <name>MemoryFiles</name>
    <message>
        <source>The reference covers %1 to %2 nm, but the device range needs %3 to %4 nm. Nothing was written.</source>
        <translation>Die Referenz deckt %1 bis %2 nm ab, der Bereich des Geräts braucht aber %3 bis %4 nm. Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>Point %1 of the reference gives %2 nm after %3 nm: its wavelengths must rise (or fall) from one point to the next. Nothing was written.</source>
        <translation>Punkt %1 der Referenz gibt %2 nm nach %3 nm: ihre Wellenlängen müssen von Punkt zu Punkt steigen (oder fallen). Nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No wavelength range is known yet: connect a spectrometer first.</source>
        <translation>Noch kein Wellenlängenbereich bekannt: zuerst ein Spektrometer anschließen.</translation>
    </message>
    <message>
        <source>A reference holds at most %1 points; the device range has %2.</source>
        <translation>Eine Referenz hat höchstens %1 Punkte; der Bereich des Geräts hat %2.</translation>
    </message>
    <message>
        <source>Cannot load %1: %2</source>
        <translation>%1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>a memory document holds at most %1 MiB.</source>
        <translation>ein Speicherdokument umfasst höchstens %1 MiB.</translation>
    </message>
    <message>
        <source>it is not a memory document (JSON object).</source>
        <translation>es ist kein Speicherdokument (JSON-Objekt).</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes: only its first %3 were loaded, %4 bytes were cut.</source>
        <translation>%1 enthält %2 Bytes: nur die ersten %3 wurden geladen, %4 Bytes wurden abgeschnitten.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes: padded with %3 bytes of 0xFF (erased memory) to %4.</source>
        <translation>%1 enthält %2 Bytes: mit %3 Bytes 0xFF (gelöschter Speicher) auf %4 aufgefüllt.</translation>
    </message>
    <message numerus="yes">
        <source>Point %1 of the reference (%2 nm) holds %3: a reference value must be at least 0 and at most %4 (%n point(s) in all). Nothing was written.</source>
        <translation>
            <numerusform>Punkt %1 der Referenz (%2 nm) hat den Wert %3: Ein Referenzwert muss mindestens 0 und höchstens %4 sein (%n Punkt insgesamt). Es wurde nichts geschrieben.</numerusform>
            <numerusform>Punkt %1 der Referenz (%2 nm) hat den Wert %3: Ein Referenzwert muss mindestens 0 und höchstens %4 sein (%n Punkte insgesamt). Es wurde nichts geschrieben.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ModAutorecal</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Start Auto-recalibration</source>
        <translation>Autonachkalibrierung starten</translation>
    </message>
    <message>
        <source>Average shift : </source>
        <translation>Mittlere Verschiebung: </translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Theor. λ(nm)</source>
        <translation>λ theor. (nm)</translation>
    </message>
    <message>
        <source>Meas. λ(nm)</source>
        <translation>λ gem. (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation>Δλ(nm)</translation>
    </message>
    <message>
        <source>Auto-calibration successful.
Total shift : </source>
        <translation>Autokalibrierung erfolgreich.
Gesamtverschiebung: </translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: calibration point %1 (pixel %2, %3 nm) would move to %4 nm, past the sensor width of %5 pixels, where the calibration reads %6 nm.</source>
        <translation>Neukalibrierung nicht möglich: Kalibrierpunkt %1 (Pixel %2, %3 nm) würde nach %4 nm wandern, jenseits der Sensorbreite von %5 Pixeln, wo die Kalibrierung %6 nm ergibt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: calibration point %1 (pixel %2, %3 nm) would move to %4 nm, below pixel %5, where the calibration reads %6 nm and the search starts.</source>
        <translation>Neukalibrierung nicht möglich: Kalibrierpunkt %1 (Pixel %2, %3 nm) würde nach %4 nm wandern, vor Pixel %5, wo die Kalibrierung %6 nm ergibt und die Suche beginnt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: no lamp line was found within %1 nm of %2 nm. Is the module&apos;s reference lamp lit?</source>
        <translation>Neukalibrierung nicht möglich: Keine Lampenlinie innerhalb von %1 nm um %2 nm gefunden. Leuchtet die Referenzlampe des Moduls?</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: the connection to the device was reset.</source>
        <translation>Die Auto-Kalibrierung wurde abgebrochen: Die Verbindung zum Gerät wurde zurückgesetzt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: the module has no reference source to light the lamp (source %1 of its table).</source>
        <translation>Neukalibrierung nicht möglich: Das Modul hat keine Referenzquelle, um die Lampe einzuschalten (Quelle %1 seiner Tabelle).</translation>
    </message>
    <message>
        <source>no valid dark capture came</source>
        <translation>keine gültige Dunkelaufnahme kam</translation>
    </message>
    <message>
        <source>the lamp capture did not come</source>
        <translation>die Lampenaufnahme kam nicht</translation>
    </message>
    <message>
        <source>the device&apos;s calibration was not read back</source>
        <translation>die Kalibrierung des Geräts wurde nicht zurückgelesen</translation>
    </message>
    <message>
        <source>the capture with the new calibration did not come</source>
        <translation>die Aufnahme mit der neuen Kalibrierung kam nicht</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: %1 within %2 s.</source>
        <translation>Die Auto-Kalibrierung wurde abgebrochen: %1 innerhalb von %2 s.</translation>
    </message>
    <message>
        <source>before</source>
        <translation>vorher</translation>
    </message>
    <message>
        <source>after</source>
        <translation>nachher</translation>
    </message>
    <message>
        <source>The corrected calibration was written, but the capture taken with it shows no line near %1 nm: the auto-calibration did not succeed.</source>
        <translation>Die korrigierte Kalibrierung wurde geschrieben, aber die damit aufgenommene Messung zeigt keine Linie nahe %1 nm: Die automatische Kalibrierung ist nicht gelungen.</translation>
    </message>
    <message>
        <source>The corrected calibration was written, but the lamp lines still read %1 nm off their wavelengths: the auto-calibration did not succeed.</source>
        <translation>Die korrigierte Kalibrierung wurde geschrieben, aber die Lampenlinien liegen noch %1 nm neben ihren Wellenlängen: Die automatische Kalibrierung ist nicht gelungen.</translation>
    </message>
    <message>
        <source>%1 nm (expected at %2 nm)</source>
        <translation>%1 nm (erwartet bei %2 nm)</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: the lamp lines do not read one shift off. %1 of %2 lines read %3 nm off their wavelengths; no line lies within %4 nm of where that shift puts %5.</source>
        <translation>Neukalibrierung nicht möglich: Die Lampenlinien sind nicht alle um dieselbe Verschiebung versetzt. %1 von %2 Linien liegen %3 nm neben ihren Wellenlängen; innerhalb von %4 nm der Stelle, an die diese Verschiebung %5 setzt, liegt keine Linie.</translation>
    </message>
    <message>
        <source>The previous calibration stays in force.</source>
        <translation>Die vorherige Kalibrierung bleibt in Kraft.</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: its capture did not come (%1).</source>
        <translation>Die Autokalibrierung wurde beendet: ihre Aufnahme kam nicht (%1).</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: its dark capture did not come (%1).</source>
        <translation>Die Autokalibrierung wurde beendet: ihre Dunkelaufnahme kam nicht (%1).</translation>
    </message>
</context>
<context>
    <name>ModBeerLambert</name>
    <message>
        <source>Excitation mode</source>
        <translation>Anregungsart</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Intelligente Quelle</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Name der Quelle</translation>
    </message>
    <message>
        <source>Source PWM intensity</source>
        <translation>PWM-Intensität der Quelle</translation>
    </message>
    <message>
        <source>Source PWM perdiod</source>
        <translation>PWM-Periode der Quelle</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Belichtung (ms)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Reference wavelength (nm)</source>
        <translation>Referenzwellenlänge (nm)</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>X-Einheit</translation>
    </message>
    <message>
        <source>Y unit</source>
        <translation>Y-Einheit</translation>
    </message>
    <message>
        <source>Absolute (a.u.)</source>
        <translation>Absolut (w.E.)</translation>
    </message>
    <message>
        <source>Equation:,</source>
        <translation>Gleichung:,</translation>
    </message>
    <message>
        <source>Y-intersect</source>
        <translation>y-Achsenabschnitt</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Steigung</translation>
    </message>
    <message>
        <source>R^2,</source>
        <translation>R^2,</translation>
    </message>
    <message>
        <source>Capture parameters</source>
        <translation>Aufnahmeparameter</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source>Lambda (nm)</source>
        <translation>Lambda (nm)</translation>
    </message>
    <message>
        <source>Capture the test solution</source>
        <translation>Testlösung aufnehmen</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Concentration unit</source>
        <translation>Konzentrationseinheit</translation>
    </message>
    <message>
        <source>Equation: </source>
        <translation>Gleichung: </translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>Captures</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>Regression</source>
        <translation>Regression</translation>
    </message>
    <message>
        <source>Absorbance</source>
        <translation>Extinktion</translation>
    </message>
    <message>
        <source>test solution</source>
        <translation>Testlösung</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>You are about to remove all data from the Beer-Lambert module.</source>
        <translation>Sie löschen gleich alle Daten des Beer-Lambert-Moduls.</translation>
    </message>
    <message>
        <source>Do you wish to continue ?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Save BeerLambert</source>
        <translation>Beer-Lambert speichern</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Kommagetrennte Werte</translation>
    </message>
    <message>
        <source>An error occured while opening the file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>An error occured while writing the file. Please try again</source>
        <translation>Fehler beim Schreiben der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Open Beer-Lambert</source>
        <translation>Beer-Lambert öffnen</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Diese Datei ist leer oder ungültig</translation>
    </message>
    <message>
        <source>This file is truncated: its header ends at line %1</source>
        <translation>Diese Datei ist abgeschnitten: Ihr Kopf endet in Zeile %1</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Auswahl entfernen</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>Konzentration</translation>
    </message>
    <message>
        <source>This file is too large: a calibration holds at most %1 standards in %2 KiB</source>
        <translation>Diese Datei ist zu groß: eine Kalibrierung umfasst höchstens %1 Standards in %2 KiB</translation>
    </message>
    <message>
        <source>The standards opened from a file were measured at %1 nm only: capture them again to read them at another wavelength.</source>
        <translation>Die aus einer Datei geöffneten Standards wurden nur bei %1 nm gemessen: nehmen Sie sie erneut auf, um sie bei einer anderen Wellenlänge zu lesen.</translation>
    </message>
    <message>
        <source>wavelength (nm)</source>
        <translation>Wellenlänge (nm)</translation>
    </message>
    <message>
        <source>Absorbance (a.u.)</source>
        <translation>Extinktion (w.E.)</translation>
    </message>
    <message>
        <source>opaque: no concentration</source>
        <translation>undurchlässig: keine Konzentration</translation>
    </message>
    <message>
        <source>opaque: not in the fit</source>
        <translation>undurchlässig: nicht in der Anpassung</translation>
    </message>
    <message>
        <source>reference at the dark: no concentration</source>
        <translation>Referenz auf Dunkelniveau: keine Konzentration</translation>
    </message>
    <message>
        <source>reference at the dark: not in the fit</source>
        <translation>Referenz auf Dunkelniveau: nicht in der Anpassung</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Die Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>Die letzte Zeile ist abgeschnitten (die Datei ist möglicherweise unvollständig): Sie wurde nicht gelesen.</translation>
    </message>
</context>
<context>
    <name>ModExport</name>
    <message>
        <source>Export Expert</source>
        <translation>Expertenexport</translation>
    </message>
    <message>
        <source>PATH : </source>
        <translation>PFAD: </translation>
    </message>
    <message>
        <source>Info : </source>
        <translation>Info: </translation>
    </message>
    <message>
        <source>Product Code : </source>
        <translation>Produktcode: </translation>
    </message>
    <message>
        <source>Batch :</source>
        <translation>Charge:</translation>
    </message>
    <message>
        <source>Product Name : </source>
        <translation>Produktname: </translation>
    </message>
    <message>
        <source>Instrument Serial Number : </source>
        <translation>Seriennummer des Geräts: </translation>
    </message>
    <message>
        <source>Autogenerated
Namefile : </source>
        <translation>Automatischer
Dateiname: </translation>
    </message>
    <message>
        <source>Note : </source>
        <translation>Notiz: </translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please complete all fields !</source>
        <translation>Bitte alle Felder ausfüllen!</translation>
    </message>
    <message>
        <source>EXPORT : No data to save.</source>
        <translation>EXPORT: Keine Daten zum Speichern.</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>An error occured while saving. Please try again</source>
        <translation>Fehler beim Speichern. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Save successful</source>
        <translation>Erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>a semicolon (;)</source>
        <translation>ein Semikolon (;)</translation>
    </message>
    <message>
        <source>a double quote (&quot;)</source>
        <translation>ein doppeltes Anführungszeichen (&quot;)</translation>
    </message>
    <message>
        <source>a line break</source>
        <translation>einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>The graph name &quot;%1&quot;</source>
        <translation>Der Graphname &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Product Code</source>
        <translation>Produktcode</translation>
    </message>
    <message>
        <source>Batch</source>
        <translation>Charge</translation>
    </message>
    <message>
        <source>Instrument Serial Number</source>
        <translation>Seriennummer des Geräts</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>%1 holds %2, which would shift the columns of the file: nothing was written.</source>
        <translation>%1 enthält %2, wodurch sich die Spalten der Datei verschieben würden: nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>Press &quot;...&quot; to choose the folder</source>
        <translation>Ordner mit „...“ wählen</translation>
    </message>
    <message>
        <source>Choose the folder to save in first (the &quot;...&quot; button): nothing was written.</source>
        <translation>Wählen Sie zuerst den Zielordner (Schaltfläche &quot;...&quot;): nichts wurde geschrieben.</translation>
    </message>
</context>
<context>
    <name>ModLighting</name>
    <message>
        <source>The sample has no value at %1 nm (its reference holds no light there): its colour cannot be computed. Take a reference with light over 380-780 nm.</source>
        <translation>Die Probe hat bei %1 nm keinen Wert (ihre Referenz erhält dort kein Licht): ihre Farbe kann nicht berechnet werden. Nehmen Sie eine Referenz mit Licht über 380-780 nm auf.</translation>
    </message>
    <message>
        <source>No sample to save: capture or open one first.</source>
        <translation>Keine Probe zu speichern: zuerst eine aufnehmen oder öffnen.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Capture controls</source>
        <translation>Aufnahmesteuerung</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source>Degree : </source>
        <translation>Grad: </translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>Illuminant type : </source>
        <translation>Lichtart: </translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Delta E measurements</source>
        <translation>Delta-E-Messungen</translation>
    </message>
    <message>
        <source>Delta E 1976</source>
        <translation>Delta E 1976</translation>
    </message>
    <message>
        <source>Delta E 2000</source>
        <translation>Delta E 2000</translation>
    </message>
    <message>
        <source>CIE 1976</source>
        <translation>CIE 1976</translation>
    </message>
    <message>
        <source>CIE 1960</source>
        <translation>CIE 1960</translation>
    </message>
    <message>
        <source>CRI</source>
        <translation>CRI</translation>
    </message>
    <message>
        <source>Illuminant</source>
        <translation>Lichtart</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>Grad</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Probe</translation>
    </message>
    <message>
        <source>X,Y,Z</source>
        <translation>X,Y,Z</translation>
    </message>
    <message>
        <source>x,y</source>
        <translation>x,y</translation>
    </message>
    <message>
        <source>R,G,B</source>
        <translation>R,G,B</translation>
    </message>
    <message>
        <source>u,v</source>
        <translation>u,v</translation>
    </message>
    <message>
        <source>u&apos;,v&apos;</source>
        <translation>u&apos;,v&apos;</translation>
    </message>
    <message>
        <source>CCT</source>
        <translation>CCT</translation>
    </message>
    <message>
        <source>L,a,b</source>
        <translation>L,a,b</translation>
    </message>
    <message>
        <source>L,C,H</source>
        <translation>L,C,H</translation>
    </message>
    <message>
        <source>An error occured</source>
        <translation>Ein Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Diese Datei ist leer oder ungültig</translation>
    </message>
    <message>
        <source>An error occured while opening the file</source>
        <translation>Fehler beim Öffnen der Datei</translation>
    </message>
    <message>
        <source>Open lighting data file</source>
        <translation>Farbmessdatei öffnen</translation>
    </message>
    <message>
        <source>All supported formats</source>
        <translation>Alle unterstützten Formate</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Kommagetrennte Werte</translation>
    </message>
    <message>
        <source>Save graph as...</source>
        <translation>Graph speichern unter...</translation>
    </message>
    <message>
        <source>Lighting data</source>
        <translation>Farbmessdaten</translation>
    </message>
    <message>
        <source>Connect a board.</source>
        <translation>Schließen Sie eine Platine an.</translation>
    </message>
    <message>
        <source>Take a dark (DARK on the Spectrum tab).</source>
        <translation>Nehmen Sie ein Dunkelspektrum auf (DARK im Spektrum-Tab).</translation>
    </message>
    <message>
        <source>Take a reference (REFERENCE on the Spectrum tab).</source>
        <translation>Nehmen Sie eine Referenz auf (REFERENCE im Spektrum-Tab).</translation>
    </message>
    <message>
        <source>Capture a new sample</source>
        <translation>Neue Probe aufnehmen</translation>
    </message>
    <message>
        <source>Capture needs:</source>
        <translation>Die Aufnahme benötigt:</translation>
    </message>
    <message>
        <source>The reference reads 0 everywhere: the sample cannot be measured against it. Take a reference with the light on.</source>
        <translation>Die Referenz ist überall 0: die Probe kann nicht an ihr gemessen werden. Nehmen Sie eine Referenz bei eingeschaltetem Licht auf.</translation>
    </message>
    <message>
        <source>The sample reads 0 against the reference everywhere: it has no colour.</source>
        <translation>Die Probe ist gegenüber der Referenz überall 0: sie hat keine Farbe.</translation>
    </message>
    <message>
        <source>Wait for the capture asked before.</source>
        <translation>Warten Sie auf die zuvor angeforderte Aufnahme.</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Die Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>The last line is cut short (the file may be incomplete): it was not read.</source>
        <translation>Die letzte Zeile ist abgeschnitten (die Datei ist möglicherweise unvollständig): Sie wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>it has no line feeds: each line of a colorimetry file ends with one.</source>
        <translation>es enthält keine Zeilenumbrüche: Jede Zeile einer Farbmessdatei endet mit einem Zeilenumbruch.</translation>
    </message>
    <message>
        <source>Another file is being opened: open this one once it is shown.</source>
        <translation>Eine andere Datei wird gerade geöffnet: Öffnen Sie diese, sobald jene angezeigt wird.</translation>
    </message>
    <message>
        <source>This file cannot be read: %1</source>
        <translation>Diese Datei kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>ModPython</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Open Python script</source>
        <translation>Python-Skript öffnen</translation>
    </message>
    <message>
        <source>Python scripts (*.py)</source>
        <translation>Python-Skripte (*.py)</translation>
    </message>
</context>
<context>
    <name>ModSmartSource</name>
    <message>
        <source>The source table of the module memory cannot be read (record version %1): no source is shown.</source>
        <translation>Die Quellentabelle des Modulspeichers ist unlesbar (Datensatzversion %1): es wird keine Quelle angezeigt.</translation>
    </message>
    <message>
        <source>The source table of the module memory cannot be read (record version %1): its sources cannot be edited.</source>
        <translation>Die Quellentabelle des Modulspeichers ist unlesbar (Datensatzversion %1): ihre Quellen können nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>The reference material was not written: the module did not send its reference area.</source>
        <translation>Das Referenzmaterial wurde nicht geschrieben: das Modul hat seinen Referenzbereich nicht gesendet.</translation>
    </message>
    <message>
        <source>The reference material was not written: %1.</source>
        <translation>Das Referenzmaterial wurde nicht geschrieben: %1.</translation>
    </message>
    <message>
        <source>The reference material runs past the part of the module memory read.</source>
        <translation>Das Referenzmaterial reicht über den gelesenen Teil des Modulspeichers hinaus.</translation>
    </message>
    <message>
        <source>Source table unreadable</source>
        <translation>Quellentabelle unlesbar</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Read Module EEPROM</source>
        <translation>Modul-EEPROM lesen</translation>
    </message>
    <message>
        <source>Load configuration file</source>
        <translation>Konfigurationsdatei laden</translation>
    </message>
    <message>
        <source>Write module EEPROM</source>
        <translation>Modul-EEPROM schreiben</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation>Deskriptor</translation>
    </message>
    <message>
        <source>SAVE CHANGES</source>
        <translation>ÄNDERUNGEN SPEICHERN</translation>
    </message>
    <message>
        <source>Module Name</source>
        <translation>Modulname</translation>
    </message>
    <message>
        <source>Module Comment</source>
        <translation>Modulkommentar</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Number of sources</source>
        <translation>Anzahl der Quellen</translation>
    </message>
    <message>
        <source>Module type ID</source>
        <translation>Modultyp-ID</translation>
    </message>
    <message>
        <source>EEPROM Version</source>
        <translation>EEPROM-Version</translation>
    </message>
    <message>
        <source>EEPROM Valid</source>
        <translation>EEPROM gültig</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Quellen</translation>
    </message>
    <message>
        <source>Current Source</source>
        <translation>Aktuelle Quelle</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Name der Quelle</translation>
    </message>
    <message>
        <source>Total used time</source>
        <translation>Gesamte Betriebszeit</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Number of LEDs</source>
        <translation>Anzahl der LEDs</translation>
    </message>
    <message>
        <source>Channel current (mA)</source>
        <translation>Kanalstrom (mA)</translation>
    </message>
    <message>
        <source>Trigger button</source>
        <translation>Auslösetaste</translation>
    </message>
    <message>
        <source>Button 1</source>
        <translation>Taste 1</translation>
    </message>
    <message>
        <source>Button 2</source>
        <translation>Taste 2</translation>
    </message>
    <message>
        <source>Preheat</source>
        <translation>Vorheizen</translation>
    </message>
    <message>
        <source>min (ms)</source>
        <translation>min (ms)</translation>
    </message>
    <message>
        <source>max (ms)</source>
        <translation>max (ms)</translation>
    </message>
    <message>
        <source>Inactivity timeout (ms)</source>
        <translation>Inaktivitätszeit (ms)</translation>
    </message>
    <message>
        <source>PWM</source>
        <translation>PWM</translation>
    </message>
    <message>
        <source>Force enabled</source>
        <translation>Immer aktiv</translation>
    </message>
    <message>
        <source>% min (0-100)</source>
        <translation>% min (0-100)</translation>
    </message>
    <message>
        <source>% max (0-100)</source>
        <translation>% max (0-100)</translation>
    </message>
    <message>
        <source>Default %</source>
        <translation>Standard-%</translation>
    </message>
    <message>
        <source>Period min (µs)</source>
        <translation>Periode min (µs)</translation>
    </message>
    <message>
        <source>Period max (µs)</source>
        <translation>Periode max (µs)</translation>
    </message>
    <message>
        <source>Default period (µs)</source>
        <translation>Standardperiode (µs)</translation>
    </message>
    <message>
        <source>DAC</source>
        <translation>DAC</translation>
    </message>
    <message>
        <source>Default %              </source>
        <translation>Standard-%</translation>
    </message>
    <message>
        <source>DAC Coefficientss (low degree first)</source>
        <translation>DAC-Koeffizienten (niedrigster Grad zuerst)</translation>
    </message>
    <message>
        <source>Multi-exposure</source>
        <translation>Mehrfachbelichtung</translation>
    </message>
    <message>
        <source>Current source</source>
        <translation>Aktuelle Quelle</translation>
    </message>
    <message>
        <source>Target camera</source>
        <translation>Zielkamera</translation>
    </message>
    <message>
        <source>Force Multi-exposure</source>
        <translation>Mehrfachbelichtung erzwingen</translation>
    </message>
    <message>
        <source>Number of zones</source>
        <translation>Anzahl der Zonen</translation>
    </message>
    <message>
        <source>Number of repetitions</source>
        <translation>Anzahl der Wiederholungen</translation>
    </message>
    <message>
        <source>Reference material</source>
        <translation>Referenzmaterial</translation>
    </message>
    <message>
        <source>Current Spectrum</source>
        <translation>Aktuelles Spektrum</translation>
    </message>
    <message>
        <source>Read from memory</source>
        <translation>Aus dem Speicher lesen</translation>
    </message>
    <message>
        <source>Write from file</source>
        <translation>Aus Datei schreiben</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>Roh</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Source </source>
        <translation>Quelle </translation>
    </message>
    <message>
        <source>Text document</source>
        <translation>Textdokument</translation>
    </message>
    <message>
        <source>Raw binary</source>
        <translation>Rohe Binärdaten</translation>
    </message>
    <message>
        <source>Gain (mdB)</source>
        <translation>Verstärkung (mdB)</translation>
    </message>
    <message>
        <source>Exposure (µs)</source>
        <translation>Belichtung (µs)</translation>
    </message>
    <message>
        <source>Start (nm)</source>
        <translation>Anfang (nm)</translation>
    </message>
    <message>
        <source>Zone %1</source>
        <translation>Zone %1</translation>
    </message>
    <message>
        <source>A module memory holds at most %1 sources.</source>
        <translation>Ein Modulspeicher fasst höchstens %1 Quellen.</translation>
    </message>
    <message>
        <source>Save memory as...</source>
        <translation>Speicher speichern unter...</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Open memory file</source>
        <translation>Speicherdatei öffnen</translation>
    </message>
    <message>
        <source>An error occured while opening the file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>A reference holds at most 2048 points.</source>
        <translation>Eine Referenz hat höchstens 2048 Punkte.</translation>
    </message>
    <message>
        <source>Open reference file</source>
        <translation>Referenzdatei öffnen</translation>
    </message>
    <message>
        <source>Veltranova file (*.csv)</source>
        <translation>Veltranova-Datei (*.csv)</translation>
    </message>
    <message>
        <source>Unable to open the reference spectrum file</source>
        <translation>Die Referenzspektrumdatei kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Writing module memory: %1 of %2 bytes</source>
        <translation>Modulspeicher wird geschrieben: %1 von %2 Bytes</translation>
    </message>
    <message>
        <source>Reading module memory: %1 of %2 bytes</source>
        <translation>Modulspeicher wird gelesen: %1 von %2 Bytes</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>nicht gesetzt</translation>
    </message>
    <message>
        <source>uninitialized</source>
        <translation>nicht initialisiert</translation>
    </message>
    <message>
        <source>uninitialized module</source>
        <translation>nicht initialisiertes Modul</translation>
    </message>
    <message>
        <source>Gain (lin)</source>
        <translation>Verstärkung (lin)</translation>
    </message>
    <message>
        <source>Gain (dB)</source>
        <translation>Verstärkung (dB)</translation>
    </message>
    <message>
        <source>%1 was not saved: %2. A backup holds only memory read from the module.</source>
        <translation>%1 wurde nicht gespeichert: %2. Eine Sicherung enthält nur aus dem Modul gelesenen Speicher.</translation>
    </message>
    <message>
        <source>The module memory is not valid: a write to it did not finish. Write it again.</source>
        <translation>Der Modulspeicher ist nicht gültig: ein Schreibvorgang wurde nicht beendet. Schreiben Sie ihn erneut.</translation>
    </message>
    <message>
        <source>The module memory was written: %1 bytes sent.</source>
        <translation>Der Modulspeicher wurde geschrieben: %1 Bytes gesendet.</translation>
    </message>
    <message>
        <source>the board went away</source>
        <translation>die Platine wurde getrennt</translation>
    </message>
    <message>
        <source>the module did not send all of its memory</source>
        <translation>das Modul hat nicht seinen ganzen Speicher gesendet</translation>
    </message>
    <message>
        <source>the module memory could not be read</source>
        <translation>der Modulspeicher konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>the module memory read timed out</source>
        <translation>das Lesen des Modulspeichers hat zu lange gedauert</translation>
    </message>
    <message>
        <source>the module memory read failed</source>
        <translation>das Lesen des Modulspeichers ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the module memory is valid again.</source>
        <translation>Das zuvor nicht abgeschlossene Schreiben ist beendet: Der Modulspeicher ist wieder gültig.</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the module memory and its reference material are valid again.</source>
        <translation>Das zuvor nicht abgeschlossene Schreiben ist beendet: Der Modulspeicher und sein Referenzmaterial sind wieder gültig.</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the reference material it was writing was sent again whole and is valid again.</source>
        <translation>Das zuvor nicht abgeschlossene Schreiben ist beendet: Das Referenzmaterial, das es schrieb, wurde vollständig neu gesendet und ist wieder gültig.</translation>
    </message>
    <message>
        <source>The module memory stays marked unfinished: the write that did not finish before may have left its reference material partly written.</source>
        <translation>Der Modulspeicher bleibt als unvollständig markiert: Das zuvor nicht abgeschlossene Schreiben hat sein Referenzmaterial womöglich nur teilweise geschrieben.</translation>
    </message>
    <message>
        <source>Write the whole module memory (Write module EEPROM), or import the reference material again, to finish it.</source>
        <translation>Schreiben Sie den ganzen Modulspeicher (Modul-EEPROM schreiben) oder importieren Sie das Referenzmaterial erneut, um das Schreiben abzuschließen.</translation>
    </message>
    <message>
        <source>Import the reference material again to finish it.</source>
        <translation>Importieren Sie das Referenzmaterial erneut, um das Schreiben abzuschließen.</translation>
    </message>
    <message>
        <source>the zone count</source>
        <translation>die Anzahl der Zonen</translation>
    </message>
    <message>
        <source>the repetition count</source>
        <translation>die Anzahl der Wiederholungen</translation>
    </message>
    <message>
        <source>This multi-exposure block holds values beyond what the tab takes, kept as they are: %1.</source>
        <translation>Dieser Mehrfachbelichtungsblock enthält Werte außerhalb dessen, was der Reiter annimmt; sie bleiben unverändert: %1.</translation>
    </message>
    <message>
        <source>the force flag %1</source>
        <translation>das Erzwingen-Kennzeichen %1</translation>
    </message>
    <message>
        <source>zone %1&apos;s setting number %2</source>
        <translation>die Einstellungsnummer %2 der Zone %1</translation>
    </message>
    <message>
        <source>zone %1&apos;s gain %2 mdB</source>
        <translation>die Verstärkung %2 mdB der Zone %1</translation>
    </message>
    <message>
        <source>The module memory was not written: %1.</source>
        <translation>Der Modulspeicher wurde nicht geschrieben: %1.</translation>
    </message>
</context>
<context>
    <name>ModTimelapse</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Capture settings</source>
        <translation>Aufnahmeeinstellungen</translation>
    </message>
    <message>
        <source>Burst</source>
        <translation>Serie</translation>
    </message>
    <message>
        <source>Autosave packets</source>
        <translation>Pakete automatisch speichern</translation>
    </message>
    <message>
        <source>Number of packets</source>
        <translation>Anzahl der Pakete</translation>
    </message>
    <message>
        <source>Packet interval</source>
        <translation>Paketintervall</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Number of captures</source>
        <translation>Anzahl der Aufnahmen</translation>
    </message>
    <message>
        <source>Capture interval</source>
        <translation>Aufnahmeintervall</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Single Spectrum</source>
        <translation>Einzelspektrum</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Zeitverlauf</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Wellenlänge</translation>
    </message>
    <message>
        <source>Point Selection</source>
        <translation>Punktauswahl</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolut</translation>
    </message>
    <message>
        <source>%R</source>
        <translation>%R</translation>
    </message>
    <message>
        <source>%T</source>
        <translation>%T</translation>
    </message>
    <message>
        <source>Absorbance</source>
        <translation>Extinktion</translation>
    </message>
    <message>
        <source>reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>No filename. Please try again</source>
        <translation>Kein Dateiname. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte erneut versuchen</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Diese Datei ist leer oder ungültig</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Kommagetrennte Werte</translation>
    </message>
    <message>
        <source>Text spectral file</source>
        <translation>Spektrum-Textdatei</translation>
    </message>
    <message>
        <source>Spectroscopic file format</source>
        <translation>Spektroskopisches Dateiformat</translation>
    </message>
    <message>
        <source>Save graph as...</source>
        <translation>Graph speichern unter...</translation>
    </message>
    <message>
        <source>Open timelapse</source>
        <translation>Zeitraffer öffnen</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Chose a file prefix</source>
        <translation>Dateipräfix wählen</translation>
    </message>
    <message>
        <source>prefix :</source>
        <translation>Präfix:</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Absolute (a.u.)</source>
        <translation>Absolut (w.E.)</translation>
    </message>
    <message>
        <source>Excitation mode</source>
        <translation>Anregungsart</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Name der Quelle</translation>
    </message>
    <message>
        <source>Source PWM intensity</source>
        <translation>PWM-Intensität der Quelle</translation>
    </message>
    <message>
        <source>Source PWM perdiod</source>
        <translation>PWM-Periode der Quelle</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Belichtung (ms)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>X-Einheit</translation>
    </message>
    <message>
        <source>Y unit</source>
        <translation>Y-Einheit</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamik</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>Capture mode</source>
        <translation>Aufnahmemodus</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Zeitraffer</translation>
    </message>
    <message>
        <source>Captures per packet</source>
        <translation>Aufnahmen pro Paket</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>mn</source>
        <translation>min</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Invalid prefix. The prefix cannot contain any of the following characters:</source>
        <translation>Ungültiges Präfix. Das Präfix darf keines der folgenden Zeichen enthalten:</translation>
    </message>
    <message>
        <source>capture</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>No capture yet: start a series or open a file.</source>
        <translation>Noch keine Aufnahme: Starten Sie eine Serie oder öffnen Sie eine Datei.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Opening cancelled: the series shown is unchanged.</source>
        <translation>Öffnen abgebrochen: Die angezeigte Serie ist unverändert.</translation>
    </message>
    <message>
        <source>This file holds %1 captures: at most %2 can be opened.</source>
        <translation>Diese Datei enthält %1 Aufnahmen: Höchstens %2 können geöffnet werden.</translation>
    </message>
    <message>
        <source>This file holds more than %1 values in all: at most that many can be opened.</source>
        <translation>Diese Datei enthält insgesamt mehr als %1 Werte: Höchstens so viele können geöffnet werden.</translation>
    </message>
    <message>
        <source>The timelapse series is full (%1 values, about %2): no further capture joins it. Save it, then clear it to go on.</source>
        <translation>Die Zeitraffer-Serie ist voll (%1 Werte, etwa %2): Keine weitere Aufnahme kommt hinzu. Speichern Sie sie und leeren Sie sie, um fortzufahren.</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Saving cancelled: nothing was saved, the file there is as it was.</source>
        <translation>Speichern abgebrochen: Nichts wurde gespeichert, die vorhandene Datei ist unverändert.</translation>
    </message>
    <message>
        <source>The timelapse series stopped: a capture did not come (%1).</source>
        <translation>Die Zeitreihe wurde beendet: eine Aufnahme kam nicht (%1).</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Die Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>Die letzte Zeile ist abgeschnitten (die Datei ist möglicherweise unvollständig): Sie wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The timelapse series is in pixel mode: a capture on another axis does not join it. Clear the series to start one on that axis.</source>
        <translation>Die Zeitraffer-Serie ist im Pixelmodus: Eine Aufnahme auf einer anderen Achse kommt nicht hinzu. Leeren Sie die Serie, um eine auf dieser Achse zu beginnen.</translation>
    </message>
    <message>
        <source>The timelapse series is on the wavelength axis: a capture on another axis does not join it. Clear the series to start one on that axis.</source>
        <translation>Die Zeitraffer-Serie liegt auf der Wellenlängenachse: Eine Aufnahme auf einer anderen Achse kommt nicht hinzu. Leeren Sie die Serie, um eine auf dieser Achse zu beginnen.</translation>
    </message>
</context>
<context>
    <name>ModuleMemoryTransfer</name>
    <message>
        <source>A read operation is already in progress. Please wait.</source>
        <translation>Ein Lesevorgang läuft bereits. Bitte warten.</translation>
    </message>
    <message>
        <source>Unable to request the module memory read.</source>
        <translation>Das Lesen des Modulspeichers kann nicht angefordert werden.</translation>
    </message>
    <message>
        <source>Reading module memory. This might take a few seconds...</source>
        <translation>Modulspeicher wird gelesen. Das kann einige Sekunden dauern...</translation>
    </message>
    <message>
        <source>The module memory read timed out: the board did not complete the transfer.</source>
        <translation>Zeitüberschreitung beim Lesen des Modulspeichers: Die Platine hat die Übertragung nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>Error while checkign binary data : empty binary</source>
        <translation>Fehler bei der Prüfung der Binärdaten: keine Daten</translation>
    </message>
    <message>
        <source>Unable to start the module memory write.</source>
        <translation>Das Schreiben des Modulspeichers kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The module memory write failed at address 0x%1.</source>
        <translation>Das Schreiben des Modulspeichers ist an Adresse 0x%1 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The module memory write could not be ended.</source>
        <translation>Das Schreiben des Modulspeichers konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>A write operation is already in progress. Please wait.</source>
        <translation>Ein Schreibvorgang läuft bereits. Bitte warten.</translation>
    </message>
    <message>
        <source>Nothing of that part of the module memory was read or edited: nothing was written.</source>
        <translation>Von diesem Teil des Modulspeichers wurde nichts gelesen oder bearbeitet: nichts wurde geschrieben.</translation>
    </message>
    <message>
        <source>The module memory has not been read: read it before writing it.</source>
        <translation>Der Modulspeicher wurde nicht gelesen: lesen Sie ihn vor dem Schreiben.</translation>
    </message>
    <message>
        <source>The module memory read failed: the board sent the byte at address 0x%1 twice.</source>
        <translation>Das Lesen des Modulspeichers ist fehlgeschlagen: Die Platine hat das Byte an Adresse 0x%1 zweimal gesendet.</translation>
    </message>
</context>
<context>
    <name>OrlaChart</name>
    <message>
        <source>The reference holds no light above the dark: %T, %R and absorbance have no value.</source>
        <translation>Die Referenz hat kein Licht über dem Dunkel: %T, %R und Extinktion haben keinen Wert.</translation>
    </message>
    <message>
        <source>The reference holds no light above the dark at %1 of its %2 points: %T, %R and absorbance have no value there.</source>
        <translation>Die Referenz hat an %1 ihrer %2 Punkte kein Licht über dem Dunkel: %T, %R und Extinktion haben dort keinen Wert.</translation>
    </message>
    <message>
        <source>wavelength (nm)</source>
        <translation>Wellenlänge (nm)</translation>
    </message>
    <message>
        <source>Intensity (a.u.)</source>
        <translation>Intensität (w.E.)</translation>
    </message>
    <message>
        <source>Rename graph</source>
        <translation>Graph umbenennen</translation>
    </message>
    <message>
        <source>Impossible de nommer un graph &quot;globalreference&quot;. Veuillez saisir un autre nom.</source>
        <translation>Ein Graph darf nicht „globalreference“ heißen. Bitte einen anderen Namen eingeben.</translation>
    </message>
    <message>
        <source>Impossible de nommer un graph &quot;capture&quot;. Veuillez saisir un autre nom.</source>
        <translation>Ein Graph darf nicht „capture“ heißen. Bitte einen anderen Namen eingeben.</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>neuer Name:</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Set X Axis view</source>
        <translation>Ansicht der X-Achse</translation>
    </message>
    <message>
        <source>Xmin</source>
        <translation>Xmin</translation>
    </message>
    <message>
        <source>Xmax</source>
        <translation>Xmax</translation>
    </message>
    <message>
        <source>Laser wavelength (nm)</source>
        <translation>Laserwellenlänge (nm)</translation>
    </message>
    <message>
        <source>Set Y Axis view</source>
        <translation>Ansicht der Y-Achse</translation>
    </message>
    <message>
        <source>Ymin</source>
        <translation>Ymin</translation>
    </message>
    <message>
        <source>Ymax</source>
        <translation>Ymax</translation>
    </message>
    <message>
        <source>Rename label</source>
        <translation>Beschriftung umbenennen</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Neuer Name</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>Kontextmenü</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Set as global reference</source>
        <translation>Als globale Referenz setzen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Send to Colorimetry module</source>
        <translation>An das Farbmessmodul senden</translation>
    </message>
    <message>
        <source>Send to Processing</source>
        <translation>An die Verarbeitung senden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>No one capture/spectre are selected.</source>
        <translation>Keine Aufnahme und kein Spektrum ausgewählt.</translation>
    </message>
    <message>
        <source>Set legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>wave number (cm⁻¹)</source>
        <translation>Wellenzahl (cm⁻¹)</translation>
    </message>
    <message>
        <source>Raman shift (cm⁻¹)</source>
        <translation>Raman-Verschiebung (cm⁻¹)</translation>
    </message>
    <message>
        <source>Intensity (%)</source>
        <translation>Intensität (%)</translation>
    </message>
    <message>
        <source>Save pdf</source>
        <translation>PDF speichern</translation>
    </message>
    <message>
        <source>pdf file (*.pdf)</source>
        <translation>PDF-Datei (*.pdf)</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Probe</translation>
    </message>
    <message>
        <source>Analysis Report</source>
        <translation>Analysebericht</translation>
    </message>
    <message>
        <source>FWHM</source>
        <translation>FWHM</translation>
    </message>
    <message>
        <source>Absorbance</source>
        <translation>Absorbanz</translation>
    </message>
    <message numerus="yes">
        <source>+ %n more</source>
        <translation>
            <numerusform>+ %n weiterer</numerusform>
            <numerusform>+ %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>The global reference serves no spectrum: its x unit is neither the captures&apos; nor that of a spectrum shown.</source>
        <translation>Die globale Referenz dient keinem Spektrum: Ihre x-Einheit ist weder die der Aufnahmen noch die eines angezeigten Spektrums.</translation>
    </message>
</context>
<context>
    <name>OverloadMarker</name>
    <message>
        <source>OVERLOAD</source>
        <translation>ÜBERSTEUERT</translation>
    </message>
</context>
<context>
    <name>PassDialog</name>
    <message>
        <source>Password :</source>
        <translation>Passwort:</translation>
    </message>
</context>
<context>
    <name>PreheatCycle</name>
    <message>
        <source>Preheat cycle unnecessary</source>
        <translation>Vorheizen nicht nötig</translation>
    </message>
    <message>
        <source>Starting preheat cycle. Please wait</source>
        <translation>Vorheizen beginnt. Bitte warten</translation>
    </message>
    <message>
        <source>Preheat cycle in progress. Please wait</source>
        <translation>Vorheizen läuft. Bitte warten</translation>
    </message>
    <message>
        <source>Source disabled</source>
        <translation>Quelle ausgeschaltet</translation>
    </message>
</context>
<context>
    <name>PyLink</name>
    <message>
        <source>port %1 cannot be used (%2)</source>
        <translation>Port %1 kann nicht verwendet werden (%2)</translation>
    </message>
    <message>
        <source>port %1 is taken by another user (uid %2)</source>
        <translation>Port %1 ist von einem anderen Benutzer belegt (UID %2)</translation>
    </message>
    <message>
        <source>port %1 is taken by another program of this user</source>
        <translation>Port %1 ist von einem anderen Programm dieses Benutzers belegt</translation>
    </message>
    <message>
        <source>port %1 is taken</source>
        <translation>Port %1 ist belegt</translation>
    </message>
    <message>
        <source>The script link is unavailable: %1; it is tried again every %2 s until it is free. Or choose another port with the environment variable %3.</source>
        <translation>Die Skriptverbindung ist nicht verfügbar: %1; sie wird alle %2 s erneut versucht, bis der Port frei ist. Oder wählen Sie mit der Umgebungsvariable %3 einen anderen Port.</translation>
    </message>
</context>
<context>
    <name>PythonScriptHandler</name>
    <message>
        <source>Starting user script : </source>
        <translation>Benutzerskript wird gestartet: </translation>
    </message>
    <message>
        <source>Script kill requested</source>
        <translation>Beenden des Skripts angefordert</translation>
    </message>
    <message>
        <source>Script stopped</source>
        <translation>Skript angehalten</translation>
    </message>
    <message>
        <source>Script crashed</source>
        <translation>Skript abgestürzt</translation>
    </message>
    <message>
        <source>Script finished with exit code %1</source>
        <translation>Skript beendet mit Exit-Code %1</translation>
    </message>
    <message>
        <source>Script finished</source>
        <translation>Skript beendet</translation>
    </message>
</context>
<context>
    <name>RamanCalibrationEngine</name>
    <message>
        <source>Raman recalibration successful.
Laser Wavelength: </source>
        <translation>Raman-Nachkalibrierung erfolgreich.
Laserwellenlänge: </translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>the run was stopped</source>
        <translation>der Lauf wurde abgebrochen</translation>
    </message>
    <message>
        <source>Raman recalibration couldn&apos;t complete: %1.</source>
        <translation>Die Raman-Nachkalibrierung konnte nicht abgeschlossen werden: %1.</translation>
    </message>
    <message>
        <source>the capture is flat: it shows no line</source>
        <translation>die Aufnahme ist flach: sie zeigt keine Linie</translation>
    </message>
    <message>
        <source>the device has no laser wavelength</source>
        <translation>das Gerät hat keine Laserwellenlänge</translation>
    </message>
    <message>
        <source>no peak was found in the capture</source>
        <translation>in der Aufnahme wurde kein Peak gefunden</translation>
    </message>
    <message>
        <source>no peak was found at a Raman shift of %1 cm-1 or more</source>
        <translation>bei einer Raman-Verschiebung von %1 cm-1 oder mehr wurde kein Peak gefunden</translation>
    </message>
    <message>
        <source>refused: the peak nearest %1 cm-1 would move the laser wavelength by %2 nm, the limit is %3 nm</source>
        <translation>abgelehnt: der Peak, der %1 cm-1 am nächsten liegt, würde die Laserwellenlänge um %2 nm verschieben, die Grenze ist %3 nm</translation>
    </message>
</context>
<context>
    <name>ReadableFile</name>
    <message>
        <source>it is a folder, not a file.</source>
        <translation>es ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a file.</source>
        <translation>es ist eine benannte Pipe (FIFO), keine Datei.</translation>
    </message>
    <message>
        <source>it is a device, not a file.</source>
        <translation>es ist ein Gerät, keine Datei.</translation>
    </message>
    <message>
        <source>it is a socket, not a file.</source>
        <translation>es ist ein Socket, keine Datei.</translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation>es ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>it is larger than %1 KiB, more than such a file holds.</source>
        <translation>es ist größer als %1 KiB, mehr als eine solche Datei enthält.</translation>
    </message>
</context>
<context>
    <name>Rs232Controller</name>
    <message>
        <source>Raman Laser Controls</source>
        <translation>Raman-Lasersteuerung</translation>
    </message>
    <message>
        <source>Laser emission</source>
        <translation>Laseremission</translation>
    </message>
    <message>
        <source>Power (%)</source>
        <translation>Leistung (%)</translation>
    </message>
</context>
<context>
    <name>SourcesBox</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Source %1</source>
        <translation>Quelle %1</translation>
    </message>
</context>
<context>
    <name>SpcFile</name>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Die Datei enthält %1 Bytes; höchstens %2 MiB können geöffnet werden.</translation>
    </message>
    <message>
        <source>The file holds %1 points; at most %2 can be opened.</source>
        <translation>Die Datei enthält %1 Punkte; höchstens %2 können geöffnet werden.</translation>
    </message>
    <message>
        <source>The file holds no point with finite numbers: nothing imported.</source>
        <translation>Die Datei enthält keinen Punkt mit endlichen Zahlen: nichts importiert.</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Fehler beim Öffnen der Datei. Bitte versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>Points skipped because they are not finite numbers: %1</source>
        <translation>Übersprungene Punkte, weil sie keine endlichen Zahlen sind: %1</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Die Datei kann nicht geöffnet werden: %1</translation>
    </message>
</context>
<context>
    <name>SpectroTabWidget</name>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Zeitraffer</translation>
    </message>
    <message>
        <source>Beer-Lambert</source>
        <translation>Beer-Lambert</translation>
    </message>
    <message>
        <source>Colorimetry</source>
        <translation>Farbmessung</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Intelligente Quelle</translation>
    </message>
    <message>
        <source>Python</source>
        <translation>Python</translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Autokalibrierung</translation>
    </message>
</context>
<context>
    <name>SpectrumImporter</name>
    <message>
        <source>Rows skipped because their x is not a number: %1</source>
        <translation>Zeilen übersprungen, weil ihr x keine Zahl ist: %1</translation>
    </message>
    <message>
        <source>Values skipped because they are not numbers: %1</source>
        <translation>Werte übersprungen, weil sie keine Zahlen sind: %1</translation>
    </message>
    <message>
        <source>The file has %1 columns; at most %2 can be opened.</source>
        <translation>Die Datei hat %1 Spalten; höchstens %2 können geöffnet werden.</translation>
    </message>
    <message>
        <source>The file has more than %1 values; it cannot be opened.</source>
        <translation>Die Datei hat mehr als %1 Werte; sie kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Die Datei enthält %1 Bytes; höchstens %2 MiB können geöffnet werden.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Die Datei ist leer.</translation>
    </message>
    <message>
        <source>No column line was found: a title line, an empty line, then the column line &quot;x,&quot; followed by the column names.</source>
        <translation>Keine Spaltenzeile gefunden: erwartet werden eine Titelzeile, eine leere Zeile und dann die Spaltenzeile &quot;x,&quot; mit den Spaltennamen.</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>Die letzte Zeile ist abgeschnitten (die Datei ist möglicherweise unvollständig): Sie wurde nicht gelesen.</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Die Datei kann nicht geöffnet werden: %1</translation>
    </message>
</context>
<context>
    <name>SubModSecondOrder</name>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Second Order Lower Bound (px) SO_LB</source>
        <translation>Untergrenze zweite Ordnung (px) SO_LB</translation>
    </message>
    <message>
        <source>Second Order Upper Bound (px) SO_UB</source>
        <translation>Obergrenze zweite Ordnung (px) SO_UB</translation>
    </message>
    <message>
        <source>First order to second order scaling ratio SO_W / FO_W</source>
        <translation>Skalierungsverhältnis erste zu zweiter Ordnung SO_W / FO_W</translation>
    </message>
    <message>
        <source>First Order AOI Center (px)</source>
        <translation>Mitte des Messbereichs erste Ordnung (px)</translation>
    </message>
    <message>
        <source>Second Order AOI Center (px)</source>
        <translation>Mitte des Messbereichs zweite Ordnung (px)</translation>
    </message>
    <message>
        <source>SEND</source>
        <translation>SENDEN</translation>
    </message>
    <message>
        <source>Second order calibration data sent</source>
        <translation>Kalibrierdaten der zweiten Ordnung gesendet</translation>
    </message>
    <message>
        <source>Final polynomial coefficients Y = a&apos; + b&apos;.X +c&apos;.x^2</source>
        <translation>Koeffizienten des endgültigen Polynoms Y = a&apos; + b&apos;.X +c&apos;.x^2</translation>
    </message>
    <message>
        <source>Second order calibration data not sent: the device did not take it.</source>
        <translation>Kalibrierdaten der zweiten Ordnung nicht gesendet: Das Gerät hat sie nicht angenommen.</translation>
    </message>
    <message>
        <source>Nothing was sent: %1 holds &quot;%2&quot;, which is no number it can take.</source>
        <translation>Nichts wurde gesendet: %1 enthält &quot;%2&quot;, keine Zahl, die es annehmen kann.</translation>
    </message>
</context>
<context>
    <name>SubModSelectiveWavelength</name>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>WHITE</source>
        <translation>WEISS</translation>
    </message>
    <message>
        <source>RED</source>
        <translation>ROT</translation>
    </message>
    <message>
        <source>GREEN</source>
        <translation>GRÜN</translation>
    </message>
    <message>
        <source>BLUE</source>
        <translation>BLAU</translation>
    </message>
    <message>
        <source>Start Pixel</source>
        <translation>Startpixel</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Zone %1</source>
        <translation>Zone %1</translation>
    </message>
    <message>
        <source>SEND</source>
        <translation>SENDEN</translation>
    </message>
    <message>
        <source>Selective wavelength calibration data sent</source>
        <translation>Kalibrierdaten der selektiven Wellenlänge gesendet</translation>
    </message>
    <message>
        <source>Selective wavelength calibration data not sent: the device did not take it.</source>
        <translation>Kalibrierdaten für selektive Wellenlängen nicht gesendet: Das Gerät hat sie nicht angenommen.</translation>
    </message>
</context>
<context>
    <name>TimelapseChart</name>
    <message>
        <source>The 3D view needs OpenGL, which is not available here.</source>
        <translation>Die 3D-Ansicht braucht OpenGL, das hier nicht verfügbar ist.</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Wellenlänge</translation>
    </message>
    <message>
        <source>Capture ID</source>
        <translation>Aufnahme-Nr.</translation>
    </message>
    <message>
        <source>Drawn at the resolution of the view: %1 of %2 captures, %3 of %4 points each. The series and its files keep every value.</source>
        <translation>In der Auflösung der Ansicht gezeichnet: %1 von %2 Aufnahmen, je %3 von %4 Punkten. Die Serie und ihre Dateien behalten jeden Wert.</translation>
    </message>
    <message>
        <source>Pixel</source>
        <translation>Pixel</translation>
    </message>
</context>
<context>
    <name>TimelapseFileTask</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>The file has no name.</source>
        <translation>Die Datei hat keinen Namen.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a file.</source>
        <translation>%1 ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine reguläre Datei.</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder.</source>
        <translation>%1 ist eine Datei, kein Ordner.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>No permission to write in the folder %1.</source>
        <translation>Keine Schreibberechtigung für den Ordner %1.</translation>
    </message>
    <message>
        <source>The file %1 is read-only.</source>
        <translation>Die Datei %1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The disk of the folder %1 is read-only.</source>
        <translation>Der Datenträger des Ordners %1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The disk of the folder %1 is full.</source>
        <translation>Der Datenträger des Ordners %1 ist voll.</translation>
    </message>
    <message>
        <source>%1 is a link another user made in a shared folder; it was not followed.</source>
        <translation>%1 ist eine Verknüpfung, die ein anderer Benutzer in einem gemeinsamen Ordner angelegt hat; ihr wurde nicht gefolgt.</translation>
    </message>
</context>
<context>
    <name>XlsxSaveBox</name>
    <message>
        <source>Save graphs</source>
        <translation>Graphen speichern</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Aufnahme</translation>
    </message>
</context>
<context>
    <name>moduleTypeDialog</name>
    <message>
        <source>Rename sources</source>
        <translation>Quellen umbenennen</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>neuer Name:</translation>
    </message>
</context>
</TS>
