<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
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
        <source>Set current graph as background</source>
        <translation>Aktuellen Graphen als Hintergrund setzen</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLEAR ALL</source>
        <translation>ALLES LÖSCHEN</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y: 0.00</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cm⁻¹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raman</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ABS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FWHM</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>VIS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OEM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RAMAN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VISNIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UVVIS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SWIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IMX464</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IMX334</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a firmware update file (*.dfu)...</source>
        <translation>Bitte eine Firmware-Datei wählen (*.dfu)...</translation>
    </message>
    <message>
        <source>Start update</source>
        <translation>Aktualisierung starten</translation>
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
        <translation>Selektive Wellenlänge</translation>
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
        <translation>Aufnehmen</translation>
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
        <translation>Kalibrierdatei schreiben</translation>
    </message>
    <message>
        <source>Select a .txt calibration file (same format as Load file), resample it to the device&apos;s wavelength grid, and write it directly to flash.</source>
        <translation>Eine .txt-Kalibrierdatei wählen (Format wie bei Datei laden), auf das Wellenlängenraster des Geräts umrechnen und direkt in den Flash schreiben.</translation>
    </message>
    <message>
        <source>Erase calibration</source>
        <translation>Kalibrierung löschen</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOURCE 2</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <source>Driver option</source>
        <translation>Treiberoption</translation>
    </message>
    <message>
        <source>Do you need to install the Device Firmware Update drivers ? </source>
        <translation>Müssen die Treiber für die Firmware-Aktualisierung installiert werden? </translation>
    </message>
    <message>
        <source>If this is your first time updating the device on this computer, press Yes.</source>
        <translation>Wenn Sie das Gerät zum ersten Mal auf diesem Rechner aktualisieren, drücken Sie Ja.</translation>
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
        <source>connected to board</source>
        <translation>mit der Platine verbunden</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theor. λ(nm)</source>
        <translation>λ theor. (nm)</translation>
    </message>
    <message>
        <source>Est. λ(nm)</source>
        <translation>λ geschätzt (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>PassDialog</name>
    <message>
        <source>Password :</source>
        <translation>Passwort:</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Autokalibrierung</translation>
    </message>
</context>
</TS>
