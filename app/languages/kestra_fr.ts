<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>BeerLambertChart</name>
    <message>
        <source>wavelength (nm)</source>
        <translation>longueur d&apos;onde (nm)</translation>
    </message>
    <message>
        <source>Intensity (a.u.)</source>
        <translation>Intensité (u.a.)</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>Menu contextuel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Rename graph</source>
        <translation>Renommer le graphe</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>nouveau nom :</translation>
    </message>
    <message>
        <source>Set X Axis view</source>
        <translation>Vue de l&apos;axe X</translation>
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
        <translation>Vue de l&apos;axe Y</translation>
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
        <translation>Légende</translation>
    </message>
</context>
<context>
    <name>CMathDialog</name>
    <message>
        <source>Add Operation</source>
        <translation>Ajouter une opération</translation>
    </message>
    <message>
        <source>Binary</source>
        <translation>Binaire</translation>
    </message>
    <message>
        <source>Unary</source>
        <translation>Unaire</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisée</translation>
    </message>
    <message>
        <source>Input mode</source>
        <translation>Mode de saisie</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>CPythonMathGui</name>
    <message>
        <source>Functions</source>
        <translation>Fonctions</translation>
    </message>
    <message>
        <source>Pipeline</source>
        <translation>Chaîne de traitement</translation>
    </message>
    <message>
        <source>NewOperation</source>
        <translation>NouvelleOpération</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Configurer</translation>
    </message>
    <message>
        <source>No parameter to adjust</source>
        <translation>Aucun paramètre à régler</translation>
    </message>
</context>
<context>
    <name>ConsoleTail</name>
    <message>
        <source>[%1 earlier lines left out]</source>
        <translation>[%1 lignes antérieures omises]</translation>
    </message>
    <message>
        <source>[… %1 characters left out]</source>
        <translation>[… %1 caractères omis]</translation>
    </message>
</context>
<context>
    <name>CorrectionPanels</name>
    <message>
        <source>Nothing was sent: %1 (pixel %2) lies before the sensor&apos;s first pixel, 0.</source>
        <translation>Rien n&apos;a été envoyé : %1 (pixel %2) se trouve avant le premier pixel du capteur, 0.</translation>
    </message>
    <message>
        <source>Nothing was sent: %1 (pixel %2) lies past the sensor&apos;s last pixel, %3.</source>
        <translation>Rien n&apos;a été envoyé : %1 (pixel %2) se trouve au-delà du dernier pixel du capteur, %3.</translation>
    </message>
    <message>
        <source>Nothing was sent: the lower bound SO_LB (%1) lies above the upper bound SO_UB (%2).</source>
        <translation>Rien n&apos;a été envoyé : la borne inférieure SO_LB (%1) est au-dessus de la borne supérieure SO_UB (%2).</translation>
    </message>
    <message>
        <source>Nothing was sent: the scaling ratio SO_W / FO_W (%1) cannot be negative.</source>
        <translation>Rien n&apos;a été envoyé : le rapport d&apos;échelle SO_W / FO_W (%1) ne peut pas être négatif.</translation>
    </message>
    <message>
        <source>the start of zone %1</source>
        <translation>le début de la zone %1</translation>
    </message>
    <message>
        <source>%1 leaves the zone unused.</source>
        <translation>%1 laisse la zone inutilisée.</translation>
    </message>
    <message>
        <source>Nothing was sent: zone %1 starts at pixel %2, before zone %3 (pixel %4).</source>
        <translation>Rien n&apos;a été envoyé : la zone %1 commence au pixel %2, avant la zone %3 (pixel %4).</translation>
    </message>
</context>
<context>
    <name>CustomTable</name>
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
</context>
<context>
    <name>EepromImage</name>
    <message>
        <source>The module memory already holds three reference materials: there is no room for another one.</source>
        <translation>La mémoire du module contient déjà trois matériaux de référence : il n&apos;y a plus de place.</translation>
    </message>
</context>
<context>
    <name>ExtendedSourceController</name>
    <message>
        <source>Extended source controls</source>
        <translation>Commande des sources étendues</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <source>Period (us)</source>
        <translation>Période (us)</translation>
    </message>
    <message>
        <source>PWM takes %1 to %2 % for this source.</source>
        <translation>Le PWM de cette source va de %1 à %2 %.</translation>
    </message>
    <message>
        <source>The period takes %1 to %2 us for this source.</source>
        <translation>La période de cette source va de %1 à %2 us.</translation>
    </message>
    <message>
        <source>DAC takes %1 to %2 % for this source.</source>
        <translation>Le DAC de cette source va de %1 à %2 %.</translation>
    </message>
</context>
<context>
    <name>IntensityCalibration</name>
    <message>
        <source>Values below 0 or beyond %1 cannot be stored, on line(s) %2.</source>
        <translation>Les valeurs inférieures à 0 ou au-delà de %1 ne peuvent pas être enregistrées, ligne(s) %2.</translation>
    </message>
    <message>
        <source>The file was not used.</source>
        <translation>Le fichier n&apos;a pas été utilisé.</translation>
    </message>
    <message>
        <source>Line %1 gives %2 nm after %3 nm on line %4: the wavelengths must rise (or fall) from one line to the next.</source>
        <translation>La ligne %1 donne %2 nm après %3 nm à la ligne %4 : les longueurs d&apos;onde doivent croître (ou décroître) d&apos;une ligne à la suivante.</translation>
    </message>
    <message numerus="yes">
        <source> and %n more</source>
        <translation>
            <numerusform> et %n de plus</numerusform>
            <numerusform> et %n de plus</numerusform>
        </translation>
    </message>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Le fichier contient %1 octets ; au plus %2 Mio peuvent être ouverts.</translation>
    </message>
    <message>
        <source>The file holds no line of two numbers (wavelength, value).</source>
        <translation>Le fichier ne contient aucune ligne de deux nombres (longueur d&apos;onde, valeur).</translation>
    </message>
    <message>
        <source>Lines skipped because they are not two numbers: %1</source>
        <translation>Lignes ignorées car elles ne contiennent pas deux nombres : %1</translation>
    </message>
    <message>
        <source>The lamp file covers %1 to %2 nm, but the calibration range needs %3 to %4 nm.</source>
        <translation>Le fichier de la lampe couvre %1 à %2 nm, mais la plage d&apos;étalonnage demande %3 à %4 nm.</translation>
    </message>
    <message>
        <source>The lamp file needs at least two lines of two numbers (wavelength, value).</source>
        <translation>Le fichier de la lampe doit contenir au moins deux lignes de deux nombres (longueur d&apos;onde, valeur).</translation>
    </message>
    <message>
        <source>The file was not loaded.</source>
        <translation>Le fichier n&apos;a pas été chargé.</translation>
    </message>
    <message>
        <source>Nothing was written to the device.</source>
        <translation>Rien n&apos;a été écrit dans l&apos;appareil.</translation>
    </message>
    <message>
        <source>Calibrating needs a dark and a lamp capture that succeeded: press Capture again.</source>
        <translation>L&apos;étalonnage demande une capture du noir et de la lampe réussies : appuyez de nouveau sur Capture.</translation>
    </message>
    <message>
        <source>Calibrating needs the lamp file: press Load file.</source>
        <translation>L&apos;étalonnage demande le fichier de la lampe : appuyez sur Load file.</translation>
    </message>
    <message>
        <source>Line %1 separates its numbers with a tab: separate them with a comma, a semicolon or a space.</source>
        <translation>La ligne %1 sépare ses nombres par une tabulation : séparez-les par une virgule, un point-virgule ou une espace.</translation>
    </message>
    <message>
        <source>Line %1 writes its numbers with a decimal comma (&quot;%2&quot;): write them with a decimal point.</source>
        <translation>La ligne %1 écrit ses nombres avec une virgule décimale (&quot;%2&quot;) : écrivez-les avec un point décimal.</translation>
    </message>
</context>
<context>
    <name>Interlock</name>
    <message>
        <source>You are about to shoot a laser beam.</source>
        <translation>Vous allez émettre un faisceau laser.</translation>
    </message>
    <message>
        <source>Avoid eye or skin exposure to direct or scattered radiation.</source>
        <translation>Évitez toute exposition des yeux ou de la peau au rayonnement direct ou diffusé.</translation>
    </message>
    <message>
        <source>Wear the appropriate Personal Protective Equipment (PPE)</source>
        <translation>Portez l&apos;équipement de protection individuelle (EPI) adapté</translation>
    </message>
    <message>
        <source>To continue, please copy the following key in the field below:</source>
        <translation>Pour continuer, recopiez la clé suivante dans le champ ci-dessous :</translation>
    </message>
    <message>
        <source>DANGER LASER</source>
        <translation>DANGER LASER</translation>
    </message>
    <message>
        <source>Wrong key - capture is locked.</source>
        <translation>Clé erronée - la capture est verrouillée.</translation>
    </message>
