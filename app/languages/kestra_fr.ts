<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PREHEAT</source>
        <translation>PRÉCHAUF.</translation>
    </message>
    <message>
        <source>DARK</source>
        <translation>NOIR</translation>
    </message>
    <message>
        <source>Set current graph as background</source>
        <translation>Utiliser le graphe courant comme fond</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>RÉFÉRENCE</translation>
    </message>
    <message>
        <source>CAPTURE</source>
        <translation>CAPTURE</translation>
    </message>
    <message>
        <source>launch spectrum capture</source>
        <translation>lancer la capture du spectre</translation>
    </message>
    <message>
        <source>live feed</source>
        <translation>en direct</translation>
    </message>
    <message>
        <source>Free-running</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>ABORT</source>
        <translation>ANNULER</translation>
    </message>
    <message>
        <source>kill active capture</source>
        <translation>arrêter la capture en cours</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLEAR ALL</source>
        <translation>TOUT EFFACER</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spectre</translation>
    </message>
    <message>
        <source>Smoothed</source>
        <translation>Lissé</translation>
    </message>
    <message>
        <source>Graph color</source>
        <translation>Couleur du graphe</translation>
    </message>
    <message>
        <source>Cursors</source>
        <translation>Curseurs</translation>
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
        <translation>Outils</translation>
    </message>
    <message>
        <source>Display settings</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Autoscale capture</source>
        <translation>Échelle auto. capture</translation>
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
        <translation>Unité X</translation>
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
        <translation>Unité Y</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolu</translation>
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
        <translation>Lancer l&apos;étalonnage</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>Resized</source>
        <translation>Redimensionné</translation>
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
        <translation>Longueur d&apos;onde laser (nm)</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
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
        <translation>Gain par défaut</translation>
    </message>
    <message>
        <source>Default Exposure (ms)</source>
        <translation>Exposition par défaut (ms)</translation>
    </message>
    <message>
        <source>Start wavelength (nm)</source>
        <translation>Longueur d&apos;onde de début (nm)</translation>
    </message>
    <message>
        <source>Stop wavelength (nm)</source>
        <translation>Longueur d&apos;onde de fin (nm)</translation>
    </message>
    <message>
        <source>Number of datapoints</source>
        <translation>Nombre de points</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>Start Row</source>
        <translation>Ligne de début</translation>
    </message>
    <message>
        <source>Black level offset</source>
        <translation>Décalage du niveau de noir</translation>
    </message>
    <message>
        <source>Default calibration</source>
        <translation>Étalonnage par défaut</translation>
    </message>
    <message>
        <source>4-lambda</source>
        <translation>4 lambda</translation>
    </message>
    <message>
        <source>Polynomiale</source>
        <translation>Polynomiale</translation>
    </message>
    <message>
        <source>FullRange settings</source>
        <translation>Réglages pleine plage</translation>
    </message>
    <message>
        <source>FPGA V2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FPGA V3, FPGA V4 or MT9M001</source>
        <translation>FPGA V3, FPGA V4 ou MT9M001</translation>
    </message>
    <message>
        <source>Total bit depth (from FPGA or firmware)</source>
        <translation>Profondeur totale en bits (FPGA ou micrologiciel)</translation>
    </message>
    <message>
        <source>Apparent bit depth (for data transfer)</source>
        <translation>Profondeur apparente en bits (transfert)</translation>
    </message>
    <message>
        <source>INIT FLASH</source>
        <translation>INIT. FLASH</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a firmware update file (*.dfu)...</source>
        <translation>Choisissez un fichier de mise à jour (*.dfu)...</translation>
    </message>
    <message>
        <source>Start update</source>
        <translation>Lancer la mise à jour</translation>
    </message>
    <message>
        <source>CAPTURE IMAGE</source>
        <translation>CAPTURE IMAGE</translation>
    </message>
    <message>
        <source>capture full image</source>
        <translation>capturer l&apos;image entière</translation>
    </message>
    <message>
        <source>CAPTURE BLOCK</source>
        <translation>CAPTURE BLOC</translation>
    </message>
    <message>
        <source>capture line image</source>
        <translation>capturer une ligne</translation>
    </message>
    <message>
        <source>Calibration mode</source>
        <translation>Mode d&apos;étalonnage</translation>
    </message>
    <message>
        <source>Angular</source>
        <translation>Angulaire</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Longueur d&apos;onde</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensité</translation>
    </message>
    <message>
        <source>Selective Wavelength</source>
        <translation>Longueur d&apos;onde sélective</translation>
    </message>
    <message>
        <source>Second Order</source>
        <translation>Second ordre</translation>
    </message>
    <message>
        <source>Wavelength calibration</source>
        <translation>Étalonnage en longueur d&apos;onde</translation>
    </message>
    <message>
        <source>Calibration type</source>
        <translation>Type d&apos;étalonnage</translation>
    </message>
    <message>
        <source># Ray</source>
        <translation>N° raie</translation>
    </message>
    <message>
        <source>Pixel index</source>
        <translation>Indice du pixel</translation>
    </message>
    <message>
        <source>wavelength</source>
        <translation>longueur d&apos;onde</translation>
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
        <translation>Lire l&apos;appareil</translation>
    </message>
    <message>
        <source>Add Value</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove Value</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Load Master</source>
        <translation>Charger le maître</translation>
    </message>
    <message>
        <source>Load file</source>
        <translation>Charger un fichier</translation>
    </message>
    <message>
        <source>Read flash</source>
        <translation>Lire la flash</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capturer</translation>
    </message>
    <message>
        <source>Rescale Xmin</source>
        <translation>Xmin de rééchantillonnage</translation>
    </message>
    <message>
        <source>Rescale Xmax</source>
        <translation>Xmax de rééchantillonnage</translation>
    </message>
    <message>
        <source>Calibration Xmin</source>
        <translation>Xmin d&apos;étalonnage</translation>
    </message>
    <message>
        <source>Calibration Xmax</source>
        <translation>Xmax d&apos;étalonnage</translation>
    </message>
    <message>
        <source>CALIBRATE</source>
        <translation>ÉTALONNER</translation>
    </message>
    <message>
        <source>Direct flash calibration (override)</source>
        <translation>Étalonnage direct en flash (remplacement)</translation>
    </message>
    <message>
        <source>Write calibration file</source>
        <translation>Écrire un fichier d&apos;étalonnage</translation>
    </message>
    <message>
        <source>Select a .txt calibration file (same format as Load file), resample it to the device&apos;s wavelength grid, and write it directly to flash.</source>
        <translation>Choisissez un fichier d&apos;étalonnage .txt (même format que Charger un fichier), rééchantillonné sur la grille de l&apos;appareil puis écrit directement en flash.</translation>
    </message>
    <message>
        <source>Erase calibration</source>
        <translation>Effacer l&apos;étalonnage</translation>
    </message>
    <message>
        <source>Write a neutral calibration curve to flash, disabling the intensity calibration.</source>
        <translation>Écrit une courbe neutre en flash, ce qui désactive l&apos;étalonnage en intensité.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Transform</source>
        <translation>Transformation</translation>
    </message>
    <message>
        <source>Capture settings</source>
        <translation>Réglages de capture</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Camera parameters</source>
        <translation>Paramètres caméra</translation>
    </message>
    <message>
        <source>exposure ranges in [0,20000ms]</source>
        <translation>exposition dans [0,20000 ms]</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Exposition (ms)</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Gain ranges in [0,15]</source>
        <translation>gain dans [0,15]</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Cyclic capture</source>
        <translation>Capture cyclique</translation>
    </message>
    <message>
        <source>number of capture cycles</source>
        <translation>nombre de cycles de capture</translation>
    </message>
    <message>
        <source>Number of cycles</source>
        <translation>Nombre de cycles</translation>
    </message>
    <message>
        <source>rest time between captures to allow camera cooling</source>
        <translation>pause entre captures pour refroidir la caméra</translation>
    </message>
    <message>
        <source>Delay between cycles (ms)</source>
        <translation>Pause entre cycles (ms)</translation>
    </message>
    <message>
        <source>Intensity calibration</source>
        <translation>Étalonnage en intensité</translation>
    </message>
    <message>
        <source>Polynomial calibration</source>
        <translation>Étalonnage polynomial</translation>
    </message>
    <message>
        <source>Pixel mode</source>
        <translation>Mode pixel</translation>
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
        <translation>Mémoriser</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Send current parameters to the Kestra board</source>
        <translation>Envoyer les paramètres à la carte</translation>
    </message>
    <message>
        <source>Current settings</source>
        <translation>Réglages actuels</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>déconnecté</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>désactivé</translation>
    </message>
    <message>
        <source>Kestra variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>Version du micrologiciel</translation>
    </message>
    <message>
        <source>Core temperature</source>
        <translation>Température du cœur</translation>
    </message>
    <message>
        <source>Battery level</source>
        <translation>Niveau de batterie</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Cycles</source>
        <translation>Cycles</translation>
    </message>
    <message>
        <source>Rest time (ms)</source>
        <translation>Pause (ms)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Open Colorimetry Data</source>
        <translation>Ouvrir des données de colorimétrie</translation>
    </message>
    <message>
        <source>Save to Expert</source>
        <translation>Enregistrer (expert)</translation>
    </message>
    <message>
        <source>Save Colorimetry Data</source>
        <translation>Enregistrer les données de colorimétrie</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normalisation</source>
        <translation>Normalisation</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Lissage</translation>
    </message>
    <message>
        <source>Math</source>
        <translation>Calculs</translation>
    </message>
    <message>
        <source>Baseline fit</source>
        <translation>Ligne de base</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Activer</translation>
    </message>
    <message>
        <source>Range Normalization</source>
        <translation>Normalisation sur une plage</translation>
    </message>
    <message>
        <source>Range Start</source>
        <translation>Début de plage</translation>
    </message>
    <message>
        <source>Range Stop</source>
        <translation>Fin de plage</translation>
    </message>
    <message>
        <source>width</source>
        <translation>largeur</translation>
    </message>
    <message>
        <source>order</source>
        <translation>ordre</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Taille de police</translation>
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
        <translation>administrateur</translation>
    </message>
    <message>
        <source>superAdmin</source>
        <translation>superAdmin</translation>
    </message>
    <message>
        <source>Permission</source>
        <translation>Droits</translation>
    </message>
    <message>
        <source>Enabled modules</source>
        <translation>Modules activés</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Série temporelle</translation>
    </message>
    <message>
        <source>Colorimetry</source>
        <translation>Colorimétrie</translation>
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
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>You are entering the Device Administration Area. Any wrongful operation can damage your device permanently.
</source>
        <translation>Vous entrez dans la zone d&apos;administration de l&apos;appareil. Une mauvaise manipulation peut l&apos;endommager définitivement.