</context>
<context>
    <name>InternalPython</name>
    <message>
        <source>Internal Math Engine stopped unexpectedly</source>
        <translation>Le moteur de calcul interne s&apos;est arrêté de façon inattendue</translation>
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
        <translation>PRÉCHAUF.</translation>
    </message>
    <message>
        <source>DARK</source>
        <translation>NOIR</translation>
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
        <translation>Ctrl+Shift+C</translation>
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
        <translation>X: 0.00 nm</translation>
    </message>
    <message>
        <source>Y: 0.00</source>
        <translation>Y: 0.00</translation>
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
        <translation>Unité Y</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolu</translation>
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
        <translation>Lancer l&apos;étalonnage</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>Resized</source>
        <translation>Ajusté</translation>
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
        <translation>Longueur d&apos;onde laser (nm)</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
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
        <translation>FPGA V2</translation>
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
        <translation>...</translation>
    </message>
    <message>
        <source>Please select a firmware update file (*.dfu)...</source>
        <translation>Choisissez un fichier de mise à jour (*.dfu)...</translation>
    </message>
    <message>
        <source>Start update</source>
        <translation>Lancer</translation>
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
        <translation>λ sélective</translation>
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
        <translation>Capture</translation>
    </message>
    <message>
        <source>Rescale Xmin</source>
        <translation>Xmin (échelle)</translation>
    </message>
    <message>
        <source>Rescale Xmax</source>
        <translation>Xmax (échelle)</translation>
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
        <translation>Écrire un fichier</translation>
    </message>
    <message>
        <source>Select a .txt calibration file (same format as Load file), resample it to the device&apos;s wavelength grid, and write it directly to flash.</source>
        <translation>Choisissez un fichier d&apos;étalonnage .txt (même format que Charger un fichier), rééchantillonné sur la grille de l&apos;appareil puis écrit directement en flash.</translation>
    </message>
    <message>
        <source>Erase calibration</source>
        <translation>Effacer</translation>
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
        <translation>SOURCE 1</translation>
    </message>
    <message>
        <source>SOURCE 2</source>
        <translation>SOURCE 2</translation>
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
        <translation>F1</translation>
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
        <translation>OpenGL</translation>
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
        <translation>Python</translation>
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
        <source>device busy (a capture or the connection under way): DFU not started, try again once it is ready</source>
        <translation>appareil occupé (une acquisition ou la connexion en cours) : mise à jour DFU non lancée, réessayez quand il sera prêt</translation>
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
        <translation>R²</translation>
    </message>
    <message>
        <source>Pix</source>
        <translation>Pix</translation>
    </message>
    <message>
        <source>Theor. λ(nm)</source>
        <translation>λ théor. (nm)</translation>
    </message>
    <message>
        <source>Est. λ(nm)</source>
        <translation>λ est. (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation>Δλ(nm)</translation>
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
        <translation>Tous les formats pris en charge</translation>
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
    <message>
        <source>Nothing saved: the file name must end in .csv, .txt, .spc or .xlsx.</source>
        <translation>Rien n&apos;a été enregistré : le nom du fichier doit finir par .csv, .txt, .spc ou .xlsx.</translation>
    </message>
    <message>
        <source>Nothing saved: the file name must end in .csv or .png.</source>
        <translation>Rien n&apos;a été enregistré : le nom du fichier doit finir par .csv ou .png.</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a number: nothing was sent</source>
        <translation>%1 « %2 » n&apos;est pas un nombre : rien n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>Rest time</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Parameters saved</source>
        <translation>Paramètres enregistrés</translation>
    </message>
    <message>
        <source>not sent to the board: %1</source>
        <translation>non envoyé à la carte : %1</translation>
    </message>
    <message>
        <source>the settings could not be written</source>
        <translation>les paramètres n&apos;ont pas pu être écrits</translation>
    </message>
    <message>
        <source>Parameters not saved: %1</source>
        <translation>Paramètres non enregistrés : %1</translation>
    </message>
    <message>
        <source>Intensity calibation mode enabled</source>
        <translation>Étalonnage en intensité activé</translation>
    </message>
    <message>
        <source>Intensity calibation mode disabled</source>
        <translation>Étalonnage en intensité désactivé</translation>
    </message>
    <message>
        <source>Polynomial wavelength mode enabled</source>
        <translation>Étalonnage polynomial en longueur d&apos;onde activé</translation>
    </message>
    <message>
        <source>Polynomial wavelength mode disabled</source>
        <translation>Étalonnage polynomial en longueur d&apos;onde désactivé</translation>
    </message>
    <message>
        <source>Pixel mode enabled</source>
        <translation>Mode pixel activé</translation>
    </message>
    <message>
        <source>Pixel mode disabled</source>
        <translation>Mode pixel désactivé</translation>
    </message>
    <message>
        <source>Laser settings</source>
        <translation>Réglages du laser</translation>
    </message>
    <message>
        <source>Laser wavelength</source>
        <translation>Longueur d&apos;onde du laser</translation>
    </message>
    <message>
        <source> captures remaining out of </source>
        <translation> captures restantes sur </translation>
    </message>
    <message>
        <source>capture done</source>
        <translation>capture terminée</translation>
    </message>
    <message>
        <source>capture timed out</source>
        <translation>délai de capture dépassé</translation>
    </message>
    <message>
        <source>capture cancelled</source>
        <translation>capture annulée</translation>
    </message>
    <message>
        <source>background length</source>
        <translation>la longueur du fond</translation>
    </message>
    <message>
        <source>doesn&apos;t match capture</source>
        <translation>ne correspond pas à la capture</translation>
    </message>
    <message>
        <source>ignoring differential mode</source>
        <translation>mode différentiel ignoré</translation>
    </message>
    <message>
        <source>The device has a firmware version that is too old 
for this version of Veltranova. Please update to V%1 or later</source>
        <translation>Le micrologiciel de l&apos;appareil est trop ancien 
pour cette version de Veltranova. Veuillez le mettre à jour en V%1 ou plus récent</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>occupé</translation>
    </message>
    <message>
        <source>cyclic</source>
        <translation>cyclique</translation>
    </message>
    <message>
        <source>single shot</source>
        <translation>capture unique</translation>
    </message>
    <message>
        <source>Image line </source>
        <translation>Ligne d&apos;image </translation>
    </message>
    <message>
        <source> of </source>
        <translation> sur </translation>
    </message>
    <message>
        <source>UV1 / UV2</source>
        <translation>UV1 / UV2</translation>
    </message>
    <message>
        <source>UV source / White source</source>
        <translation>Source UV / Source blanche</translation>
    </message>
    <message>
        <source>IR1 / IR2</source>
        <translation>IR1 / IR2</translation>
    </message>
    <message>
        <source>Select module</source>
        <translation>Choisir le module</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>%1 image rows refused: their length did not match the sensor width</source>
        <translation>%1 lignes d&apos;image refusées : leur longueur ne correspond pas à la largeur du capteur</translation>
    </message>
    <message>
        <source>The board does not answer the handshake</source>
        <translation>La carte ne répond pas à l&apos;initialisation de la connexion</translation>
    </message>
    <message>
        <source>updating firmware</source>
        <translation>mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>capture refused: the board sent more than the %1 samples announced</source>
        <translation>capture refusée : la carte a envoyé plus que les %1 échantillons annoncés</translation>
    </message>
    <message>
        <source>capture refused: %1 of the %2 samples announced came in time</source>
        <translation>capture refusée : %1 des %2 échantillons annoncés sont arrivés à temps</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; must be a whole number from %3 to %4: nothing was sent</source>
        <translation>%1 « %2 » doit être un nombre entier de %3 à %4 : rien n&apos;a été envoyé</translation>
    </message>
    <message>
        <source>Gain %1 is outside %2 to %3: %4 was sent</source>
        <translation>Le gain %1 est hors de %2 à %3 : %4 a été envoyé</translation>
    </message>
    <message>
        <source>Exposure %1 ms is outside 0 to %2 ms: %3 ms was sent</source>
        <translation>L&apos;exposition %1 ms est hors de 0 à %2 ms : %3 ms a été envoyé</translation>
    </message>
    <message>
        <source>Another transfer to the device is in progress. Please wait.</source>
        <translation>Un autre transfert vers l&apos;appareil est en cours. Veuillez patienter.</translation>
    </message>
    <message>
        <source>Writing the calibration table: %1 of %2 bytes</source>
        <translation>Écriture de la table de calibration : %1 sur %2 octets</translation>
    </message>
    <message>
        <source>The DFU tool %1 was not found</source>
        <translation>L&apos;outil DFU %1 est introuvable</translation>
    </message>
    <message>
        <source>polynomial correction saved to flash</source>
        <translation>correction polynomiale enregistrée en flash</translation>
    </message>
    <message>
        <source>Unable to write the polynomial to the device. Please try again</source>
        <translation>Impossible d&apos;écrire le polynôme dans l&apos;appareil. Veuillez réessayer</translation>
    </message>
    <message>
        <source>The device did not confirm the polynomial: it may not be saved. Read the device to check, or write it again</source>
        <translation>L&apos;appareil n&apos;a pas confirmé le polynôme : il n&apos;est peut-être pas enregistré. Relisez l&apos;appareil pour vérifier, ou écrivez-le à nouveau</translation>
    </message>
    <message>
        <source>Lambda/Pix values saved to flash</source>
        <translation>Valeurs lambda/pixel enregistrées en flash</translation>
    </message>
    <message>
        <source>Unable to save lambda/pix values to flash. Please try again</source>
        <translation>Impossible d&apos;enregistrer les valeurs lambda/pixel en flash. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Connection timed out while reading the device</source>
        <translation>Délai de connexion dépassé pendant la lecture de l&apos;appareil</translation>
    </message>
    <message>
        <source>FLASH initialized.</source>
        <translation>FLASH initialisée.</translation>
    </message>
    <message>
        <source>Unable to initialize FLASH. Please try again</source>
        <translation>Impossible d&apos;initialiser la FLASH. Veuillez réessayer</translation>
    </message>
    <message>
        <source>No superAdmin password is set on this computer.</source>
        <translation>Aucun mot de passe superAdmin n&apos;est défini sur cet ordinateur.</translation>
    </message>
    <message>
        <source>The superAdmin password stored on this computer cannot be read.</source>
        <translation>Le mot de passe superAdmin enregistré sur cet ordinateur est illisible.</translation>
    </message>
    <message>
        <source>The computer&apos;s administrator sets it as root with the tool vn_set_admin_password (for instance: sudo vn_set_admin_password), which is built beside the program.</source>
        <translation>L&apos;administrateur de l&apos;ordinateur le définit en tant que root avec l&apos;outil vn_set_admin_password (par exemple : sudo vn_set_admin_password), construit à côté du programme.</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot; only: an SPC file holds one spectrum, the other graphs chosen were not written</source>
        <translation>Seul « %1 » a été enregistré : un fichier SPC contient un seul spectre, les autres graphes choisis n&apos;ont pas été écrits</translation>
    </message>
    <message>
        <source>TXT files written by this program are not read back: open the CSV file instead.</source>
        <translation>Les fichiers TXT écrits par ce programme ne sont pas relus : ouvrez plutôt le fichier CSV.</translation>
    </message>
    <message>
        <source>captures held: the board has not answered since the failed capture</source>
        <translation>acquisitions suspendues : la carte n&apos;a pas répondu depuis l&apos;acquisition échouée</translation>
    </message>
    <message>
        <source>Takes a dark capture and subtracts it from the following captures; pressed again, switches the stored dark off without a capture</source>
        <translation>Prend une capture du noir et la soustrait des captures suivantes ; un second appui désactive le noir enregistré sans capture</translation>
    </message>
    <message>
        <source>Takes a reference capture for %R, %T and absorbance; pressed again, switches the stored reference off without a capture</source>
        <translation>Prend une capture de référence pour %R, %T et l’absorbance ; un second appui désactive la référence enregistrée sans capture</translation>
    </message>
    <message>
        <source>valid DFU file</source>
        <translation>fichier DFU valide</translation>
    </message>
    <message>
        <source>the file name does not end in .dfu</source>
        <translation>le nom du fichier ne se termine pas par .dfu</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>le fichier ne peut pas être lu</translation>
    </message>
    <message>
        <source>shorter than a DFU suffix</source>
        <translation>plus court qu&apos;un suffixe DFU</translation>
    </message>
    <message>
        <source>no DFU suffix signature</source>
        <translation>pas de signature de suffixe DFU</translation>
    </message>
    <message>
        <source>invalid DFU suffix length</source>
        <translation>longueur de suffixe DFU invalide</translation>
    </message>
    <message>
        <source>DFU file CRC does not match</source>
        <translation>le CRC du fichier DFU ne correspond pas</translation>
    </message>
    <message>
        <source>The DFU tool could not be started.</source>
        <translation>L&apos;outil DFU n&apos;a pas pu être lancé.</translation>
    </message>
    <message>
        <source>The DFU tool did not end within %L1 s and was stopped.</source>
        <translation>L&apos;outil DFU ne s&apos;est pas terminé en %L1 s et a été arrêté.</translation>
    </message>
    <message>
        <source>The DFU tool crashed or was killed.</source>
        <translation>L&apos;outil DFU a planté ou a été tué.</translation>
    </message>
    <message>
        <source>The DFU tool ended with exit code %1.</source>
        <translation>L&apos;outil DFU s&apos;est terminé avec le code de sortie %1.</translation>
    </message>
    <message>
        <source>This tab has nothing to open</source>
        <translation>Cet onglet n&apos;a rien à ouvrir</translation>
    </message>
    <message>
        <source>Nothing opened: only .csv, .txt and .spc files can be opened.</source>
        <translation>Rien n&apos;a été ouvert : seuls les fichiers .csv, .txt et .spc peuvent être ouverts.</translation>
    </message>
    <message>
        <source>This tab has nothing to save</source>
        <translation>Cet onglet n&apos;a rien à enregistrer</translation>
    </message>
    <message>
        <source>Image not started: the board has not answered since the failed request</source>
        <translation>Image non lancée : la carte n&apos;a pas répondu depuis la requête échouée</translation>
    </message>
    <message>
        <source>Row %1 of the calibration table is not a pixel and a wavelength. Nothing was written</source>
        <translation>La ligne %1 du tableau d&apos;étalonnage n&apos;est pas un pixel et une longueur d&apos;onde. Rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Lambda %1 &quot;%2&quot; is not a wavelength the device can store (from 1 to %3 nm). Nothing was written</source>
        <translation>Lambda %1 « %2 » n&apos;est pas une longueur d&apos;onde que l&apos;appareil peut enregistrer (de 1 à %3 nm). Rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>Pixel %1 (%2) is beyond what the device can store (from 0 to %3). Nothing was written</source>
        <translation>Le pixel %1 (%2) dépasse ce que l&apos;appareil peut enregistrer (de 0 à %3). Rien n&apos;a été écrit</translation>
    </message>
    <message>
        <source>%1 nm (rounded from %2) at pixel %3</source>
        <translation>%1 nm (arrondi de %2) au pixel %3</translation>
    </message>
    <message>
        <source>%1 nm at pixel %2</source>
        <translation>%1 nm au pixel %2</translation>
    </message>
    <message numerus="yes">
        <source>cyclic series stopped after %n of %1 captures</source>
        <translation>
            <numerusform>série cyclique arrêtée après %n capture sur %1</numerusform>
            <numerusform>série cyclique arrêtée après %n captures sur %1</numerusform>
        </translation>
    </message>
    <message>
        <source>differs between graphs</source>
        <translation>diffère selon les graphes</translation>
    </message>
    <message>
        <source>not known for every graph</source>
        <translation>inconnu pour certains graphes</translation>
    </message>
    <message>
        <source>The module no longer lists the source &quot;%1&quot;: no source is selected.</source>
        <translation>Le module ne répertorie plus la source « %1 » : aucune source n&apos;est sélectionnée.</translation>
    </message>
    <message>
        <source>connecting to board</source>
        <translation>connexion à la carte en cours</translation>
    </message>
    <message>
        <source>No password attempts are left: start the program again to try again.</source>
        <translation>Plus aucun essai de mot de passe : redémarrez le programme pour réessayer.</translation>
    </message>
    <message>
        <source>The device did not confirm calibration point %1 of %2: points %1 to %2 were not stored, and nothing was saved to flash. Please try again</source>
        <translation>L&apos;appareil n&apos;a pas confirmé le point d&apos;étalonnage %1 sur %2 : les points %1 à %2 n&apos;ont pas été enregistrés et rien n&apos;a été sauvegardé en flash. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Unable to write calibration: device parameters not loaded yet. Please wait for the device to finish syncing and try again</source>
        <translation>Impossible d&apos;écrire l&apos;étalonnage : les paramètres de l&apos;appareil ne sont pas encore chargés. Attendez la fin de la synchronisation de l&apos;appareil et réessayez</translation>
    </message>
    <message>
        <source>This device is configured for %1 points, which exceeds the %2-point capacity of the flash calibration table. The device cannot be calibrated this way until that&apos;s resolved.</source>
        <translation>Cet appareil est configuré pour %1 points, ce qui dépasse la capacité de %2 points de la table d&apos;étalonnage en flash. L&apos;appareil ne peut pas être étalonné ainsi tant que ce n&apos;est pas résolu.</translation>
    </message>
    <message>
        <source>Unable to write calibration: not enough data points</source>
        <translation>Impossible d&apos;écrire l&apos;étalonnage : pas assez de points de données</translation>
    </message>
    <message>
        <source>Calibration file does not contain enough valid points</source>
        <translation>Le fichier d&apos;étalonnage ne contient pas assez de points valides</translation>
    </message>
    <message>
        <source>Connection timed out while writing to the device</source>
        <translation>Délai de connexion dépassé pendant l&apos;écriture dans l&apos;appareil</translation>
    </message>
    <message>
        <source>Error : dark and capture length mismatch</source>
        <translation>Erreur : le noir et l&apos;acquisition n&apos;ont pas la même longueur</translation>
    </message>
    <message>
        <source>The device is about to capture a DARK spectrum.
</source>
        <translation>L&apos;appareil va acquérir un spectre de NOIR.
</translation>
    </message>
    <message>
        <source>The device is about to capture a SOURCE spectrum.
</source>
        <translation>L&apos;appareil va acquérir un spectre de SOURCE.
</translation>
    </message>
    <message>
        <source>Unable to calculate polynomial. Please try again</source>
        <translation>Impossible de calculer le polynôme. Veuillez réessayer</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>connexion en cours</translation>
    </message>
    <message>
        <source>The device was successfully calibrated</source>
        <translation>L&apos;appareil a été étalonné avec succès</translation>
    </message>
    <message>
        <source>Nothing saved: the graphs chosen hold no point in the units shown.</source>
        <translation>Rien n&apos;a été enregistré : les graphes choisis n&apos;ont aucun point dans les unités affichées.</translation>
    </message>
    <message>
        <source>capture not taken: no board connected</source>
        <translation>capture non prise : aucune carte connectée</translation>
    </message>
    <message>
        <source>capture not taken: captures are paused</source>
        <translation>capture non prise : les captures sont suspendues</translation>
    </message>
    <message>
        <source>capture not taken: the light source is locked</source>
        <translation>capture non prise : la source de lumière est verrouillée</translation>
    </message>
    <message>
        <source>capture not taken: the module has no source %1</source>
        <translation>capture non prise : le module n&apos;a pas de source %1</translation>
    </message>
    <message>
        <source>Live feed needs a board: none is connected.</source>
        <translation>Le flux en direct demande une carte : aucune n&apos;est connectée.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>Opening cancelled: the chart is unchanged.</source>
        <translation>Ouverture annulée : le graphique est inchangé.</translation>
    </message>
    <message>
        <source>A script&apos;s capture was lost (%1); its link was closed.</source>
        <translation>La capture d&apos;un script a été perdue (%1) ; sa liaison a été fermée.</translation>
    </message>
    <message>
        <source>The dark or reference asked before the run was withdrawn: ask for it again after the run.</source>
        <translation>Le noir ou la référence demandé avant l&apos;exécution a été retiré : redemandez-le après l&apos;exécution.</translation>
    </message>
    <message>
        <source>Cannot open calibration file: %1</source>
        <translation>Impossible d&apos;ouvrir le fichier de calibration : %1</translation>
    </message>
    <message>
        <source>%1 is taken once the timelapse series ends.</source>
        <translation>L&apos;appui sur %1 sera traité à la fin de la série timelapse.</translation>
    </message>
    <message>
        <source>The auto-calibration run is taking its own dark: press DARK once it is in.</source>
        <translation>L&apos;auto-étalonnage en cours prend son propre noir : appuyez sur DARK une fois celui-ci arrivé.</translation>
    </message>
    <message>
        <source>Nothing saved: removed while the save was chosen: %1. Save again.</source>
        <translation>Rien n&apos;a été enregistré : retiré pendant le choix de l&apos;enregistrement : %1. Enregistrez de nouveau.</translation>
    </message>
    <message>
        <source>Another calibration file is being opened: open this one once it is used.</source>
        <translation>Un autre fichier de calibration est en cours d&apos;ouverture : ouvrez celui-ci une fois l&apos;autre pris en compte.</translation>
    </message>
    <message>
        <source>The script link&apos;s port is free again: scripts can connect.</source>
        <translation>Le port de la liaison des scripts est de nouveau libre : les scripts peuvent se connecter.</translation>
    </message>
    <message>
        <source>The factor at %1 nm comes out as %2, which the calibration table cannot hold.</source>
        <translation>Le facteur à %1 nm vaut %2, valeur que la table de calibration ne peut pas contenir.</translation>
    </message>
    <message>
        <source>capture not taken: the board has no light-source module for source %1</source>
        <translation>capture non prise : la carte n&apos;a pas de module de source de lumière pour la source %1</translation>
    </message>
    <message>
        <source>The dark came in after the exposure, gain or pixel mode changed: it is outdated and not subtracted.</source>
        <translation>Le noir est arrivé après un changement d&apos;exposition, de gain ou de mode pixel : il est périmé et n&apos;est pas soustrait.</translation>
    </message>
    <message>
        <source>The reference came in after the exposure, gain or pixel mode changed: it is outdated and serves no capture.</source>
        <translation>La référence est arrivée après un changement d&apos;exposition, de gain ou de mode pixel : elle est périmée et ne sert à aucune capture.</translation>
    </message>
</context>
<context>
    <name>MemoryFiles</name>
    <message>
        <source>The reference covers %1 to %2 nm, but the device range needs %3 to %4 nm. Nothing was written.</source>
        <translation>La référence couvre %1 à %2 nm, mais la plage de l&apos;appareil demande %3 à %4 nm. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>Point %1 of the reference gives %2 nm after %3 nm: its wavelengths must rise (or fall) from one point to the next. Nothing was written.</source>
        <translation>Le point %1 de la référence donne %2 nm après %3 nm : ses longueurs d&apos;onde doivent croître (ou décroître) d&apos;un point au suivant. Rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>No wavelength range is known yet: connect a spectrometer first.</source>
        <translation>Aucune plage de longueurs d&apos;onde n&apos;est encore connue : connectez d&apos;abord un spectromètre.</translation>
    </message>
    <message>
        <source>A reference holds at most %1 points; the device range has %2.</source>
        <translation>Une référence compte au plus %1 points ; la plage de l&apos;appareil en a %2.</translation>
    </message>
    <message>
        <source>Cannot load %1: %2</source>
        <translation>Impossible de charger %1 : %2</translation>
    </message>
    <message>
        <source>a memory document holds at most %1 MiB.</source>
        <translation>un document mémoire contient au plus %1 Mio.</translation>
    </message>
    <message>
        <source>it is not a memory document (JSON object).</source>
        <translation>ce n&apos;est pas un document mémoire (objet JSON).</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes: only its first %3 were loaded, %4 bytes were cut.</source>
        <translation>%1 contient %2 octets : seuls les %3 premiers ont été chargés, %4 octets ont été coupés.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes: padded with %3 bytes of 0xFF (erased memory) to %4.</source>
        <translation>%1 contient %2 octets : complété par %3 octets 0xFF (mémoire effacée) jusqu&apos;à %4.</translation>
    </message>
    <message numerus="yes">
        <source>Point %1 of the reference (%2 nm) holds %3: a reference value must be at least 0 and at most %4 (%n point(s) in all). Nothing was written.</source>
        <translation>
            <numerusform>Le point %1 de la référence (%2 nm) vaut %3 : une valeur de référence doit être au moins 0 et au plus %4 (%n point au total). Rien n&apos;a été écrit.</numerusform>
            <numerusform>Le point %1 de la référence (%2 nm) vaut %3 : une valeur de référence doit être au moins 0 et au plus %4 (%n points au total). Rien n&apos;a été écrit.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ModAutorecal</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Start Auto-recalibration</source>
        <translation>Lancer l&apos;auto-réétalonnage</translation>
    </message>
    <message>
        <source>Average shift : </source>
        <translation>Décalage moyen : </translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Theor. λ(nm)</source>
        <translation>λ théor. (nm)</translation>
    </message>
    <message>
        <source>Meas. λ(nm)</source>
        <translation>λ mes. (nm)</translation>
    </message>
    <message>
        <source>Δλ(nm)</source>
        <translation>Δλ(nm)</translation>
    </message>
    <message>
        <source>Auto-calibration successful.
Total shift : </source>
        <translation>Auto-étalonnage réussi.
Décalage total : </translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: calibration point %1 (pixel %2, %3 nm) would move to %4 nm, past the sensor width of %5 pixels, where the calibration reads %6 nm.</source>
        <translation>Recalibrage impossible : le point de calibration %1 (pixel %2, %3 nm) passerait à %4 nm, au-delà de la largeur du capteur de %5 pixels, où la calibration donne %6 nm.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: calibration point %1 (pixel %2, %3 nm) would move to %4 nm, below pixel %5, where the calibration reads %6 nm and the search starts.</source>
        <translation>Recalibrage impossible : le point de calibration %1 (pixel %2, %3 nm) passerait à %4 nm, avant le pixel %5, où la calibration donne %6 nm et où la recherche commence.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: no lamp line was found within %1 nm of %2 nm. Is the module&apos;s reference lamp lit?</source>
        <translation>Réétalonnage impossible : aucune raie de la lampe trouvée à moins de %1 nm de %2 nm. La lampe de référence du module est-elle allumée ?</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: the connection to the device was reset.</source>
        <translation>L&apos;auto-étalonnage a été arrêté : la connexion à l&apos;appareil a été réinitialisée.</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: the module has no reference source to light the lamp (source %1 of its table).</source>
        <translation>Réétalonnage impossible : le module n&apos;a pas de source de référence pour allumer la lampe (source %1 de sa table).</translation>
    </message>
    <message>
        <source>no valid dark capture came</source>
        <translation>aucune capture du noir valide n&apos;est arrivée</translation>
    </message>
    <message>
        <source>the lamp capture did not come</source>
        <translation>la capture de la lampe n&apos;est pas arrivée</translation>
    </message>
    <message>
        <source>the device&apos;s calibration was not read back</source>
        <translation>l&apos;étalonnage de l&apos;appareil n&apos;a pas été relu</translation>
    </message>
    <message>
        <source>the capture with the new calibration did not come</source>
        <translation>la capture avec le nouvel étalonnage n&apos;est pas arrivée</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: %1 within %2 s.</source>
        <translation>L&apos;auto-étalonnage a été arrêté : %1 en %2 s.</translation>
    </message>
    <message>
        <source>before</source>
        <translation>avant</translation>
    </message>
    <message>
        <source>after</source>
        <translation>après</translation>
    </message>
    <message>
        <source>The corrected calibration was written, but the capture taken with it shows no line near %1 nm: the auto-calibration did not succeed.</source>
        <translation>L&apos;étalonnage corrigé a été écrit, mais l&apos;acquisition prise avec lui ne montre aucune raie près de %1 nm : l&apos;étalonnage automatique n&apos;a pas réussi.</translation>
    </message>
    <message>
        <source>The corrected calibration was written, but the lamp lines still read %1 nm off their wavelengths: the auto-calibration did not succeed.</source>
        <translation>L&apos;étalonnage corrigé a été écrit, mais les raies de la lampe sont encore décalées de %1 nm : l&apos;étalonnage automatique n&apos;a pas réussi.</translation>
    </message>
    <message>
        <source>%1 nm (expected at %2 nm)</source>
        <translation>%1 nm (attendue à %2 nm)</translation>
    </message>
    <message>
        <source>Couldn&apos;t recalibrate: the lamp lines do not read one shift off. %1 of %2 lines read %3 nm off their wavelengths; no line lies within %4 nm of where that shift puts %5.</source>
        <translation>Réétalonnage impossible : les raies de la lampe ne sont pas toutes décalées d&apos;un même écart. %1 raies sur %2 sont décalées de %3 nm ; aucune raie ne se trouve à moins de %4 nm de l&apos;endroit où ce décalage place %5.</translation>
    </message>
    <message>
        <source>The previous calibration stays in force.</source>
        <translation>L&apos;étalonnage précédent reste en vigueur.</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: its capture did not come (%1).</source>
        <translation>L&apos;auto-étalonnage a été arrêté : sa capture n&apos;est pas arrivée (%1).</translation>
    </message>
    <message>
        <source>The auto-calibration was stopped: its dark capture did not come (%1).</source>
        <translation>L&apos;auto-étalonnage a été arrêté : sa capture du noir n&apos;est pas arrivée (%1).</translation>
    </message>
</context>
<context>
    <name>ModBeerLambert</name>
    <message>
        <source>Excitation mode</source>
        <translation>Mode d&apos;excitation</translation>
    </message>
    <message>
        <source>Smart Source</source>
        <translation>Source intelligente</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>Source PWM intensity</source>
        <translation>Intensité MLI de la source</translation>
    </message>
    <message>
        <source>Source PWM perdiod</source>
        <translation>Période MLI de la source</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Exposition (ms)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Reference wavelength (nm)</source>
        <translation>Longueur d&apos;onde de référence (nm)</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>Unité X</translation>
    </message>
    <message>
        <source>Y unit</source>
        <translation>Unité Y</translation>
    </message>
    <message>
        <source>Absolute (a.u.)</source>
        <translation>Absolu (u.a.)</translation>
    </message>
    <message>
        <source>Equation:,</source>
        <translation>Équation :,</translation>
    </message>
    <message>
        <source>Y-intersect</source>
        <translation>Ordonnée à l&apos;origine</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Pente</translation>
    </message>
    <message>
        <source>R^2,</source>
        <translation>R^2,</translation>
    </message>
    <message>
        <source>Capture parameters</source>
        <translation>Paramètres de capture</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Référence</translation>
    </message>
    <message>
        <source>Lambda (nm)</source>
        <translation>Lambda (nm)</translation>
    </message>
    <message>
        <source>Capture the test solution</source>
        <translation>Capturer la solution à tester</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Résultats</translation>
    </message>
    <message>
        <source>Concentration unit</source>
        <translation>Unité de concentration</translation>
    </message>
    <message>
        <source>Equation: </source>
        <translation>Équation : </translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Lissage</translation>
    </message>
    <message>
        <source>Captures</source>
        <translation>Captures</translation>
    </message>
    <message>
        <source>Regression</source>
        <translation>Régression</translation>
    </message>
    <message>
        <source>Absorbance</source>
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>test solution</source>
        <translation>solution à tester</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>étalon</translation>
    </message>
    <message>
        <source>You are about to remove all data from the Beer-Lambert module.</source>
        <translation>Vous allez supprimer toutes les données du module Beer-Lambert.</translation>
    </message>
    <message>
        <source>Do you wish to continue ?</source>
        <translation>Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Save BeerLambert</source>
        <translation>Enregistrer Beer-Lambert</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Valeurs séparées par des virgules</translation>
    </message>
    <message>
        <source>An error occured while opening the file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>An error occured while writing the file. Please try again</source>
        <translation>Erreur à l&apos;écriture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Enregistré</translation>
    </message>
    <message>
        <source>Open Beer-Lambert</source>
        <translation>Ouvrir Beer-Lambert</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Ce fichier est vide ou invalide</translation>
    </message>
    <message>
        <source>This file is truncated: its header ends at line %1</source>
        <translation>Ce fichier est tronqué : son en-tête s&apos;arrête à la ligne %1</translation>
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
        <source>Concentration</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>This file is too large: a calibration holds at most %1 standards in %2 KiB</source>
        <translation>Ce fichier est trop grand : une calibration contient au plus %1 étalons en %2 Kio</translation>
    </message>
    <message>
        <source>The standards opened from a file were measured at %1 nm only: capture them again to read them at another wavelength.</source>
        <translation>Les étalons ouverts depuis un fichier ont été mesurés à %1 nm seulement : capturez-les à nouveau pour les lire à une autre longueur d&apos;onde.</translation>
    </message>
    <message>
        <source>wavelength (nm)</source>
        <translation>longueur d&apos;onde (nm)</translation>
    </message>
    <message>
        <source>Absorbance (a.u.)</source>
        <translation>Absorbance (u.a.)</translation>
    </message>
    <message>
        <source>opaque: no concentration</source>
        <translation>opaque : pas de concentration</translation>
    </message>
    <message>
        <source>opaque: not in the fit</source>
        <translation>opaque : hors de l&apos;ajustement</translation>
    </message>
    <message>
        <source>reference at the dark: no concentration</source>
        <translation>référence au niveau du noir : pas de concentration</translation>
    </message>
    <message>
        <source>reference at the dark: not in the fit</source>
        <translation>référence au niveau du noir : hors de l&apos;ajustement</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Le fichier ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>La dernière ligne est tronquée (le fichier est peut-être incomplet) : elle n&apos;a pas été lue.</translation>
    </message>
</context>
<context>
    <name>ModExport</name>
    <message>
        <source>Export Expert</source>
        <translation>Export expert</translation>
    </message>
    <message>
        <source>PATH : </source>
        <translation>CHEMIN : </translation>
    </message>
    <message>
        <source>Info : </source>
        <translation>Info : </translation>
    </message>
    <message>
        <source>Product Code : </source>
        <translation>Code produit : </translation>
    </message>
    <message>
        <source>Batch :</source>
        <translation>Lot :</translation>
    </message>
    <message>
        <source>Product Name : </source>
        <translation>Nom du produit : </translation>
    </message>
    <message>
        <source>Instrument Serial Number : </source>
        <translation>Numéro de série de l&apos;instrument : </translation>
    </message>
    <message>
        <source>Autogenerated
Namefile : </source>
        <translation>Nom de fichier
généré : </translation>
    </message>
    <message>
        <source>Note : </source>
        <translation>Note : </translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Please complete all fields !</source>
        <translation>Veuillez remplir tous les champs !</translation>
    </message>
    <message>
        <source>EXPORT : No data to save.</source>
        <translation>EXPORT : aucune donnée à enregistrer.</translation>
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
        <source>Save successful</source>
        <translation>Enregistrement réussi</translation>
    </message>
    <message>
        <source>a semicolon (;)</source>
        <translation>un point-virgule (;)</translation>
    </message>
    <message>
        <source>a double quote (&quot;)</source>
        <translation>un guillemet double (&quot;)</translation>
    </message>
    <message>
        <source>a line break</source>
        <translation>un saut de ligne</translation>
    </message>
    <message>
        <source>The graph name &quot;%1&quot;</source>
        <translation>Le nom de graphe &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Product Code</source>
        <translation>Code produit</translation>
    </message>
    <message>
        <source>Batch</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Instrument Serial Number</source>
        <translation>Numéro de série de l&apos;instrument</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1 holds %2, which would shift the columns of the file: nothing was written.</source>
        <translation>%1 contient %2, ce qui décalerait les colonnes du fichier : rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>Press &quot;...&quot; to choose the folder</source>
        <translation>Appuyez sur « ... » pour choisir le dossier</translation>
    </message>
    <message>
        <source>Choose the folder to save in first (the &quot;...&quot; button): nothing was written.</source>
        <translation>Choisissez d&apos;abord le dossier d&apos;enregistrement (bouton &quot;...&quot;) : rien n&apos;a été écrit.</translation>
    </message>
</context>
<context>
    <name>ModLighting</name>
    <message>
        <source>The sample has no value at %1 nm (its reference holds no light there): its colour cannot be computed. Take a reference with light over 380-780 nm.</source>
        <translation>L’échantillon n’a pas de valeur à %1 nm (sa référence n’y reçoit pas de lumière) : sa couleur ne peut pas être calculée. Prenez une référence éclairée sur 380-780 nm.</translation>
    </message>
    <message>
        <source>No sample to save: capture or open one first.</source>
        <translation>Aucun échantillon à enregistrer : capturez-en ou ouvrez-en un d&apos;abord.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Capture controls</source>
        <translation>Commandes de capture</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Noir</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Référence</translation>
    </message>
    <message>
        <source>Degree : </source>
        <translation>Degré : </translation>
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
        <translation>Type d&apos;illuminant : </translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Delta E measurements</source>
        <translation>Mesures du Delta E</translation>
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
        <translation>Illuminant</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>Degré</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Éch.</translation>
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
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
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
        <source>Open lighting data file</source>
        <translation>Ouvrir un fichier de colorimétrie</translation>
    </message>
    <message>
        <source>All supported formats</source>
        <translation>Tous les formats pris en charge</translation>
    </message>
    <message>
        <source>Comma-separated values</source>
        <translation>Valeurs séparées par des virgules</translation>
    </message>
    <message>
        <source>Save graph as...</source>
        <translation>Enregistrer le graphe sous...</translation>
    </message>
    <message>
        <source>Lighting data</source>
        <translation>Données de colorimétrie</translation>
    </message>
    <message>
        <source>Connect a board.</source>
        <translation>Connectez une carte.</translation>
    </message>
    <message>
        <source>Take a dark (DARK on the Spectrum tab).</source>
        <translation>Prenez un noir (DARK dans l&apos;onglet Spectre).</translation>
    </message>
    <message>
        <source>Take a reference (REFERENCE on the Spectrum tab).</source>
        <translation>Prenez une référence (REFERENCE dans l&apos;onglet Spectre).</translation>
    </message>
    <message>
        <source>Capture a new sample</source>
        <translation>Acquérir un nouvel échantillon</translation>
    </message>
    <message>
        <source>Capture needs:</source>
        <translation>L&apos;acquisition nécessite :</translation>
    </message>
    <message>
        <source>The reference reads 0 everywhere: the sample cannot be measured against it. Take a reference with the light on.</source>
        <translation>La référence vaut 0 partout : l&apos;échantillon ne peut pas être mesuré par rapport à elle. Prenez une référence avec la lumière allumée.</translation>
    </message>
    <message>
        <source>The sample reads 0 against the reference everywhere: it has no colour.</source>
        <translation>L&apos;échantillon vaut 0 partout par rapport à la référence : il n&apos;a pas de couleur.</translation>
    </message>
    <message>
        <source>Wait for the capture asked before.</source>
        <translation>Attendez la capture demandée précédemment.</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Le fichier ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <source>The last line is cut short (the file may be incomplete): it was not read.</source>
        <translation>La dernière ligne est tronquée (le fichier est peut-être incomplet) : elle n&apos;a pas été lue.</translation>
    </message>
    <message>
        <source>it has no line feeds: each line of a colorimetry file ends with one.</source>
        <translation>il ne contient aucun saut de ligne : chaque ligne d&apos;un fichier de colorimétrie se termine par un saut de ligne.</translation>
    </message>
    <message>
        <source>Another file is being opened: open this one once it is shown.</source>
        <translation>Un autre fichier est en cours d&apos;ouverture : ouvrez celui-ci une fois l&apos;autre affiché.</translation>
    </message>
    <message>
        <source>This file cannot be read: %1</source>
        <translation>Ce fichier ne peut pas être lu : %1</translation>
    </message>
</context>
<context>
    <name>ModPython</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>START</source>
        <translation>DÉMARRER</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊT</translation>
    </message>
    <message>
        <source>Open Python script</source>
        <translation>Ouvrir un script Python</translation>
    </message>
    <message>
        <source>Python scripts (*.py)</source>
        <translation>Scripts Python (*.py)</translation>
    </message>
</context>
<context>
    <name>ModSmartSource</name>
    <message>
        <source>The source table of the module memory cannot be read (record version %1): no source is shown.</source>
        <translation>La table des sources de la mémoire du module est illisible (version d&apos;enregistrement %1) : aucune source n&apos;est affichée.</translation>
    </message>
    <message>
        <source>The source table of the module memory cannot be read (record version %1): its sources cannot be edited.</source>
        <translation>La table des sources de la mémoire du module est illisible (version d&apos;enregistrement %1) : ses sources ne peuvent pas être modifiées.</translation>
    </message>
    <message>
        <source>The reference material was not written: the module did not send its reference area.</source>
        <translation>Le matériau de référence n&apos;a pas été écrit : le module n&apos;a pas envoyé sa zone de référence.</translation>
    </message>
    <message>
        <source>The reference material was not written: %1.</source>
        <translation>Le matériau de référence n&apos;a pas été écrit : %1.</translation>
    </message>
    <message>
        <source>The reference material runs past the part of the module memory read.</source>
        <translation>Le matériau de référence dépasse la partie lue de la mémoire du module.</translation>
    </message>
    <message>
        <source>Source table unreadable</source>
        <translation>Table des sources illisible</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Read Module EEPROM</source>
        <translation>Lire l&apos;EEPROM du module</translation>
    </message>
    <message>
        <source>Load configuration file</source>
        <translation>Charger un fichier de configuration</translation>
    </message>
    <message>
        <source>Write module EEPROM</source>
        <translation>Écrire l&apos;EEPROM du module</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>Enregistrer dans un fichier</translation>
    </message>
    <message>
        <source>Descriptor</source>
        <translation>Descripteur</translation>
    </message>
    <message>
        <source>SAVE CHANGES</source>
        <translation>ENREGISTRER</translation>
    </message>
    <message>
        <source>Module Name</source>
        <translation>Nom du module</translation>
    </message>
    <message>
        <source>Module Comment</source>
        <translation>Commentaire du module</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>Number of sources</source>
        <translation>Nombre de sources</translation>
    </message>
    <message>
        <source>Module type ID</source>
        <translation>Type de module (ID)</translation>
    </message>
    <message>
        <source>EEPROM Version</source>
        <translation>Version de l&apos;EEPROM</translation>
    </message>
    <message>
        <source>EEPROM Valid</source>
        <translation>EEPROM valide</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Current Source</source>
        <translation>Source courante</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Canal</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>Total used time</source>
        <translation>Durée d&apos;utilisation totale</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Number of LEDs</source>
        <translation>Nombre de LED</translation>
    </message>
    <message>
        <source>Channel current (mA)</source>
        <translation>Courant du canal (mA)</translation>
    </message>
    <message>
        <source>Trigger button</source>
        <translation>Bouton de déclenchement</translation>
    </message>
    <message>
        <source>Button 1</source>
        <translation>Bouton 1</translation>
    </message>
    <message>
        <source>Button 2</source>
        <translation>Bouton 2</translation>
    </message>
    <message>
        <source>Preheat</source>
        <translation>Préchauffage</translation>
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
        <translation>Délai d&apos;inactivité (ms)</translation>
    </message>
    <message>
        <source>PWM</source>
        <translation>PWM</translation>
    </message>
    <message>
        <source>Force enabled</source>
        <translation>Toujours activé</translation>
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
        <translation>% par défaut</translation>
    </message>
    <message>
        <source>Period min (µs)</source>
        <translation>Période min (µs)</translation>
    </message>
    <message>
        <source>Period max (µs)</source>
        <translation>Période max (µs)</translation>
    </message>
    <message>
        <source>Default period (µs)</source>
        <translation>Période par défaut (µs)</translation>
    </message>
    <message>
        <source>DAC</source>
        <translation>DAC</translation>
    </message>
    <message>
        <source>Default %              </source>
        <translation>% par défaut</translation>
    </message>
    <message>
        <source>DAC Coefficientss (low degree first)</source>
        <translation>Coefficients du CNA (degré le plus bas en premier)</translation>
    </message>
    <message>
        <source>Multi-exposure</source>
        <translation>Multi-exposition</translation>
    </message>
    <message>
        <source>Current source</source>
        <translation>Source courante</translation>
    </message>
    <message>
        <source>Target camera</source>
        <translation>Caméra cible</translation>
    </message>
    <message>
        <source>Force Multi-exposure</source>
        <translation>Forcer la multi-exposition</translation>
    </message>
    <message>
        <source>Number of zones</source>
        <translation>Nombre de zones</translation>
    </message>
    <message>
        <source>Number of repetitions</source>
        <translation>Nombre de répétitions</translation>
    </message>
    <message>
        <source>Reference material</source>
        <translation>Matériau de référence</translation>
    </message>
    <message>
        <source>Current Spectrum</source>
        <translation>Spectre courant</translation>
    </message>
    <message>
        <source>Read from memory</source>
        <translation>Lire en mémoire</translation>
    </message>
    <message>
        <source>Write from file</source>
        <translation>Écrire depuis un fichier</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>Brut</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Source </source>
        <translation>Source </translation>
    </message>
    <message>
        <source>Text document</source>
        <translation>Document texte</translation>
    </message>
    <message>
        <source>Raw binary</source>
        <translation>Binaire brut</translation>
    </message>
    <message>
        <source>Gain (mdB)</source>
        <translation>Gain (mdB)</translation>
    </message>
    <message>
        <source>Exposure (µs)</source>
        <translation>Exposition (µs)</translation>
    </message>
    <message>
        <source>Start (nm)</source>
        <translation>Début (nm)</translation>
    </message>
    <message>
        <source>Zone %1</source>
        <translation>Zone %1</translation>
    </message>
    <message>
        <source>A module memory holds at most %1 sources.</source>
        <translation>La mémoire d&apos;un module contient au plus %1 sources.</translation>
    </message>
    <message>
        <source>Save memory as...</source>
        <translation>Enregistrer la mémoire sous...</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Open memory file</source>
        <translation>Ouvrir un fichier mémoire</translation>
    </message>
    <message>
        <source>An error occured while opening the file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>A reference holds at most 2048 points.</source>
        <translation>Une référence compte au plus 2048 points.</translation>
    </message>
    <message>
        <source>Open reference file</source>
        <translation>Ouvrir un fichier de référence</translation>
    </message>
    <message>
        <source>Veltranova file (*.csv)</source>
        <translation>Fichier Veltranova (*.csv)</translation>
    </message>
    <message>
        <source>Unable to open the reference spectrum file</source>
        <translation>Impossible d&apos;ouvrir le fichier du spectre de référence</translation>
    </message>
    <message>
        <source>Writing module memory: %1 of %2 bytes</source>
        <translation>Écriture de la mémoire du module : %1 sur %2 octets</translation>
    </message>
    <message>
        <source>Reading module memory: %1 of %2 bytes</source>
        <translation>Lecture de la mémoire du module : %1 sur %2 octets</translation>
    </message>
    <message>
        <source>not set</source>
        <translation>non défini</translation>
    </message>
    <message>
        <source>uninitialized</source>
        <translation>non initialisé</translation>
    </message>
    <message>
        <source>uninitialized module</source>
        <translation>module non initialisé</translation>
    </message>
    <message>
        <source>Gain (lin)</source>
        <translation>Gain (lin)</translation>
    </message>
    <message>
        <source>Gain (dB)</source>
        <translation>Gain (dB)</translation>
    </message>
    <message>
        <source>%1 was not saved: %2. A backup holds only memory read from the module.</source>
        <translation>%1 n&apos;a pas été enregistré : %2. Une sauvegarde ne contient que la mémoire lue dans le module.</translation>
    </message>
    <message>
        <source>The module memory is not valid: a write to it did not finish. Write it again.</source>
        <translation>La mémoire du module n&apos;est pas valide : une écriture ne s&apos;est pas terminée. Écrivez-la de nouveau.</translation>
    </message>
    <message>
        <source>The module memory was written: %1 bytes sent.</source>
        <translation>La mémoire du module a été écrite : %1 octets envoyés.</translation>
    </message>
    <message>
        <source>the board went away</source>
        <translation>la carte a été déconnectée</translation>
    </message>
    <message>
        <source>the module did not send all of its memory</source>
        <translation>le module n&apos;a pas envoyé toute sa mémoire</translation>
    </message>
    <message>
        <source>the module memory could not be read</source>
        <translation>la mémoire du module n&apos;a pas pu être lue</translation>
    </message>
    <message>
        <source>the module memory read timed out</source>
        <translation>la lecture de la mémoire du module a expiré</translation>
    </message>
    <message>
        <source>the module memory read failed</source>
        <translation>la lecture de la mémoire du module a échoué</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the module memory is valid again.</source>
        <translation>L&apos;écriture restée inachevée est terminée : la mémoire du module est de nouveau valide.</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the module memory and its reference material are valid again.</source>
        <translation>L&apos;écriture restée inachevée est terminée : la mémoire du module et son matériau de référence sont de nouveau valides.</translation>
    </message>
    <message>
        <source>The write that did not finish before is complete: the reference material it was writing was sent again whole and is valid again.</source>
        <translation>L&apos;écriture restée inachevée est terminée : le matériau de référence qu&apos;elle écrivait a été renvoyé en entier et est de nouveau valide.</translation>
    </message>
    <message>
        <source>The module memory stays marked unfinished: the write that did not finish before may have left its reference material partly written.</source>
        <translation>La mémoire du module reste marquée comme inachevée : l&apos;écriture restée inachevée a pu laisser son matériau de référence partiellement écrit.</translation>
    </message>
    <message>
        <source>Write the whole module memory (Write module EEPROM), or import the reference material again, to finish it.</source>
        <translation>Écrivez toute la mémoire du module (Écrire l&apos;EEPROM du module) ou importez de nouveau le matériau de référence pour terminer l&apos;écriture.</translation>
    </message>
    <message>
        <source>Import the reference material again to finish it.</source>
        <translation>Importez de nouveau le matériau de référence pour terminer l&apos;écriture.</translation>
    </message>
    <message>
        <source>the zone count</source>
        <translation>le nombre de zones</translation>
    </message>
    <message>
        <source>the repetition count</source>
        <translation>le nombre de répétitions</translation>
    </message>
    <message>
        <source>This multi-exposure block holds values beyond what the tab takes, kept as they are: %1.</source>
        <translation>Ce bloc de multi-exposition contient des valeurs hors de ce que l&apos;onglet accepte, conservées telles quelles : %1.</translation>
    </message>
    <message>
        <source>the force flag %1</source>
        <translation>l&apos;indicateur de forçage %1</translation>
    </message>
    <message>
        <source>zone %1&apos;s setting number %2</source>
        <translation>le numéro de réglage %2 de la zone %1</translation>
    </message>
    <message>
        <source>zone %1&apos;s gain %2 mdB</source>
        <translation>le gain %2 mdB de la zone %1</translation>
    </message>
    <message>
        <source>The module memory was not written: %1.</source>
        <translation>La mémoire du module n&apos;a pas été écrite : %1.</translation>
    </message>
</context>
<context>
    <name>ModTimelapse</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Toolbox</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Capture settings</source>
        <translation>Réglages de capture</translation>
    </message>
    <message>
        <source>Burst</source>
        <translation>Rafale</translation>
    </message>
    <message>
        <source>Autosave packets</source>
        <translation>Enregistrement auto. des paquets</translation>
    </message>
    <message>
        <source>Number of packets</source>
        <translation>Nombre de paquets</translation>
    </message>
    <message>
        <source>Packet interval</source>
        <translation>Intervalle entre paquets</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Number of captures</source>
        <translation>Nombre de captures</translation>
    </message>
    <message>
        <source>Capture interval</source>
        <translation>Intervalle de capture</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Vue</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Single Spectrum</source>
        <translation>Spectre seul</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Chronologie</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Longueur d&apos;onde</translation>
    </message>
    <message>
        <source>Point Selection</source>
        <translation>Choix du point</translation>
    </message>
    <message>
        <source>Absolute</source>
        <translation>Absolu</translation>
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
        <translation>Absorbance</translation>
    </message>
    <message>
        <source>reference</source>
        <translation>référence</translation>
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
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>This file is empty or invalid</source>
        <translation>Ce fichier est vide ou invalide</translation>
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
        <source>Save graph as...</source>
        <translation>Enregistrer le graphe sous...</translation>
    </message>
    <message>
        <source>Open timelapse</source>
        <translation>Ouvrir une série temporelle</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Chose a file prefix</source>
        <translation>Choisissez un préfixe de fichier</translation>
    </message>
    <message>
        <source>prefix :</source>
        <translation>préfixe :</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Absolute (a.u.)</source>
        <translation>Absolu (u.a.)</translation>
    </message>
    <message>
        <source>Excitation mode</source>
        <translation>Mode d&apos;excitation</translation>
    </message>
    <message>
        <source>Source name</source>
        <translation>Nom de la source</translation>
    </message>
    <message>
        <source>Source PWM intensity</source>
        <translation>Intensité MLI de la source</translation>
    </message>
    <message>
        <source>Source PWM perdiod</source>
        <translation>Période MLI de la source</translation>
    </message>
    <message>
        <source>Exposure (ms)</source>
        <translation>Exposition (ms)</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>Unité X</translation>
    </message>
    <message>
        <source>Y unit</source>
        <translation>Unité Y</translation>
    </message>
    <message>
        <source>Dynamics</source>
        <translation>Dynamique</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Horodatage</translation>
    </message>
    <message>
        <source>Capture mode</source>
        <translation>Mode de capture</translation>
    </message>
    <message>
        <source>Timelapse</source>
        <translation>Série temporelle</translation>
    </message>
    <message>
        <source>Captures per packet</source>
        <translation>Captures par paquet</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>mn</source>
        <translation>mn</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Invalid prefix. The prefix cannot contain any of the following characters:</source>
        <translation>Préfixe invalide. Le préfixe ne peut contenir aucun des caractères suivants :</translation>
    </message>
    <message>
        <source>capture</source>
        <translation>capture</translation>
    </message>
    <message>
        <source>No capture yet: start a series or open a file.</source>
        <translation>Aucune capture pour l&apos;instant : lancez une série ou ouvrez un fichier.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>Opening cancelled: the series shown is unchanged.</source>
        <translation>Ouverture annulée : la série affichée est inchangée.</translation>
    </message>
    <message>
        <source>This file holds %1 captures: at most %2 can be opened.</source>
        <translation>Ce fichier contient %1 acquisitions : %2 au plus peuvent être ouvertes.</translation>
    </message>
    <message>
        <source>This file holds more than %1 values in all: at most that many can be opened.</source>
        <translation>Ce fichier contient plus de %1 valeurs au total : on ne peut en ouvrir que ce nombre au plus.</translation>
    </message>
    <message>
        <source>The timelapse series is full (%1 values, about %2): no further capture joins it. Save it, then clear it to go on.</source>
        <translation>La série timelapse est pleine (%1 valeurs, environ %2) : aucune autre acquisition n&apos;y entre. Enregistrez-la, puis videz-la pour continuer.</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <source>Saving cancelled: nothing was saved, the file there is as it was.</source>
        <translation>Enregistrement annulé : rien n&apos;a été enregistré, le fichier existant est inchangé.</translation>
    </message>
    <message>
        <source>The timelapse series stopped: a capture did not come (%1).</source>
        <translation>La série timelapse s&apos;est arrêtée : une capture n&apos;est pas arrivée (%1).</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Le fichier ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>La dernière ligne est tronquée (le fichier est peut-être incomplet) : elle n&apos;a pas été lue.</translation>
    </message>
    <message>
        <source>The timelapse series is in pixel mode: a capture on another axis does not join it. Clear the series to start one on that axis.</source>
        <translation>La série timelapse est en mode pixel : une capture sur un autre axe n&apos;y entre pas. Videz la série pour en commencer une sur cet axe.</translation>
    </message>
    <message>
        <source>The timelapse series is on the wavelength axis: a capture on another axis does not join it. Clear the series to start one on that axis.</source>
        <translation>La série timelapse est sur l&apos;axe des longueurs d&apos;onde : une capture sur un autre axe n&apos;y entre pas. Videz la série pour en commencer une sur cet axe.</translation>
    </message>
</context>
<context>
    <name>ModuleMemoryTransfer</name>
    <message>
        <source>A read operation is already in progress. Please wait.</source>
        <translation>Une lecture est déjà en cours. Veuillez patienter.</translation>
    </message>
    <message>
        <source>Unable to request the module memory read.</source>
        <translation>Impossible de demander la lecture de la mémoire du module.</translation>
    </message>
    <message>
        <source>Reading module memory. This might take a few seconds...</source>
        <translation>Lecture de la mémoire du module. Cela peut prendre quelques secondes...</translation>
    </message>
    <message>
        <source>The module memory read timed out: the board did not complete the transfer.</source>
        <translation>La lecture de la mémoire du module a expiré : la carte n&apos;a pas terminé le transfert.</translation>
    </message>
    <message>
        <source>Error while checkign binary data : empty binary</source>
        <translation>Erreur de vérification des données binaires : données vides</translation>
    </message>
    <message>
        <source>Unable to start the module memory write.</source>
        <translation>Impossible de lancer l&apos;écriture de la mémoire du module.</translation>
    </message>
    <message>
        <source>The module memory write failed at address 0x%1.</source>
        <translation>L&apos;écriture de la mémoire du module a échoué à l&apos;adresse 0x%1.</translation>
    </message>
    <message>
        <source>The module memory write could not be ended.</source>
        <translation>L&apos;écriture de la mémoire du module n&apos;a pas pu être terminée.</translation>
    </message>
    <message>
        <source>A write operation is already in progress. Please wait.</source>
        <translation>Une écriture est déjà en cours. Veuillez patienter.</translation>
    </message>
    <message>
        <source>Nothing of that part of the module memory was read or edited: nothing was written.</source>
        <translation>Rien de cette partie de la mémoire du module n&apos;a été lu ni modifié : rien n&apos;a été écrit.</translation>
    </message>
    <message>
        <source>The module memory has not been read: read it before writing it.</source>
        <translation>La mémoire du module n&apos;a pas été lue : lisez-la avant de l&apos;écrire.</translation>
    </message>
    <message>
        <source>The module memory read failed: the board sent the byte at address 0x%1 twice.</source>
        <translation>La lecture de la mémoire du module a échoué : la carte a envoyé deux fois l&apos;octet à l&apos;adresse 0x%1.</translation>
    </message>
</context>
<context>
    <name>OrlaChart</name>
    <message>
        <source>The reference holds no light above the dark: %T, %R and absorbance have no value.</source>
        <translation>La référence n&apos;a pas de lumière au-dessus du noir : %T, %R et l&apos;absorbance n&apos;ont pas de valeur.</translation>
    </message>
    <message>
        <source>The reference holds no light above the dark at %1 of its %2 points: %T, %R and absorbance have no value there.</source>
        <translation>La référence n&apos;a pas de lumière au-dessus du noir en %1 de ses %2 points : %T, %R et l&apos;absorbance n&apos;y ont pas de valeur.</translation>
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
        <source>Rename graph</source>
        <translation>Renommer le graphe</translation>
    </message>
    <message>
        <source>Impossible de nommer un graph &quot;globalreference&quot;. Veuillez saisir un autre nom.</source>
        <translation>Impossible de nommer un graphe « globalreference ». Veuillez saisir un autre nom.</translation>
    </message>
    <message>
        <source>Impossible de nommer un graph &quot;capture&quot;. Veuillez saisir un autre nom.</source>
        <translation>Impossible de nommer un graphe « capture ». Veuillez saisir un autre nom.</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>nouveau nom :</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Nouveau nom :</translation>
    </message>
    <message>
        <source>Set X Axis view</source>
        <translation>Vue de l&apos;axe X</translation>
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
        <translation>Longueur d&apos;onde laser (nm)</translation>
    </message>
    <message>
        <source>Set Y Axis view</source>
        <translation>Vue de l&apos;axe Y</translation>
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
        <translation>Renommer l&apos;étiquette</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Nouveau nom</translation>
    </message>
    <message>
        <source>Context menu</source>
        <translation>Menu contextuel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Set as global reference</source>
        <translation>Définir comme référence globale</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Send to Colorimetry module</source>
        <translation>Envoyer au module de colorimétrie</translation>
    </message>
    <message>
        <source>Send to Processing</source>
        <translation>Envoyer au traitement</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>No one capture/spectre are selected.</source>
        <translation>Aucune capture ni aucun spectre n&apos;est sélectionné.</translation>
    </message>
    <message>
        <source>Set legend</source>
        <translation>Légende</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tous</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>pixel</translation>
    </message>
    <message>
        <source>wave number (cm⁻¹)</source>
        <translation>nombre d&apos;onde (cm⁻¹)</translation>
    </message>
    <message>
        <source>Raman shift (cm⁻¹)</source>
        <translation>décalage Raman (cm⁻¹)</translation>
    </message>
    <message>
        <source>Intensity (%)</source>
        <translation>Intensité (%)</translation>
    </message>
    <message>
        <source>Save pdf</source>
        <translation>Enregistrer le PDF</translation>
    </message>
    <message>
        <source>pdf file (*.pdf)</source>
        <translation>fichier PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Opérateur</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Échantillon</translation>
    </message>
    <message>
        <source>Analysis Report</source>
        <translation>Rapport d&apos;analyse</translation>
    </message>
    <message>
        <source>FWHM</source>
        <translation>FWHM</translation>
    </message>
    <message>
        <source>Absorbance</source>
        <translation>Absorbance</translation>
    </message>
    <message numerus="yes">
        <source>+ %n more</source>
        <translation>
            <numerusform>+ %n autre</numerusform>
            <numerusform>+ %n autres</numerusform>
        </translation>
    </message>
    <message>
        <source>The global reference serves no spectrum: its x unit is neither the captures&apos; nor that of a spectrum shown.</source>
        <translation>La référence globale ne sert à aucun spectre : son unité en x n&apos;est ni celle des captures ni celle d&apos;un spectre affiché.</translation>
    </message>
</context>
<context>
    <name>OverloadMarker</name>
    <message>
        <source>OVERLOAD</source>
        <translation>SATURATION</translation>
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
    <name>PreheatCycle</name>
    <message>
        <source>Preheat cycle unnecessary</source>
        <translation>Préchauffage inutile</translation>
    </message>
    <message>
        <source>Starting preheat cycle. Please wait</source>
        <translation>Début du préchauffage. Veuillez patienter</translation>
    </message>
    <message>
        <source>Preheat cycle in progress. Please wait</source>
        <translation>Préchauffage en cours. Veuillez patienter</translation>
    </message>
    <message>
        <source>Source disabled</source>
        <translation>Source désactivée</translation>
    </message>
</context>
<context>
    <name>PyLink</name>
    <message>
        <source>port %1 cannot be used (%2)</source>
        <translation>le port %1 ne peut pas être utilisé (%2)</translation>
    </message>
    <message>
        <source>port %1 is taken by another user (uid %2)</source>
        <translation>le port %1 est occupé par un autre utilisateur (uid %2)</translation>
    </message>
    <message>
        <source>port %1 is taken by another program of this user</source>
        <translation>le port %1 est occupé par un autre programme de cet utilisateur</translation>
    </message>
    <message>
        <source>port %1 is taken</source>
        <translation>le port %1 est occupé</translation>
    </message>
    <message>
        <source>The script link is unavailable: %1; it is tried again every %2 s until it is free. Or choose another port with the environment variable %3.</source>
        <translation>La liaison des scripts est indisponible : %1 ; un nouvel essai a lieu toutes les %2 s jusqu&apos;à ce que le port soit libre. Ou choisissez un autre port avec la variable d&apos;environnement %3.</translation>
    </message>
</context>
<context>
    <name>PythonScriptHandler</name>
    <message>
        <source>Starting user script : </source>
        <translation>Démarrage du script utilisateur : </translation>
    </message>
    <message>
        <source>Script kill requested</source>
        <translation>Arrêt du script demandé</translation>
    </message>
    <message>
        <source>Script stopped</source>
        <translation>Script arrêté</translation>
    </message>
    <message>
        <source>Script crashed</source>
        <translation>Le script a planté</translation>
    </message>
    <message>
        <source>Script finished with exit code %1</source>
        <translation>Script terminé avec le code de sortie %1</translation>
    </message>
    <message>
        <source>Script finished</source>
        <translation>Script terminé</translation>
    </message>
</context>
<context>
    <name>RamanCalibrationEngine</name>
    <message>
        <source>Raman recalibration successful.
Laser Wavelength: </source>
        <translation>Réétalonnage Raman réussi.
Longueur d&apos;onde du laser : </translation>
    </message>
    <message>
        <source>Veltranova</source>
        <translation>Veltranova</translation>
    </message>
    <message>
        <source>the run was stopped</source>
        <translation>l&apos;opération a été arrêtée</translation>
    </message>
    <message>
        <source>Raman recalibration couldn&apos;t complete: %1.</source>
        <translation>Le réétalonnage Raman n&apos;a pas pu aboutir : %1.</translation>
    </message>
    <message>
        <source>the capture is flat: it shows no line</source>
        <translation>l&apos;acquisition est plate : elle ne montre aucune raie</translation>
    </message>
    <message>
        <source>the device has no laser wavelength</source>
        <translation>l&apos;appareil n&apos;a pas de longueur d&apos;onde laser</translation>
    </message>
    <message>
        <source>no peak was found in the capture</source>
        <translation>aucun pic n&apos;a été trouvé dans l&apos;acquisition</translation>
    </message>
    <message>
        <source>no peak was found at a Raman shift of %1 cm-1 or more</source>
        <translation>aucun pic n&apos;a été trouvé à un décalage Raman de %1 cm-1 ou plus</translation>
    </message>
    <message>
        <source>refused: the peak nearest %1 cm-1 would move the laser wavelength by %2 nm, the limit is %3 nm</source>
        <translation>refusé : le pic le plus proche de %1 cm-1 déplacerait la longueur d&apos;onde du laser de %2 nm, la limite est de %3 nm</translation>
    </message>
</context>
<context>
    <name>ReadableFile</name>
    <message>
        <source>it is a folder, not a file.</source>
        <translation>c&apos;est un dossier, pas un fichier.</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a file.</source>
        <translation>c&apos;est un tube nommé (FIFO), pas un fichier.</translation>
    </message>
    <message>
        <source>it is a device, not a file.</source>
        <translation>c&apos;est un périphérique, pas un fichier.</translation>
    </message>
    <message>
        <source>it is a socket, not a file.</source>
        <translation>c&apos;est une socket, pas un fichier.</translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation>ce n&apos;est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>it is larger than %1 KiB, more than such a file holds.</source>
        <translation>il dépasse %1 Kio, plus que ce que contient un tel fichier.</translation>
    </message>
</context>
<context>
    <name>Rs232Controller</name>
    <message>
        <source>Raman Laser Controls</source>
        <translation>Commande du laser Raman</translation>
    </message>
    <message>
        <source>Laser emission</source>
        <translation>Émission laser</translation>
    </message>
    <message>
        <source>Power (%)</source>
        <translation>Puissance (%)</translation>
    </message>
</context>
<context>
    <name>SourcesBox</name>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Source %1</source>
        <translation>Source %1</translation>
    </message>
</context>
<context>
    <name>SpcFile</name>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Le fichier contient %1 octets ; au plus %2 Mio peuvent être ouverts.</translation>
    </message>
    <message>
        <source>The file holds %1 points; at most %2 can be opened.</source>
        <translation>Le fichier contient %1 points ; au plus %2 peuvent être ouverts.</translation>
    </message>
    <message>
        <source>The file holds no point with finite numbers: nothing imported.</source>
        <translation>Le fichier ne contient aucun point aux valeurs finies : rien n&apos;a été importé.</translation>
    </message>
    <message>
        <source>An error occured while opening file. Please try again</source>
        <translation>Erreur à l&apos;ouverture du fichier. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Points skipped because they are not finite numbers: %1</source>
        <translation>Points ignorés car ce ne sont pas des nombres finis : %1</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Le fichier ne peut pas être ouvert : %1</translation>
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
        <translation>Python</translation>
    </message>
    <message>
        <source>Auto-calibration</source>
        <translation>Auto-étalonnage</translation>
    </message>
</context>
<context>
    <name>SpectrumImporter</name>
    <message>
        <source>Rows skipped because their x is not a number: %1</source>
        <translation>Lignes ignorées car leur x n&apos;est pas un nombre : %1</translation>
    </message>
    <message>
        <source>Values skipped because they are not numbers: %1</source>
        <translation>Valeurs ignorées car elles ne sont pas des nombres : %1</translation>
    </message>
    <message>
        <source>The file has %1 columns; at most %2 can be opened.</source>
        <translation>Le fichier a %1 colonnes ; au plus %2 peuvent être ouvertes.</translation>
    </message>
    <message>
        <source>The file has more than %1 values; it cannot be opened.</source>
        <translation>Le fichier a plus de %1 valeurs ; il ne peut pas être ouvert.</translation>
    </message>
    <message>
        <source>The file holds %1 bytes; at most %2 MiB can be opened.</source>
        <translation>Le fichier contient %1 octets ; au plus %2 Mio peuvent être ouverts.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>No column line was found: a title line, an empty line, then the column line &quot;x,&quot; followed by the column names.</source>
        <translation>Aucune ligne de colonnes trouvée : une ligne de titre, une ligne vide, puis la ligne de colonnes &quot;x,&quot; suivie des noms des colonnes.</translation>
    </message>
    <message>
        <source>The last row is cut short (the file may be incomplete): it was not read.</source>
        <translation>La dernière ligne est tronquée (le fichier est peut-être incomplet) : elle n&apos;a pas été lue.</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1</source>
        <translation>Le fichier ne peut pas être ouvert : %1</translation>
    </message>
</context>
<context>
    <name>SubModSecondOrder</name>
    <message>
        <source>Enabled</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Second Order Lower Bound (px) SO_LB</source>
        <translation>Borne inférieure du second ordre (px) SO_LB</translation>
    </message>
    <message>
        <source>Second Order Upper Bound (px) SO_UB</source>
        <translation>Borne supérieure du second ordre (px) SO_UB</translation>
    </message>
    <message>
        <source>First order to second order scaling ratio SO_W / FO_W</source>
        <translation>Rapport d&apos;échelle du premier au second ordre SO_W / FO_W</translation>
    </message>
    <message>
        <source>First Order AOI Center (px)</source>
        <translation>Centre de la zone d&apos;intérêt du premier ordre (px)</translation>
    </message>
    <message>
        <source>Second Order AOI Center (px)</source>
        <translation>Centre de la zone d&apos;intérêt du second ordre (px)</translation>
    </message>
    <message>
        <source>SEND</source>
        <translation>ENVOYER</translation>
    </message>
    <message>
        <source>Second order calibration data sent</source>
        <translation>Données d&apos;étalonnage du second ordre envoyées</translation>
    </message>
    <message>
        <source>Final polynomial coefficients Y = a&apos; + b&apos;.X +c&apos;.x^2</source>
        <translation>Coefficients du polynôme final Y = a&apos; + b&apos;.X +c&apos;.x^2</translation>
    </message>
    <message>
        <source>Second order calibration data not sent: the device did not take it.</source>
        <translation>Données d&apos;étalonnage du second ordre non envoyées : l&apos;appareil ne les a pas reçues.</translation>
    </message>
    <message>
        <source>Nothing was sent: %1 holds &quot;%2&quot;, which is no number it can take.</source>
        <translation>Rien n&apos;a été envoyé : %1 contient &quot;%2&quot;, qui n&apos;est pas un nombre qu&apos;il peut accepter.</translation>
    </message>
</context>
<context>
    <name>SubModSelectiveWavelength</name>
    <message>
        <source>Enabled</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>WHITE</source>
        <translation>BLANC</translation>
    </message>
    <message>
        <source>RED</source>
        <translation>ROUGE</translation>
    </message>
    <message>
        <source>GREEN</source>
        <translation>VERT</translation>
    </message>
    <message>
        <source>BLUE</source>
        <translation>BLEU</translation>
    </message>
    <message>
        <source>Start Pixel</source>
        <translation>Pixel de début</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Zone %1</source>
        <translation>Zone %1</translation>
    </message>
    <message>
        <source>SEND</source>
        <translation>ENVOYER</translation>
    </message>
    <message>
        <source>Selective wavelength calibration data sent</source>
        <translation>Données d&apos;étalonnage sélectif en longueur d&apos;onde envoyées</translation>
    </message>
    <message>
        <source>Selective wavelength calibration data not sent: the device did not take it.</source>
        <translation>Données d&apos;étalonnage sélectif en longueur d&apos;onde non envoyées : l&apos;appareil ne les a pas reçues.</translation>
    </message>
</context>
<context>
    <name>TimelapseChart</name>
    <message>
        <source>The 3D view needs OpenGL, which is not available here.</source>
        <translation>La vue 3D a besoin d&apos;OpenGL, qui n&apos;est pas disponible ici.</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Longueur d&apos;onde</translation>
    </message>
    <message>
        <source>Capture ID</source>
        <translation>N° de capture</translation>
    </message>
    <message>
        <source>Drawn at the resolution of the view: %1 of %2 captures, %3 of %4 points each. The series and its files keep every value.</source>
        <translation>Tracé à la résolution de la vue : %1 acquisitions sur %2, %3 points sur %4 chacune. La série et ses fichiers gardent toutes les valeurs.</translation>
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
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>The file has no name.</source>
        <translation>Le fichier n&apos;a pas de nom.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a file.</source>
        <translation>%1 est un dossier, pas un fichier.</translation>
    </message>
    <message>
        <source>%1 is not a regular file.</source>
        <translation>%1 n&apos;est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder.</source>
        <translation>%1 est un fichier, pas un dossier.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>No permission to write in the folder %1.</source>
        <translation>Pas d&apos;autorisation d&apos;écrire dans le dossier %1.</translation>
    </message>
    <message>
        <source>The file %1 is read-only.</source>
        <translation>Le fichier %1 est en lecture seule.</translation>
    </message>
    <message>
        <source>The disk of the folder %1 is read-only.</source>
        <translation>Le disque du dossier %1 est en lecture seule.</translation>
    </message>
    <message>
        <source>The disk of the folder %1 is full.</source>
        <translation>Le disque du dossier %1 est plein.</translation>
    </message>
    <message>
        <source>%1 is a link another user made in a shared folder; it was not followed.</source>
        <translation>%1 est un lien créé par un autre utilisateur dans un dossier partagé ; il n&apos;a pas été suivi.</translation>
    </message>
</context>
<context>
    <name>XlsxSaveBox</name>
    <message>
        <source>Save graphs</source>
        <translation>Enregistrer les graphes</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Graphe</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
</context>
<context>
    <name>moduleTypeDialog</name>
    <message>
        <source>Rename sources</source>
        <translation>Renommer les sources</translation>
    </message>
    <message>
        <source>new name:</source>
        <translation>nouveau nom :</translation>
    </message>
</context>
</TS>