</translation>
    </message>
    <message>
        <source>You alone are liable for misusage of the administrator permission.</source>
        <translation>Vous seul êtes responsable d&apos;un mauvais usage des droits d&apos;administrateur.</translation>
    </message>
    <message>
        <source>Do you wish to continue ?</source>
        <translation>Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Les paramètres n&apos;ont pas pu être enregistrés.</translation>
    </message>
    <message>
        <source>The math operations could not be saved</source>
        <translation>Les opérations de calcul n&apos;ont pas pu être enregistrées</translation>
    </message>
    <message>
        <source>You are about to quit Veltranova. Did you save everything ?</source>
        <translation>Vous allez quitter Veltranova. Avez-vous tout enregistré ?</translation>
    </message>
    <message>
        <source>About Veltranova</source>
        <translation>À propos de Veltranova</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Veltranova&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Built with Qt %2, running on Qt %3.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Veltranova&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Compilé avec Qt %2, exécuté avec Qt %3.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>Current Language changed to %1</source>
        <translation>Langue actuelle : %1</translation>
    </message>
    <message>
        <source>Open firmware update file</source>
        <translation>Ouvrir un fichier de mise à jour</translation>
    </message>
    <message>
        <source>no device attached: DFU failed</source>
        <translation>aucun appareil connecté : échec de la mise à jour</translation>
    </message>
    <message>
        <source>invalid dfu file</source>
        <translation>fichier dfu invalide</translation>
    </message>
    <message>
        <source>If your device is NOT battery powered, ignore this message and press OK

Otherwise, please disconnect and reconnect your device, then press OK</source>
        <translation>Si votre appareil n&apos;est PAS alimenté par batterie, ignorez ce message et appuyez sur OK

Sinon, débranchez puis rebranchez l&apos;appareil et appuyez sur OK</translation>
    </message>
    <message>
        <source>Driver option</source>
        <translation>Option pilote</translation>
    </message>
    <message>
        <source>Do you need to install the Device Firmware Update drivers ? </source>
        <translation>Faut-il installer les pilotes de mise à jour du micrologiciel ? </translation>
    </message>
    <message>
        <source>If this is your first time updating the device on this computer, press Yes.</source>
        <translation>Si c&apos;est la première mise à jour de l&apos;appareil sur cet ordinateur, appuyez sur Oui.</translation>
    </message>
    <message>
        <source>starting DFU update</source>
        <translation>début de la mise à jour</translation>
    </message>
    <message>
        <source>Firmware update successful. You may turn on your device.</source>
        <translation>Mise à jour réussie. Vous pouvez allumer l&apos;appareil.</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue.</translation>
    </message>
    <message>
        <source>DFU done</source>
        <translation>mise à jour terminée</translation>
    </message>
    <message>
        <source>installing drivers</source>
        <translation>installation des pilotes</translation>
    </message>
    <message>
        <source>s remaining</source>
        <translation> s restantes</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>An error occured while saving. Please try again</source>
        <translation>Erreur à l&apos;enregistrement. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Enregistré</translation>
    </message>
    <message>
        <source>No filename. Please try again</source>
        <translation>Aucun nom de fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Empty spectrum</source>
        <translation>Spectre vide</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Ce fichier est vide ou invalide</translation>
    </message>
    <message>
        <source>An error occured while opening the file</source>
        <translation>Erreur à l&apos;ouverture du fichier</translation>
    </message>
    <message>
        <source>Capture mode</source>
        <translation>Mode de capture</translation>
    </message>
    <message>
        <source>Exported</source>
        <translation>Exporté</translation>
    </message>
    <message>
        <source>An error occured. Please try again</source>
        <translation>Une erreur est survenue. Veuillez réessayer</translation>
    </message>
    <message>
        <source>disconnected from board</source>
        <translation>déconnecté de la carte</translation>
    </message>
    <message>
        <source>connecting...</source>
        <translation>connexion...</translation>
    </message>
    <message>
        <source>connected to board</source>
        <translation>connecté à la carte</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊT</translation>
    </message>
    <message>
        <source>Clear All Spectra</source>
        <translation>Effacer tous les spectres</translation>
    </message>
    <message>
        <source>Do you want to clear the background and reference spectra as well ?</source>
        <translation>Effacer aussi le fond et le spectre de référence ?</translation>
    </message>
    <message>
        <source>Curent correction</source>
        <translation>Correction actuelle</translation>
    </message>
    <message>
        <source>New correction</source>
        <translation>Nouvelle correction</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>Fichier source</translation>
    </message>
    <message>
        <source>Captured data</source>
        <translation>Données capturées</translation>
    </message>
    <message>
        <source>Corrected capture</source>
        <translation>Capture corrigée</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Maître</translation>
    </message>
    <message>
        <source>wavelength (nm)</source>
        <translation>longueur d&apos;onde (nm)</translation>
    </message>
    <message>
        <source>Intensity (a.u.)</source>
        <translation>Intensité (u.a.)</translation>
    </message>
    <message>
        <source>fixed-point</source>
        <translation>points fixes</translation>
    </message>
    <message>
        <source>polynomial</source>
        <translation>polynomial</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>Degré</translation>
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
        <translation>λ théor. (nm)</translation>
    </message>
    <message>
        <source>Est. λ(nm)</source>
        <translation>λ estimée (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>service started</source>
        <translation>service démarré</translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Auto-étalonnage</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Source intelligente</translation>
    </message>
    <message>
        <source>Raman shift</source>
        <translation>Décalage Raman</translation>
    </message>
    <message>
        <source>The Raman shift is counted from the laser wavelength, which is not set. Enter it now?</source>
        <translation>Le décalage Raman se compte depuis la longueur d&apos;onde du laser, qui n&apos;est pas réglée. La saisir maintenant ?</translation>
    </message>
    <message>
        <source>Pixel mode: the x axis shows pixel indices. Leave pixel mode to choose a unit.</source>
        <translation>Mode pixel : l&apos;axe x montre les indices de pixel. Quittez le mode pixel pour choisir une unité.</translation>
    </message>
    <message>
        <source>The Raman shift needs the laser wavelength, which is not set.</source>
        <translation>Le décalage Raman demande la longueur d&apos;onde du laser, qui n&apos;est pas réglée.</translation>
    </message>
    <message>
        <source>All supported formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Valeurs séparées par des virgules</translation>
    </message>
    <message>
        <source>Text spectral file</source>
        <translation>Fichier spectral texte</translation>
    </message>
    <message>
        <source>Spectroscopic file format</source>
        <translation>Format de fichier spectroscopique</translation>
    </message>
    <message>
        <source>Open spectral file</source>
        <translation>Ouvrir un fichier spectral</translation>
    </message>
    <message>
        <source>No graph to save</source>
        <translation>Aucun graphe à enregistrer</translation>
    </message>
    <message>
        <source>Nothing to save</source>
        <translation>Rien à enregistrer</translation>
    </message>
    <message>
        <source>Save graph as...</source>
        <translation>Enregistrer le graphe sous...</translation>
    </message>
    <message>
        <source>No data to save.</source>
        <translation>Aucune donnée à enregistrer.</translation>
    </message>
    <message>
        <source>image</source>
        <translation>image</translation>
    </message>
    <message>
        <source>Save image as...</source>
        <translation>Enregistrer l&apos;image sous...</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Remove selected</source>
        <translation>Supprimer la sélection</translation>
    </message>
    <message>
        <source>Insert row</source>
        <translation>Insérer une ligne</translation>
    </message>
    <message>
        <source>Initializing FLASH...</source>
        <translation>Initialisation de la FLASH...</translation>
    </message>
    <message>
        <source>Capture in progress, please try again</source>
        <translation>Capture en cours, veuillez réessayer</translation>
    </message>
    <message>
        <source>Connection timed out while capturing</source>
        <translation>Délai de connexion dépassé pendant la capture</translation>
    </message>
    <message>
        <source>Auto Exposure in progress. Please wait...</source>
        <translation>Exposition automatique en cours. Veuillez patienter...</translation>
    </message>
    <message>
        <source>Auto Exposure done</source>
        <translation>Exposition automatique terminée</translation>
    </message>
    <message>
        <source>Auto Exposure failed</source>
        <translation>Échec de l&apos;exposition automatique</translation>
    </message>
    <message>
        <source>Open calibration file</source>
        <translation>Ouvrir un fichier de calibration</translation>
    </message>
    <message>
        <source>Text files</source>
        <translation>Fichiers texte</translation>
    </message>
    <message>
        <source>Invalid calibration file</source>
        <translation>Fichier de calibration invalide</translation>
    </message>
    <message>
        <source>Cannot open calibration file</source>
        <translation>Impossible d&apos;ouvrir le fichier de calibration</translation>
    </message>
    <message>
        <source>Cannot erase calibration: device not connected</source>
        <translation>Impossible d&apos;effacer la calibration : appareil non connecté</translation>
    </message>
    <message>
        <source>This will erase the intensity calibration currently stored on the device. Continue?</source>
        <translation>Cette opération efface la calibration d&apos;intensité enregistrée dans l&apos;appareil. Continuer ?</translation>
    </message>
    <message>
        <source>Cannot write calibration: device not connected</source>
        <translation>Impossible d&apos;écrire la calibration : appareil non connecté</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>Dark is unset. Proceed anyway ?</source>
        <translation>Le noir n&apos;est pas défini. Continuer quand même ?</translation>
    </message>
</context>
<context>
    <name>PassDialog</name>
    <message>
        <source>Password :</source>
        <translation>Mot de passe :</translation>
    </message>
</context>
<context>
    <name>SpectroTabWidget</name>
    <message>
        <source>Spectrum</source>
        <translation>Spectre</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Série temporelle</translation>
    </message>
    <message>
        <source>Beer-Lambert</source>
        <translation>Beer-Lambert</translation>
    </message>
    <message>
        <source>Colorimetry</source>
        <translation>Colorimétrie</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Source intelligente</translation>
    </message>
    <message>
        <source>Python</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Auto-étalonnage</translation>
    </message>
</context>
</TS>
