/*
 * Builds the generated form once on a plain QMainWindow and checks the start-up state that the
 * rest of the program finds through object names: classes, texts, ranges, checked states, sizes,
 * fonts, combo and menu contents, button groups, stacks, layout positions, focus order, shortcuts,
 * and the compiled-in images and fonts. Most checks are data driven, with one row per object or
 * property added in a _data function and checked by the matching slot. texts and ranges share one
 * row layout through addPropertyColumns, addProperty and verifyProperty. The window and form are
 * made once in initTestCase and shared by every test. The read-only checks are declared first and
 * so run first; the tests that type into or change widgets come later and put back some of the
 * values they changed.
 */
#include "ui_mainwindow.h"
#include "SettingsNames.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The main form built on a bare window: every later part of the program
// reaches the widgets through these object names and relies on this
// start-up state.
class TstMainForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so every check below sees the same window and form.
    void initTestCase();

    void objects_data();
    void objects();
    void texts_data();
    void texts();
    void ranges_data();
    void ranges();
    void checkedStates_data();
    void checkedStates();
    void fixedSizes_data();
    void fixedSizes();
    void fonts_data();
    void fonts();
    void comboItems_data();
    void comboItems();
    void menus_data();
    void menus();
    void buttonGroups_data();
    void buttonGroups();
    void stackPages_data();
    void stackPages();
    void autoConnectedSignals_data();
    void autoConnectedSignals();

    // The tests from here on are not data driven, and some of them change the shared widgets, so
    // they come after the read-only checks.
    void actionRowColumns();
    void statusPanelRows();
    void panelSlotsStartEmpty();
    void startPagesAndTabTitles();
    void focusOrder();
    void dockCanOnlyMove();
    void inputRestrictions();
    void retranslateRestoresFormTexts();
    void shortcuts();

    void resources_data();
    void resources();
    void applicationFont();
    void condensedFonts_data();
    void condensedFonts();

private:
    // Shared by texts_data and ranges_data, and by texts and ranges, so a property row looks the
    // same whichever group it belongs to.
    void addPropertyColumns();
    void verifyProperty();

    // The widgets belong to the window; ui only holds pointers into the window's widget tree, so
    // both must stay alive for the whole run.
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_MainWindow> ui;
};

namespace
{

// A plain qFuzzyCompare is relative and does not work when one side is 0.0. Shifting both sides by
// 1.0 makes expected values such as 0.0 compare as equal while keeping the relative check for
// large values like 99999.99.
bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

// The type of the expected literal picks the comparison. A double such as 0.0 for
// FLASH_SPLASER.minimum goes through fuzzyEqual, while an int such as 0 for SPL1.minimum must
// match exactly through QVariant equality.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.userType() == QMetaType::Double)
        return fuzzyEqual(actual.toDouble(), expected.toDouble());
    return actual == expected;
}

// Tags each row "object.property", for example "ETEB.toolTip", so two rows for one object still
// get distinct tags.
void addProperty(const char *object, const char *property, const QVariant &value)
{
    QTest::addRow("%s.%s", object, property) << QString::fromLatin1(object) << QByteArray(property) << value;
}

} // namespace

void TstMainForm::initTestCase()
{
    window = std::make_unique<QMainWindow>();
    ui = std::make_unique<Ui_MainWindow>();
    ui->setupUi(window.get());
}

void TstMainForm::addPropertyColumns()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
}

void TstMainForm::verifyProperty()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    // The window is not one of its own children, so a row naming the window is matched against its
    // object name before findChild is tried.
    QObject *target = object == window->objectName() ? window.get() : window->findChild<QObject *>(object);
    // The failure message names the object that could not be found.
    QVERIFY2(target, qPrintable(object));
    const QVariant actual = target->property(property.constData());
    // property() gives an invalid QVariant for a property the object lacks, so a misspelt name
    // fails here with that name instead of in the value comparison.
    QVERIFY2(actual.isValid(), property.constData());
    // On a mismatch the message shows both values as strings.
    QVERIFY2(sameValue(actual, expected),
             qPrintable(QStringLiteral("%1 != %2").arg(actual.toString(), expected.toString())));
}

// The member name, the object name and the class agree, and no other object
// of the window carries the name.
void TstMainForm::objects_data()
{
    // The pointer comes straight from the form struct, so a member the form never set fails the
    // null check in objects().
    QTest::addColumn<QObject *>("member");
    QTest::addColumn<QByteArray>("className");

// The stringized member name serves as both the row tag and the object name expected in objects().
// The cast puts every widget, layout and action in one QObject * column.
#define OBJECT(name, cls) QTest::newRow(#name) << static_cast<QObject *>(ui->name) << QByteArray(cls)
    // Window, menus and actions
    OBJECT(centralwidget, "QWidget");
    // Layouts and button groups are listed too: code that looks them up by name needs the name to
    // be unique like any widget's.
    OBJECT(gridLayout_4, "QGridLayout");
    OBJECT(menubar, "QMenuBar");
    OBJECT(statusbar, "QStatusBar");
    OBJECT(menuFile, "QMenu");
    OBJECT(menuEdit, "QMenu");
    OBJECT(menuHelp, "QMenu");
    OBJECT(menuLanguage, "QMenu");
    OBJECT(menuTransform, "QMenu");
    OBJECT(actionOpen, "QAction");
    OBJECT(actionOpen_Colorimetry_Data, "QAction");
    OBJECT(actionSaveAll, "QAction");
    OBJECT(actionSave_to_Expert, "QAction");
    OBJECT(actionSave_Colorimetry_Data, "QAction");
    OBJECT(actionExport, "QAction");
    OBJECT(actionExit, "QAction");
    OBJECT(actionSettings, "QAction");
    OBJECT(actionAbout, "QAction");
    OBJECT(actionNormalisation, "QAction");
    OBJECT(actionSmoothing, "QAction");
    OBJECT(actionMath, "QAction");
    OBJECT(actionBaseline_fit, "QAction");
    // The tab widget is checked against its own subclass name; inherits() in objects() also
    // accepts classes derived from it.
    OBJECT(tabWidget, "SpectroTabWidget");

    // Action row
    OBJECT(frame, "QFrame");
    OBJECT(gridLayout_9, "QGridLayout");
    OBJECT(PREHEATBT, "StatusButton");
    OBJECT(BGBT, "QPushButton");
    OBJECT(REFBT, "QPushButton");
    OBJECT(CSBT, "QPushButton");
    OBJECT(LFCB, "Switch");
    OBJECT(FRCB, "Switch");
    OBJECT(ABBT, "QPushButton");
    OBJECT(CABT, "QPushButton");

    // Settings dock
    OBJECT(dockWidget, "QDockWidget");
    OBJECT(dockWidgetContents_2, "QWidget");
    OBJECT(gridLayout_27, "QGridLayout");
    OBJECT(gb_settings, "QGroupBox");
    OBJECT(gridLayout_22, "QGridLayout");
    OBJECT(sourcesBox, "SourcesBox");
    OBJECT(groupBox_Camera, "QGroupBox");
    OBJECT(gridLayout_18, "QGridLayout");
    OBJECT(ETEB, "QLineEdit");
    OBJECT(label_3, "QLabel");
    OBJECT(LFAE, "Switch");
    OBJECT(GGEB, "QLineEdit");
    OBJECT(label_4, "QLabel");
    OBJECT(CCCB, "Switch");
    OBJECT(NCEB, "QLineEdit");
    OBJECT(label_5, "QLabel");
    OBJECT(DCEB, "QLineEdit");
    OBJECT(label_6, "QLabel");
    OBJECT(ICCB, "Switch");
    OBJECT(PCCB, "Switch");
    OBJECT(PMCB, "Switch");
    OBJECT(LED1CB, "Switch");
    OBJECT(LED2CB, "Switch");
    OBJECT(horizontalLayout_2, "QHBoxLayout");
    OBJECT(RMS_CB, "Switch");
    OBJECT(SPBT, "QPushButton");
    OBJECT(groupBox_4, "QGroupBox");
    OBJECT(gridLayout_5, "QGridLayout");
    OBJECT(label_23, "QLabel");
    OBJECT(LB_STATUS, "QLabel");
    OBJECT(label_9, "QLabel");
    OBJECT(LB_SN, "QLabel");
    OBJECT(label_33, "QLabel");
    OBJECT(LB_VAR, "QLabel");
    OBJECT(label_29, "QLabel");
    OBJECT(LB_FW, "QLabel");
    OBJECT(label_CORETEMP, "QLabel");
    OBJECT(LB_CORETEMP, "QLabel");
    OBJECT(label_BATTERY, "QLabel");
    OBJECT(LB_BATT, "QLabel");
    OBJECT(SLB_MODE, "QLabel");
    OBJECT(LB_MODE, "QLabel");
    OBJECT(SLB_SOURCE, "QLabel");
    OBJECT(LB_SOURCE, "QLabel");
    OBJECT(SLB_EXPO, "QLabel");
    OBJECT(LB_EXPO, "QLabel");
    OBJECT(SLB_GAIN, "QLabel");
    OBJECT(LB_GAIN, "QLabel");
    OBJECT(SLB_CYCLES, "QLabel");
    OBJECT(LB_CYCLES, "QLabel");
    OBJECT(SLB_REST, "QLabel");
    OBJECT(LB_REST, "QLabel");

    // Spectrum page
    OBJECT(tab_normal, "QWidget");
    OBJECT(gridLayout_7, "QGridLayout");
    OBJECT(splitter_2, "QSplitter");
    OBJECT(frame_3, "QFrame");
    OBJECT(gridLayout_6, "QGridLayout");
    OBJECT(gridLayout_2, "QGridLayout");
    OBJECT(SMOOTHED_CB, "Switch");
    OBJECT(GC_CB, "Switch");
    OBJECT(CU_CB, "Switch");
    OBJECT(CXLE, "QLineEdit");
    OBJECT(CYLE, "QLineEdit");
    OBJECT(GV, "OrlaChart");
    OBJECT(GV_SPECTRALVIEW, "SpectralImageView");
    OBJECT(toolbox_spectrum, "QGroupBox");
    OBJECT(gridLayout_11, "QGridLayout");
    OBJECT(groupBox_11, "QGroupBox");
    OBJECT(gridLayout, "QGridLayout");
    OBJECT(AS_CB, "Switch");
    OBJECT(horizontalLayout, "QHBoxLayout");
    OBJECT(BTAS, "QPushButton");
    OBJECT(BTASX, "QPushButton");
    OBJECT(BTASY, "QPushButton");
    OBJECT(horizontalLayout_6, "QHBoxLayout");
    OBJECT(label_24, "QLabel");
    OBJECT(XNCB, "QRadioButton");
    OBJECT(XCCB, "QRadioButton");
    OBJECT(XRCB, "QRadioButton");
    // A button group is a QObject but not a widget, yet it still needs an object name that is
    // unique under the window.
    OBJECT(XUBG, "QButtonGroup");
    OBJECT(horizontalLayout_7, "QHBoxLayout");
    OBJECT(label_25, "QLabel");
    OBJECT(YRAWCB, "QRadioButton");
    OBJECT(YTRACB, "QRadioButton");
    OBJECT(YREFCB, "QRadioButton");
    OBJECT(YABSCB, "QRadioButton");
    OBJECT(YUBG, "QButtonGroup");
    OBJECT(horizontalLayout_11, "QHBoxLayout");
    OBJECT(horizontalLayout_3, "QHBoxLayout");
    OBJECT(BTFWHM, "QPushButton");
    OBJECT(BTRAMANRECAL, "QPushButton");
    OBJECT(extendedSourceControllerLayout, "QVBoxLayout");
    OBJECT(rs232ControllerLayout, "QVBoxLayout");

    // Calibration page: panes and stacks
    OBJECT(tab_admin, "QWidget");
    OBJECT(gridLayout_10, "QGridLayout");
    OBJECT(splitter_3, "QSplitter");
    OBJECT(splitter, "QSplitter");
    OBJECT(CALSW, "QStackedWidget");
    OBJECT(page_image, "QWidget");
    OBJECT(gridLayout_15, "QGridLayout");
    OBJECT(SW_CALGV_RESIZE, "QCheckBox");
    OBJECT(SW_CALGV_CURSOR, "QCheckBox");
    OBJECT(label_19, "QLabel");
    OBJECT(LE_CALGV_X, "QLineEdit");
    OBJECT(label_36, "QLabel");
    OBJECT(LE_CALGV_Y, "QLineEdit");
    OBJECT(label_37, "QLabel");
    OBJECT(LE_CALGV_I, "QLineEdit");
    // A custom view class: the check relies on the form having been built with that class, not
    // just a base class that has its name.
    OBJECT(CALGV, "CGraphicsView");
    OBJECT(page_ical, "QWidget");
    OBJECT(gridLayout_16, "QGridLayout");
    OBJECT(CALCP, "QCustomPlot");
    OBJECT(page_selectivewavelength, "QWidget");
    OBJECT(gridLayout_13, "QGridLayout");
    OBJECT(subModSelectiveWavelength, "SubModSelectiveWavelength");
    OBJECT(page_secondorder, "QWidget");
    OBJECT(gridLayout_23, "QGridLayout");
    OBJECT(subModSecondOrder, "SubModSecondOrder");

    // Calibration page: factory flash form
    OBJECT(page_flash, "QWidget");
    OBJECT(gridLayout_31, "QGridLayout");
    OBJECT(frame_2, "QFrame");
    OBJECT(gridLayout_30, "QGridLayout");
    OBJECT(label_31, "QLabel");
    OBJECT(FLASH_CBVARIANT, "QComboBox");
    OBJECT(label_17, "QLabel");
    OBJECT(FLASH_SPLASER, "QDoubleSpinBox");
    OBJECT(label_32, "QLabel");
    OBJECT(FLASH_CBCAMERA, "QComboBox");
    OBJECT(label_21, "QLabel");
    OBJECT(FLASH_SPGAIN, "QDoubleSpinBox");
    OBJECT(label_22, "QLabel");
    OBJECT(FLASH_SPEXP, "QSpinBox");
    OBJECT(label_26, "QLabel");
    OBJECT(FLASH_SPSTARTWL, "QSpinBox");
    OBJECT(label_27, "QLabel");
    OBJECT(FLASH_SPSTOPWL, "QSpinBox");
    OBJECT(label_28, "QLabel");
    OBJECT(FLASH_SPNBPOINTS, "QSpinBox");
    OBJECT(label_34, "QLabel");
    OBJECT(FLASH_LESN, "QLineEdit");
    OBJECT(label_35, "QLabel");
    OBJECT(FLASH_LESR, "QLineEdit");
    OBJECT(label, "QLabel");
    OBJECT(CAL_SP_BLV, "QSpinBox");
    OBJECT(groupBox_2, "QGroupBox");
    OBJECT(gridLayout_29, "QGridLayout");
    OBJECT(FLASH_RB4LAMBDA, "QRadioButton");
    OBJECT(FLASH_RBPOLYCAL, "QRadioButton");
    OBJECT(buttonGroup, "QButtonGroup");
    OBJECT(groupBox, "QGroupBox");
    OBJECT(gridLayout_14, "QGridLayout");
    OBJECT(FLASH_RBFPGALEGACY, "QRadioButton");
    OBJECT(FLASH_RBFPGAFULLRANGE, "QRadioButton");
    OBJECT(buttonGroup_2, "QButtonGroup");
    OBJECT(label_38, "QLabel");
    OBJECT(FLASH_FPGALEBIT, "QLineEdit");
    OBJECT(label_39, "QLabel");
    OBJECT(FLASH_FPGALEDISPBIT, "QLineEdit");
    OBJECT(FLASH_PBSAVE, "QPushButton");

    // Calibration page: firmware update
    OBJECT(groupBox_10, "QGroupBox");
    OBJECT(gridLayout_21, "QGridLayout");
    OBJECT(DFU_OLE, "QPushButton");
    OBJECT(DFU_LE, "QLineEdit");
    OBJECT(STDFU_BT, "QPushButton");

    // Calibration page: toolbox
    OBJECT(toolbox_calib, "QGroupBox");
    OBJECT(gridLayout_8, "QGridLayout");
    OBJECT(gridLayout_20, "QGridLayout");
    OBJECT(PHBT, "QPushButton");
    OBJECT(LIBT, "QPushButton");
    OBJECT(groupBox_9, "QGroupBox");
    OBJECT(gridLayout_17, "QGridLayout");
    OBJECT(gridLayout_32, "QGridLayout");
    OBJECT(CALRB1, "QRadioButton");
    OBJECT(CALRB2, "QRadioButton");
    OBJECT(CALRB3, "QRadioButton");
    OBJECT(CALRB4, "QRadioButton");
    OBJECT(CALRB5, "QRadioButton");
    OBJECT(CALRB6, "QRadioButton");
    OBJECT(CALBG, "QButtonGroup");
    OBJECT(WCALGB, "QGroupBox");
    OBJECT(gridLayout_19, "QGridLayout");
    OBJECT(label_11, "QLabel");
    OBJECT(WVCALCB, "QComboBox");
    OBJECT(WVCALSW, "QStackedWidget");
    OBJECT(WVCAL1, "QWidget");
    OBJECT(gridLayout_12, "QGridLayout");
    OBJECT(gridLayout_3, "QGridLayout");
    OBJECT(label_16, "QLabel");
    OBJECT(label_18, "QLabel");
    OBJECT(label_20, "QLabel");
    OBJECT(label_8, "QLabel");
    OBJECT(SPL1, "QSpinBox");
    OBJECT(LEL1, "QLineEdit");
    OBJECT(label_10, "QLabel");
    OBJECT(SPL2, "QSpinBox");
    OBJECT(LEL2, "QLineEdit");
    OBJECT(label_12, "QLabel");
    OBJECT(SPL3, "QSpinBox");
    OBJECT(LEL3, "QLineEdit");
    OBJECT(label_14, "QLabel");
    OBJECT(SPL4, "QSpinBox");
    OBJECT(LEL4, "QLineEdit");
    OBJECT(WVCAL2, "QWidget");
    OBJECT(gridLayout_28, "QGridLayout");
    OBJECT(gridLayout_24, "QGridLayout");
    OBJECT(WCALRD, "QPushButton");
    OBJECT(WVCALAV, "QPushButton");
    OBJECT(WVCALRV, "QPushButton");
    OBJECT(WVFUNC, "QLabel");
    OBJECT(WVCALTB1, "QTableWidget");
    OBJECT(WVCALTB2, "QTableWidget");
    OBJECT(CALSL, "QSlider");
    OBJECT(CALSB, "QDoubleSpinBox");
    OBJECT(PBCALLOAM, "QPushButton");
    OBJECT(PBCALLOAF, "QPushButton");
    OBJECT(PBCALRFLASH, "QPushButton");
    OBJECT(PBCALCPI, "QPushButton");
    OBJECT(LBCAL1, "QLabel");
    OBJECT(SBCALXMIN, "QSpinBox");
    OBJECT(LBCAL2, "QLabel");
    OBJECT(SBCALXMAX, "QSpinBox");
    OBJECT(LBCAL3, "QLabel");
    OBJECT(SBINTCALXMIN, "QSpinBox");
    OBJECT(LBCAL4, "QLabel");
    OBJECT(SBINTCALXMAX, "QSpinBox");
    OBJECT(horizontalLayout_10, "QHBoxLayout");
    OBJECT(CALPB, "QPushButton");
    OBJECT(groupBox_calib_override, "QGroupBox");
    OBJECT(horizontalLayout_calib_override, "QHBoxLayout");
    OBJECT(PBCALWRITEFILE, "QPushButton");
    OBJECT(PBCALERASE, "QPushButton");
#undef OBJECT
}

void TstMainForm::objects()
{
    QFETCH(QObject *, member);
    QFETCH(QByteArray, className);

    // The data tag is the member name that OBJECT stringized.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(member);
    QCOMPARE(member->objectName(), name);
    // The failure message gives the class the object really has.
    QVERIFY2(member->inherits(className.constData()), member->metaObject()->className());
    // Exactly one object under the window carries the name, so findChild with that name anywhere
    // in the program cannot pick up a different object.
    QCOMPARE(window->findChildren<QObject *>(name).size(), 1);
}

void TstMainForm::texts_data()
{
    addPropertyColumns();

    // Checked on the window itself through the object-name match in verifyProperty.
    addProperty("MainWindow", "windowTitle", QStringLiteral("-"));

    addProperty("PREHEATBT", "text", QStringLiteral("PREHEAT"));
    addProperty("BGBT", "text", QStringLiteral("DARK"));
    // The tool tips are compared word for word, so editing the form's wording means editing these
    // rows too.
    addProperty("BGBT", "toolTip",
                QStringLiteral("Takes a dark capture and subtracts it from the following captures; pressed again, "
                               "switches the stored dark off without a capture"));
    addProperty("REFBT", "text", QStringLiteral("REFERENCE"));
    addProperty("REFBT", "toolTip",
                QStringLiteral("Takes a reference capture for %R, %T and absorbance; pressed again, switches the "
                               "stored reference off without a capture"));
    addProperty("CSBT", "text", QStringLiteral("CAPTURE"));
    addProperty("CSBT", "toolTip", QStringLiteral("launch spectrum capture"));
    addProperty("LFCB", "text", QStringLiteral("live feed"));
    addProperty("FRCB", "text", QStringLiteral("Free-running"));
    addProperty("ABBT", "text", QStringLiteral("ABORT"));
    addProperty("ABBT", "toolTip", QStringLiteral("kill active capture"));
    addProperty("CABT", "text", QStringLiteral("CLEAR ALL"));

    addProperty("gb_settings", "title", QStringLiteral("Capture settings"));
    addProperty("sourcesBox", "title", QStringLiteral("Sources"));
    addProperty("groupBox_Camera", "title", QStringLiteral("Camera parameters"));
    addProperty("ETEB", "text", QStringLiteral("200"));
    addProperty("ETEB", "toolTip", QStringLiteral("exposure ranges in [0,20000ms]"));
    addProperty("label_3", "text", QStringLiteral("Exposure (ms)"));
    addProperty("LFAE", "text", QStringLiteral("Auto"));
    addProperty("GGEB", "text", QStringLiteral("10"));
    addProperty("GGEB", "toolTip", QStringLiteral("Gain ranges in [0,15]"));
    addProperty("label_4", "text", QStringLiteral("Gain"));
    addProperty("CCCB", "text", QStringLiteral("Cyclic capture"));
    addProperty("NCEB", "text", QStringLiteral("10"));
    addProperty("NCEB", "toolTip", QStringLiteral("number of capture cycles"));
    addProperty("label_5", "text", QStringLiteral("Number of cycles"));
    addProperty("DCEB", "text", QStringLiteral("100"));
    addProperty("DCEB", "toolTip", QStringLiteral("rest time between captures to allow camera cooling"));
    addProperty("label_6", "text", QStringLiteral("Delay between cycles (ms)"));
    addProperty("ICCB", "text", QStringLiteral("Intensity calibration"));
    addProperty("PCCB", "text", QStringLiteral("Polynomial calibration"));
    addProperty("PMCB", "text", QStringLiteral("Pixel mode"));
    addProperty("LED1CB", "text", QStringLiteral("SOURCE 1"));
    addProperty("LED2CB", "text", QStringLiteral("SOURCE 2"));
    addProperty("RMS_CB", "text", QStringLiteral("Remember"));
    addProperty("SPBT", "text", QStringLiteral("Save"));
    addProperty("SPBT", "toolTip", QStringLiteral("Send current parameters to the Kestra board"));
    addProperty("groupBox_4", "title", QStringLiteral("Current settings"));

    addProperty("SMOOTHED_CB", "text", QStringLiteral("Smoothed"));
    addProperty("GC_CB", "text", QStringLiteral("Graph color"));
    addProperty("CU_CB", "text", QStringLiteral("Cursors"));
    addProperty("CXLE", "text", QStringLiteral("X: 0.00 nm"));
    addProperty("CYLE", "text", QStringLiteral("Y: 0.00"));
    addProperty("toolbox_spectrum", "title", QStringLiteral("Toolbox"));
    addProperty("groupBox_11", "title", QStringLiteral("Display settings"));
    addProperty("AS_CB", "text", QStringLiteral("Autoscale capture"));
    addProperty("BTAS", "text", QStringLiteral("Autoscale XY"));
    addProperty("BTASX", "text", QStringLiteral("Autoscale X"));
    addProperty("BTASY", "text", QStringLiteral("AutoscaleY"));
    addProperty("label_24", "text", QStringLiteral("X unit"));
    addProperty("XNCB", "text", QStringLiteral("nm"));
    // The escapes are superscript minus and superscript one, so the text reads cm⁻¹.
    addProperty("XCCB", "text", QStringLiteral("cm\u207b\u00b9"));
    addProperty("XRCB", "text", QStringLiteral("Raman"));
    addProperty("label_25", "text", QStringLiteral("Y unit"));
    addProperty("YRAWCB", "text", QStringLiteral("Absolute"));
    addProperty("YTRACB", "text", QStringLiteral("%T"));
    addProperty("YREFCB", "text", QStringLiteral("%R"));
    addProperty("YABSCB", "text", QStringLiteral("ABS"));
    addProperty("BTFWHM", "text", QStringLiteral("FWHM"));
    addProperty("BTRAMANRECAL", "text", QStringLiteral("Run Calibration"));

    addProperty("SW_CALGV_RESIZE", "text", QStringLiteral("Resized"));
    addProperty("SW_CALGV_CURSOR", "text", QStringLiteral("Cursors"));
    addProperty("label_19", "text", QStringLiteral("X :"));
    addProperty("label_36", "text", QStringLiteral("Y :"));
    addProperty("label_37", "text", QStringLiteral("I :"));
    addProperty("label_31", "text", QStringLiteral("Variant"));
    addProperty("label_17", "text", QStringLiteral("Laser wavelength (nm)"));
    addProperty("label_32", "text", QStringLiteral("Camera"));
    addProperty("label_21", "text", QStringLiteral("Default Gain"));
    addProperty("label_22", "text", QStringLiteral("Default Exposure (ms)"));
    addProperty("label_26", "text", QStringLiteral("Start wavelength (nm)"));
    addProperty("label_27", "text", QStringLiteral("Stop wavelength (nm)"));
    addProperty("label_28", "text", QStringLiteral("Number of datapoints"));
    addProperty("label_34", "text", QStringLiteral("Serial Number"));
    addProperty("FLASH_LESN", "text", QStringLiteral("SN000000"));
    addProperty("label_35", "text", QStringLiteral("Start Row"));
    addProperty("FLASH_LESR", "text", QStringLiteral("400"));
    addProperty("label", "text", QStringLiteral("Black level offset"));
    addProperty("groupBox_2", "title", QStringLiteral("Default calibration"));
    addProperty("FLASH_RB4LAMBDA", "text", QStringLiteral("4-lambda"));
    addProperty("FLASH_RBPOLYCAL", "text", QStringLiteral("Polynomiale"));
    addProperty("groupBox", "title", QStringLiteral("FullRange settings"));
    addProperty("FLASH_RBFPGALEGACY", "text", QStringLiteral("FPGA V2"));
    addProperty("FLASH_RBFPGAFULLRANGE", "text", QStringLiteral("FPGA V3, FPGA V4 or MT9M001"));
    addProperty("label_38", "text", QStringLiteral("Total bit depth (from FPGA or firmware)"));
    addProperty("FLASH_FPGALEBIT", "text", QStringLiteral("18"));
    addProperty("label_39", "text", QStringLiteral("Apparent bit depth (for data transfer)"));
    addProperty("FLASH_FPGALEDISPBIT", "text", QStringLiteral("18"));
    addProperty("FLASH_PBSAVE", "text", QStringLiteral("INIT FLASH"));
    addProperty("groupBox_10", "title", QStringLiteral("Firmware update"));
    addProperty("DFU_OLE", "text", QStringLiteral("..."));
    // A field the user fills in is still given a prompt as its starting text;
    // retranslateRestoresFormTexts expects it back after a language change.
    addProperty("DFU_LE", "text", QStringLiteral("Please select a firmware update file (*.dfu)..."));
    addProperty("STDFU_BT", "text", QStringLiteral("Start update"));
    addProperty("toolbox_calib", "title", QStringLiteral("Toolbox"));
    addProperty("PHBT", "text", QStringLiteral("CAPTURE IMAGE"));
    addProperty("PHBT", "toolTip", QStringLiteral("capture full image"));
    addProperty("LIBT", "text", QStringLiteral("CAPTURE BLOCK"));
    addProperty("LIBT", "toolTip", QStringLiteral("capture line image"));
    addProperty("groupBox_9", "title", QStringLiteral("Calibration mode"));
    addProperty("CALRB1", "text", QStringLiteral("Angular"));
    addProperty("CALRB2", "text", QStringLiteral("Wavelength"));
    addProperty("CALRB3", "text", QStringLiteral("Intensity"));
    addProperty("CALRB4", "text", QStringLiteral("Flash"));
    addProperty("CALRB5", "text", QStringLiteral("Selective Wavelength"));
    addProperty("CALRB6", "text", QStringLiteral("Second Order"));
    addProperty("WCALGB", "title", QStringLiteral("Wavelength calibration"));
    addProperty("label_11", "text", QStringLiteral("Calibration type"));
    addProperty("label_16", "text", QStringLiteral("# Ray"));
    addProperty("label_18", "text", QStringLiteral("Pixel index"));
    addProperty("label_20", "text", QStringLiteral("wavelength"));
    addProperty("label_8", "text", QStringLiteral("Lambda 1"));
    addProperty("LEL1", "text", QStringLiteral("436"));
    addProperty("label_10", "text", QStringLiteral("Lambda 2"));
    addProperty("LEL2", "text", QStringLiteral("488"));
    addProperty("label_12", "text", QStringLiteral("Lambda 3"));
    addProperty("LEL3", "text", QStringLiteral("546"));
    addProperty("label_14", "text", QStringLiteral("Lambda 4"));
    addProperty("LEL4", "text", QStringLiteral("612"));
    addProperty("WCALRD", "text", QStringLiteral("Read Device"));
    addProperty("WVCALAV", "text", QStringLiteral("Add Value"));
    addProperty("WVCALRV", "text", QStringLiteral("Remove Value"));
    // The function read-out starts as "-", and retranslateUi resets it to that.
    addProperty("WVFUNC", "text", QStringLiteral("-"));
    addProperty("PBCALLOAM", "text", QStringLiteral("Load Master"));
    addProperty("PBCALLOAF", "text", QStringLiteral("Load file"));
    addProperty("PBCALRFLASH", "text", QStringLiteral("Read flash"));
    addProperty("PBCALCPI", "text", QStringLiteral("Capture"));
    addProperty("LBCAL1", "text", QStringLiteral("Rescale Xmin"));
    addProperty("LBCAL2", "text", QStringLiteral("Rescale Xmax"));
    addProperty("LBCAL3", "text", QStringLiteral("Calibration Xmin"));
    addProperty("LBCAL4", "text", QStringLiteral("Calibration Xmax"));
    addProperty("CALPB", "text", QStringLiteral("CALIBRATE"));
    addProperty("groupBox_calib_override", "title", QStringLiteral("Direct flash calibration (override)"));
    addProperty("PBCALWRITEFILE", "text", QStringLiteral("Write calibration file"));
    addProperty("PBCALWRITEFILE", "toolTip",
                QStringLiteral("Select a .txt calibration file (same format as Load file), resample it to the "
                               "device's wavelength grid, and write it directly to flash."));
    addProperty("PBCALERASE", "text", QStringLiteral("Erase calibration"));
    addProperty("PBCALERASE", "toolTip",
                QStringLiteral("Write a neutral calibration curve to flash, disabling the intensity calibration."));
}

void TstMainForm::texts()
{
    verifyProperty();
}

void TstMainForm::ranges_data()
{
    addPropertyColumns();

    // The literal's type decides the comparison in sameValue: doubles for the double spin boxes,
    // ints for the int spin boxes and for decimals.
    addProperty("FLASH_SPLASER", "minimum", 0.0);
    addProperty("FLASH_SPLASER", "maximum", 99999.99);
    addProperty("FLASH_SPLASER", "decimals", 2);
    addProperty("FLASH_SPLASER", "value", 0.0);
    addProperty("FLASH_SPGAIN", "minimum", 1.0);
    addProperty("FLASH_SPGAIN", "maximum", 100000.0);
    addProperty("FLASH_SPGAIN", "singleStep", 0.1);
    addProperty("FLASH_SPGAIN", "value", 1.0);
    addProperty("FLASH_SPEXP", "minimum", 1);
    addProperty("FLASH_SPEXP", "maximum", 24000);
    addProperty("FLASH_SPEXP", "value", 200);
    addProperty("FLASH_SPSTARTWL", "minimum", 1);
    addProperty("FLASH_SPSTARTWL", "maximum", 10000);
    addProperty("FLASH_SPSTARTWL", "value", 300);
    addProperty("FLASH_SPSTOPWL", "minimum", 1);
    addProperty("FLASH_SPSTOPWL", "maximum", 24000);
    addProperty("FLASH_SPSTOPWL", "value", 900);
    addProperty("FLASH_SPNBPOINTS", "minimum", 1);
    addProperty("FLASH_SPNBPOINTS", "maximum", 24000);
    addProperty("FLASH_SPNBPOINTS", "value", 1200);
    addProperty("CAL_SP_BLV", "minimum", -32768);
    addProperty("CAL_SP_BLV", "maximum", 32767);
    addProperty("CAL_SP_BLV", "value", 0);
    addProperty("FLASH_LESN", "maxLength", 31);
    // An input mask of three 0 characters allows up to three digits and nothing else, as
    // inputRestrictions shows by typing into the field.
    addProperty("FLASH_FPGALEBIT", "inputMask", QStringLiteral("000"));
    addProperty("FLASH_FPGALEDISPBIT", "inputMask", QStringLiteral("000"));

    // The lambda-line spin boxes: pixel positions of the four-point method
    addProperty("SPL1", "minimum", 0);
    addProperty("SPL1", "maximum", 100000);
    addProperty("SPL1", "value", 440);
    addProperty("SPL1", "accelerated", true);
    addProperty("SPL2", "maximum", 100000);
    addProperty("SPL2", "value", 575);
    addProperty("SPL3", "maximum", 100000);
    addProperty("SPL3", "value", 705);
    addProperty("SPL4", "maximum", 100000);
    addProperty("SPL4", "value", 875);
    addProperty("LEL1", "maximumWidth", 50);
    addProperty("LEL4", "maximumWidth", 50);

    // The enum is wrapped with fromValue so the QVariant holds the same type the property returns,
    // and the equality compares enum values.
    addProperty("CALSL", "orientation", QVariant::fromValue(Qt::Horizontal));
    addProperty("CALSL", "minimum", 0);
    // The slider's range is 100 times the spin box's range of 0 to 1000, and its start value 10000
    // matches the spin box's 100.0.
    addProperty("CALSL", "maximum", 100000);
    addProperty("CALSL", "value", 10000);
    addProperty("CALSB", "minimum", 0.0);
    addProperty("CALSB", "maximum", 1000.0);
    addProperty("CALSB", "decimals", 2);
    addProperty("CALSB", "singleStep", 0.1);
    addProperty("CALSB", "value", 100.0);
    // Adds three rows for each of the four boxes, twelve rows in all, tagged such as
    // "SBCALXMIN.minimum".
    for (const char *box : {"SBCALXMIN", "SBCALXMAX", "SBINTCALXMIN", "SBINTCALXMAX"}) {
        addProperty(box, "minimum", 0);
        addProperty(box, "maximum", 10000);
        addProperty(box, "value", 0);
    }

    addProperty("CXLE", "readOnly", true);
    addProperty("CYLE", "readOnly", true);
    addProperty("FLASH_CBVARIANT", "editable", false);
    // The form leaves the combo empty; it is filled elsewhere, and comboItems_data expects no item
    // and no current index.
    addProperty("WVCALCB", "count", 0);
    addProperty("WVFUNC", "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)));
    addProperty("tabWidget", "movable", true);
    // Enum properties are compared as the wrapped enum, like the orientation row above.
    addProperty("tabWidget", "elideMode", QVariant::fromValue(Qt::ElideLeft));
}

void TstMainForm::ranges()
{
    verifyProperty();
}

void TstMainForm::checkedStates_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("checked");

    // Named flags keep the long row lists readable.
    const bool on = true;
    const bool off = false;
    // These thirteen switches all start unchecked; AS_CB is the only switch that starts checked.
    for (const char *name : {"LFCB", "FRCB", "RMS_CB", "LED1CB", "LED2CB", "CCCB", "PCCB", "PMCB", "ICCB", "LFAE",
                             "GC_CB", "CU_CB", "SMOOTHED_CB"})
        QTest::newRow(name) << QString::fromLatin1(name) << off;
    QTest::newRow("AS_CB") << QStringLiteral("AS_CB") << on;

    QTest::newRow("XNCB") << QStringLiteral("XNCB") << on;
    QTest::newRow("XCCB") << QStringLiteral("XCCB") << off;
    QTest::newRow("XRCB") << QStringLiteral("XRCB") << off;
    QTest::newRow("YRAWCB") << QStringLiteral("YRAWCB") << on;
    QTest::newRow("YTRACB") << QStringLiteral("YTRACB") << off;
    QTest::newRow("YREFCB") << QStringLiteral("YREFCB") << off;
    QTest::newRow("YABSCB") << QStringLiteral("YABSCB") << off;
    QTest::newRow("CALRB1") << QStringLiteral("CALRB1") << on;
    for (const char *name : {"CALRB2", "CALRB3", "CALRB4", "CALRB5", "CALRB6"})
        QTest::newRow(name) << QString::fromLatin1(name) << off;
    QTest::newRow("FLASH_RB4LAMBDA") << QStringLiteral("FLASH_RB4LAMBDA") << on;
    QTest::newRow("FLASH_RBPOLYCAL") << QStringLiteral("FLASH_RBPOLYCAL") << off;
    QTest::newRow("FLASH_RBFPGALEGACY") << QStringLiteral("FLASH_RBFPGALEGACY") << off;
    QTest::newRow("FLASH_RBFPGAFULLRANGE") << QStringLiteral("FLASH_RBFPGAFULLRANGE") << on;
    QTest::newRow("SW_CALGV_RESIZE") << QStringLiteral("SW_CALGV_RESIZE") << off;
    QTest::newRow("SW_CALGV_CURSOR") << QStringLiteral("SW_CALGV_CURSOR") << off;
}

void TstMainForm::checkedStates()
{
    QFETCH(QString, object);
    QFETCH(bool, checked);

    auto *button = window->findChild<QAbstractButton *>(object);
    QVERIFY(button);
    // Checked before the state, so an uncheckable button, which always reports unchecked, cannot
    // pass an off row.
    QVERIFY(button->isCheckable());
    QCOMPARE(button->isChecked(), checked);
}

void TstMainForm::fixedSizes_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSize>("size");

    // Fourteen buttons share one fixed size of 100 by 35.
    for (const char *name : {"PREHEATBT", "BGBT", "REFBT", "CSBT", "ABBT", "CABT", "SPBT", "BTAS", "BTASX", "BTASY",
                             "BTFWHM", "BTRAMANRECAL", "STDFU_BT", "CALPB"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(100, 35);
    QTest::newRow("DFU_OLE") << QStringLiteral("DFU_OLE") << QSize(35, 35);
}

void TstMainForm::fixedSizes()
{
    QFETCH(QString, object);
    QFETCH(QSize, size);

    auto *widget = window->findChild<QWidget *>(object);
    QVERIFY(widget);
    // A fixed size means minimum and maximum are equal, so both are compared.
    QCOMPARE(widget->minimumSize(), size);
    QCOMPARE(widget->maximumSize(), size);
}

void TstMainForm::fonts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("family"); // empty: the window's
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("pointSize"); // -1: inherited

    // The bold captions sit in fixed-width buttons and a narrow panel: the
    // condensed face keeps them whole.
    const QString condensed = QStringLiteral("DejaVu Sans Condensed");
    // Twenty-two bold captions, the action-row buttons and the status labels, all using the
    // condensed family.
    for (const char *name : {"ABBT",     "CSBT",     "BGBT",           "PREHEATBT",     "REFBT",    "CABT",
                             "SPBT",     "PHBT",     "LIBT",           "CALPB",         "label_23", "label_9",
                             "label_33", "label_29", "label_CORETEMP", "label_BATTERY", "SLB_MODE", "SLB_SOURCE",
                             "SLB_EXPO", "SLB_GAIN", "SLB_CYCLES",     "SLB_REST"})
        QTest::newRow(name) << QString::fromLatin1(name) << condensed << true << -1;
    // Non-bold widgets that take both family and size from the window.
    for (const char *name : {"LB_STATUS", "ETEB", "LFCB", "BTAS"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString() << false << -1;
    // The only row with its own point size, 13, while keeping the window's family.
    QTest::newRow("DFU_OLE") << QStringLiteral("DFU_OLE") << QString() << false << 13;
}

void TstMainForm::fonts()
{
    QFETCH(QString, object);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(int, pointSize);

    auto *widget = window->findChild<QWidget *>(object);
    QVERIFY(widget);
    // An empty family in the row means the widget must report the window's family.
    QCOMPARE(widget->font().family(), family.isEmpty() ? window->font().family() : family);
    QCOMPARE(widget->font().bold(), bold);
    // A positive size must match exactly; -1 means the widget must report the window's point size.
    if (pointSize > 0)
        QCOMPARE(widget->font().pointSize(), pointSize);
    else
        QCOMPARE(widget->font().pointSize(), window->font().pointSize());
}

void TstMainForm::comboItems_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");

    // Both flash combos start on their first item, index 0.
    QTest::newRow("FLASH_CBVARIANT") << QStringLiteral("FLASH_CBVARIANT")
                                     << QStringList{"VIS", "NIR", "OEM", "RAMAN", "VISNIR", "UVVIS", "SWIR", "COLOR"}
                                     << 0;
    QTest::newRow("FLASH_CBCAMERA") << QStringLiteral("FLASH_CBCAMERA") << QStringList{"MT9M001", "IMX464", "IMX334"}
                                    << 0;
    // Filled by the main window at construction.
    QTest::newRow("WVCALCB") << QStringLiteral("WVCALCB") << QStringList() << -1;
}

void TstMainForm::comboItems()
{
    QFETCH(QString, object);
    QFETCH(QStringList, items);
    QFETCH(int, current);

    auto *combo = window->findChild<QComboBox *>(object);
    QVERIFY(combo);
    QStringList actual;
    for (int i = 0; i < combo->count(); ++i)
        actual << combo->itemText(i);
    QCOMPARE(actual, items);
    QCOMPARE(combo->currentIndex(), current);
}

void TstMainForm::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    // Object names of the entries, an empty name for a separator.
    QTest::addColumn<QStringList>("entries");

    // The empty string marks where the separator must sit, between Export and Exit.
    QTest::newRow("File") << QStringLiteral("menuFile") << QStringLiteral("File")
                          << QStringList{"actionOpen",
                                         "actionOpen_Colorimetry_Data",
                                         "actionSaveAll",
                                         "actionSave_to_Expert",
                                         "actionSave_Colorimetry_Data",
                                         "actionExport",
                                         "",
                                         "actionExit"};
    QTest::newRow("Edit") << QStringLiteral("menuEdit") << QStringLiteral("Edit") << QStringList{"actionSettings"};
    QTest::newRow("Help") << QStringLiteral("menuHelp") << QStringLiteral("Help") << QStringList{"actionAbout"};
    // The language menu starts with no entries.
    QTest::newRow("Language") << QStringLiteral("menuLanguage") << QStringLiteral("Language") << QStringList();
    QTest::newRow("Transform") << QStringLiteral("menuTransform") << QStringLiteral("Transform")
                               << QStringList{"actionNormalisation", "actionSmoothing", "actionMath",
                                              "actionBaseline_fit"};
}

void TstMainForm::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    auto *m = window->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QStringList actual;
    for (QAction *action : m->actions()) {
        // A separator is recorded as an empty string, so its position is compared along with the
        // named entries.
        actual << (action->isSeparator() ? QString() : action->objectName());
        // Each real entry is parented to the window, not to its menu.
        if (!action->isSeparator())
            QCOMPARE(action->parent(), static_cast<QObject *>(window.get()));
    }
    QCOMPARE(actual, entries);
}

void TstMainForm::buttonGroups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("buttons"); // in the order the group took them
    QTest::addColumn<QString>("checked");

    // Each row lists the buttons in the order the group returns them, then the one button that
    // must start checked.
    QTest::newRow("XUBG") << QStringLiteral("XUBG") << QStringList{"XNCB", "XCCB", "XRCB"} << QStringLiteral("XNCB");
    QTest::newRow("YUBG") << QStringLiteral("YUBG") << QStringList{"YRAWCB", "YTRACB", "YREFCB", "YABSCB"}
                          << QStringLiteral("YRAWCB");
    // CALRB4 comes before CALRB3 here because that is the order the group returns them, not the
    // order of their names.
    QTest::newRow("CALBG") << QStringLiteral("CALBG")
                           << QStringList{"CALRB1", "CALRB2", "CALRB4", "CALRB3", "CALRB5", "CALRB6"}
                           << QStringLiteral("CALRB1");
    QTest::newRow("buttonGroup") << QStringLiteral("buttonGroup") << QStringList{"FLASH_RB4LAMBDA", "FLASH_RBPOLYCAL"}
                                 << QStringLiteral("FLASH_RB4LAMBDA");
    QTest::newRow("buttonGroup_2") << QStringLiteral("buttonGroup_2")
                                   << QStringList{"FLASH_RBFPGALEGACY", "FLASH_RBFPGAFULLRANGE"}
                                   << QStringLiteral("FLASH_RBFPGAFULLRANGE");
}

void TstMainForm::buttonGroups()
{
    QFETCH(QString, group);
    QFETCH(QStringList, buttons);
    QFETCH(QString, checked);

    auto *g = window->findChild<QButtonGroup *>(group);
    QVERIFY(g);
    // The group is parented to the window, and findChild found it under the window.
    QCOMPARE(g->parent(), static_cast<QObject *>(window.get()));
    // Exclusive, so checking one button unchecks the others in the group.
    QVERIFY(g->exclusive());
    QStringList actual;
    for (QAbstractButton *b : g->buttons())
        actual << b->objectName();
    QCOMPARE(actual, buttons);
    // A group must start with one button checked; this is verified before checkedButton() is
    // dereferenced on the next line.
    QVERIFY(g->checkedButton());
    QCOMPARE(g->checkedButton()->objectName(), checked);
}

void TstMainForm::stackPages_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("current");

    // The stack starts on its last page, page_secondorder, not its first.
    QTest::newRow("CALSW") << QStringLiteral("CALSW")
                           << QStringList{"page_image", "page_ical", "page_flash", "page_selectivewavelength",
                                          "page_secondorder"}
                           << QStringLiteral("page_secondorder");
    QTest::newRow("WVCALSW") << QStringLiteral("WVCALSW") << QStringList{"WVCAL1", "WVCAL2"}
                             << QStringLiteral("WVCAL1");
}

void TstMainForm::stackPages()
{
    QFETCH(QString, stack);
    QFETCH(QStringList, pages);
    QFETCH(QString, current);

    auto *s = window->findChild<QStackedWidget *>(stack);
    QVERIFY(s);
    QStringList actual;
    // Page order matters to any code that switches pages by index.
    for (int i = 0; i < s->count(); ++i)
        actual << s->widget(i)->objectName();
    QCOMPARE(actual, pages);
    QCOMPARE(s->currentWidget()->objectName(), current);
}

// The main window's slots named on_<object>_<signal> find these signals when
// the form connects them by name.
void TstMainForm::autoConnectedSignals_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("signal");

    // Tags each row "object_signal", for example "ABBT_pressed()".
    const auto row = [](const char *object, const char *signal) {
        QTest::addRow("%s_%s", object, signal) << QString::fromLatin1(object) << QByteArray(signal);
    };
    for (const char *name :
         {"ABBT", "CSBT", "BGBT", "REFBT", "CABT", "SPBT", "DFU_OLE", "STDFU_BT", "PHBT", "LIBT", "CALPB", "WCALRD",
          "PBCALLOAF", "PBCALLOAM", "PBCALRFLASH", "PBCALCPI", "PBCALWRITEFILE", "PBCALERASE"})
        row(name, "pressed()");
    for (const char *name : {"LFCB", "LFAE", "CCCB"})
        row(name, "toggled(bool)");
    // The Switch objects in this list must declare the stateChanged(int) signal, while the three
    // listed above must declare toggled(bool).
    for (const char *name : {"ICCB", "PCCB", "PMCB", "LED1CB", "LED2CB"})
        row(name, "stateChanged(int)");
    row("tabWidget", "currentChanged(int)");
    row("tabWidget", "tabBarClicked(int)");
    for (const char *name : {"CALRB4", "CALRB5", "CALRB6", "FLASH_PBSAVE"})
        row(name, "clicked()");
    row("CALSL", "valueChanged(int)");
    row("CALSB", "valueChanged(double)");
    row("FLASH_CBVARIANT", "currentTextChanged(QString)");
}

void TstMainForm::autoConnectedSignals()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, signal);

    QObject *target = window->findChild<QObject *>(object);
    QVERIFY(target);
    // indexOfSignal needs the normalized signature, which is why the rows spell it
    // "currentTextChanged(QString)" and not with a const reference. A negative index means no
    // signal by that signature exists.
    QVERIFY2(target->metaObject()->indexOfSignal(signal.constData()) >= 0, target->metaObject()->className());
}

void TstMainForm::actionRowColumns()
{
    // Each pair is the column a widget must occupy in row 0 of the action-row layout.
    const QList<std::pair<int, QWidget *>> columns = {
        {2, ui->PREHEATBT}, {3, ui->BGBT},  {4, ui->REFBT}, {6, ui->CSBT},
        {9, ui->LFCB},      {10, ui->FRCB}, {12, ui->ABBT}, {13, ui->CABT},
    };
    for (const auto &[column, widget] : columns) {
        int row, col, rowSpan, colSpan;
        ui->gridLayout_9->getItemPosition(ui->gridLayout_9->indexOf(widget), &row, &col, &rowSpan, &colSpan);
        QCOMPARE(row, 0);
        QCOMPARE(col, column);
    }
    // Expanding spacers in columns 1, 8, 11 and 14 split the row into three groups.
    for (int column : {1, 8, 11, 14}) {
        QLayoutItem *item = ui->gridLayout_9->itemAtPosition(0, column);
        QVERIFY(item && item->spacerItem());
        QVERIFY(item->expandingDirections() & Qt::Horizontal);
    }
    // Columns 0, 5 and 7 hold nothing at all.
    for (int column : {0, 5, 7})
        QVERIFY(!ui->gridLayout_9->itemAtPosition(0, column));
}

void TstMainForm::statusPanelRows()
{
    // Label and value pairs in row order: a pair's position in this list is its grid row.
    const QList<std::pair<QWidget *, QLabel *>> rows = {
        {ui->label_23, ui->LB_STATUS},
        {ui->label_9, ui->LB_SN},
        {ui->label_33, ui->LB_VAR},
        {ui->label_29, ui->LB_FW},
        {ui->label_CORETEMP, ui->LB_CORETEMP},
        {ui->label_BATTERY, ui->LB_BATT},
        {ui->SLB_MODE, ui->LB_MODE},
        {ui->SLB_SOURCE, ui->LB_SOURCE},
        {ui->SLB_EXPO, ui->LB_EXPO},
        {ui->SLB_GAIN, ui->LB_GAIN},
        {ui->SLB_CYCLES, ui->LB_CYCLES},
        {ui->SLB_REST, ui->LB_REST},
    };
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(ui->gridLayout_5->itemAtPosition(r, 0)->widget(), rows[r].first);
        QCOMPARE(ui->gridLayout_5->itemAtPosition(r, 1)->widget(), static_cast<QWidget *>(rows[r].second));
        // Row 0, the status value, starts as "disconnected"; every other value starts as
        // "disabled".
        QCOMPARE(rows[r].second->text(), r == 0 ? QStringLiteral("disconnected") : QStringLiteral("disabled"));
    }
}

// The main window puts the light-source and laser panels into these boxes.
void TstMainForm::panelSlotsStartEmpty()
{
    for (QBoxLayout *box : {static_cast<QBoxLayout *>(ui->extendedSourceControllerLayout),
                            static_cast<QBoxLayout *>(ui->rs232ControllerLayout)}) {
        // The boxes start empty with no spacing and lay out top to bottom.
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->spacing(), 0);
        QCOMPARE(box->direction(), QBoxLayout::TopToBottom);
        // Each box sits directly in the spectrum toolbox's layout.
        QVERIFY(ui->gridLayout_11->indexOf(box) >= 0);
    }
}

void TstMainForm::startPagesAndTabTitles()
{
    QCOMPARE(ui->tabWidget->currentWidget(), ui->tab_normal);
    QCOMPARE(ui->tabWidget->tabText(ui->tabWidget->indexOf(ui->tab_normal)), QStringLiteral("Spectrum"));
    QCOMPARE(ui->tabWidget->tabText(ui->tabWidget->indexOf(ui->tab_admin)), QStringLiteral("Calibration"));
    QCOMPARE(window->centralWidget(), ui->centralwidget);
    QCOMPARE(window->menuBar(), ui->menubar);
    QCOMPARE(window->statusBar(), ui->statusbar);

    QStringList menuBarOrder;
    // Each menu-bar entry is a menu's action; its menu's object name gives the order of the bar.
    for (QAction *action : ui->menubar->actions())
        menuBarOrder << action->menu()->objectName();
    QCOMPARE(menuBarOrder, (QStringList{"menuFile", "menuEdit", "menuHelp", "menuLanguage", "menuTransform"}));
}

void TstMainForm::focusOrder()
{
    // Splitting on single spaces gives one name per widget in the expected tab order.
    const QStringList expected =
        QStringLiteral(
            "ETEB GGEB CCCB NCEB DCEB ICCB PCCB PMCB SPBT BGBT REFBT CSBT LFCB ABBT tabWidget CU_CB CXLE CYLE "
            "AS_CB BTAS BTASX BTASY XNCB XCCB YRAWCB YABSCB CALCP PHBT LIBT CALRB1 CALRB2 CALRB3 CALRB4 WVCALCB "
            "SPL1 LEL1 SPL2 LEL2 SPL3 LEL3 SPL4 LEL4 CALSL PBCALLOAF PBCALRFLASH PBCALWRITEFILE PBCALERASE "
            "PBCALCPI CALPB DFU_OLE DFU_LE STDFU_BT WVCALRV WCALRD WVCALTB2 WVCALAV WVCALTB1 FLASH_RBPOLYCAL "
            "FLASH_RB4LAMBDA FLASH_SPEXP FLASH_SPNBPOINTS CALGV FLASH_SPSTOPWL FLASH_LESR FLASH_SPGAIN FLASH_LESN "
            "FLASH_SPSTARTWL FLASH_CBVARIANT FLASH_PBSAVE FLASH_CBCAMERA")
            .split(QLatin1Char(' '));

    // Walk the whole chain once; inner widgets (a spin box's line edit, ...)
    // may sit between two listed widgets.
    QStringList seen;
    QWidget *w = ui->ETEB;
    do {
        const QString name = w->objectName();
        // Only the first visit of each listed name counts, and unlisted widgets are ignored, so
        // the comparison is about the relative order of the listed widgets.
        if (expected.contains(name) && !seen.contains(name))
            seen << name;
        w = w->nextInFocusChain();
    } while (w && w != ui->ETEB);
    QCOMPARE(seen, expected);
}

void TstMainForm::dockCanOnlyMove()
{
    // Exactly movable: the dock cannot be closed or floated.
    QCOMPARE(ui->dockWidget->features(), QDockWidget::DockWidgetFeatures(QDockWidget::DockWidgetMovable));
    QVERIFY(!ui->dockWidget->isFloating());
    QCOMPARE(window->dockWidgetArea(ui->dockWidget), Qt::LeftDockWidgetArea);
    QCOMPARE(ui->dockWidget->widget(), ui->dockWidgetContents_2);
}

void TstMainForm::inputRestrictions()
{
    // Bit depths: up to three digits and nothing else.
    ui->FLASH_FPGALEBIT->clear();
    // The letter is refused and the mask stops the digits after three: "a1234" leaves "123".
    QTest::keyClicks(ui->FLASH_FPGALEBIT, QStringLiteral("a1234"));
    QCOMPARE(ui->FLASH_FPGALEBIT->text(), QStringLiteral("123"));

    // Serial number: at most 31 characters.
    ui->FLASH_LESN->clear();
    // Forty sevens are typed and the 31-character limit keeps thirty-one.
    QTest::keyClicks(ui->FLASH_LESN, QString(40, QLatin1Char('7')));
    QCOMPARE(ui->FLASH_LESN->text(), QString(31, QLatin1Char('7')));

    // Cursor read-outs accept no typing.
    QTest::keyClicks(ui->CXLE, QStringLiteral("9"));
    QCOMPARE(ui->CXLE->text(), QStringLiteral("X: 0.00 nm"));

    // Re-runs retranslateUi so the shared form's translatable texts go back to their form values
    // before the next test.
    ui->retranslateUi(window.get());
}

// A language change re-runs retranslateUi: labels and messages come back to
// their defaults, while the values the user typed (camera, cycles, flash and
// calibration fields, marked untranslatable) and spin boxes stay.
void TstMainForm::retranslateRestoresFormTexts()
{
    // Sets fields of each kind away from its default: translatable labels, untranslatable inputs,
    // a combo, and spin boxes.
    window->setWindowTitle(QStringLiteral("Veltranova v1"));
    ui->ETEB->setText(QStringLiteral("1234"));
    ui->GGEB->setText(QStringLiteral("2.0"));
    ui->NCEB->setText(QStringLiteral("3"));
    ui->DCEB->setText(QStringLiteral("4"));
    ui->LB_STATUS->setText(QStringLiteral("connected"));
    ui->LB_SN->setText(QStringLiteral("SN123"));
    ui->LB_REST->setText(QStringLiteral("5"));
    // Index 3 is RAMAN; after retranslateUi the combo is back on VIS.
    ui->FLASH_CBVARIANT->setCurrentIndex(3);
    ui->FLASH_LESN->setText(QStringLiteral("SN999"));
    ui->FLASH_LESR->setText(QStringLiteral("12"));
    ui->FLASH_FPGALEBIT->setText(QStringLiteral("16"));
    ui->FLASH_FPGALEDISPBIT->setText(QStringLiteral("12"));
    ui->LEL1->setText(QStringLiteral("400"));
    ui->LEL4->setText(QStringLiteral("700"));
    ui->DFU_LE->setText(QStringLiteral("/tmp/fw.dfu"));
    ui->WVFUNC->setText(QStringLiteral("y = x"));
    ui->SPL1->setValue(123);
    ui->FLASH_SPEXP->setValue(999);

    ui->retranslateUi(window.get());

    // The title is translatable and returns to "-".
    QCOMPARE(window->windowTitle(), QStringLiteral("-"));
    QCOMPARE(ui->ETEB->text(), QStringLiteral("1234"));
    QCOMPARE(ui->GGEB->text(), QStringLiteral("2.0"));
    QCOMPARE(ui->NCEB->text(), QStringLiteral("3"));
    QCOMPARE(ui->DCEB->text(), QStringLiteral("4"));
    // The status values are translatable, so they lose the typed values and read their form
    // defaults again.
    QCOMPARE(ui->LB_STATUS->text(), QStringLiteral("disconnected"));
    QCOMPARE(ui->LB_SN->text(), QStringLiteral("disabled"));
    QCOMPARE(ui->LB_REST->text(), QStringLiteral("disabled"));
    QCOMPARE(ui->FLASH_CBVARIANT->currentText(), QStringLiteral("VIS"));
    QCOMPARE(ui->FLASH_LESN->text(), QStringLiteral("SN999"));
    QCOMPARE(ui->FLASH_LESR->text(), QStringLiteral("12"));
    QCOMPARE(ui->FLASH_FPGALEBIT->text(), QStringLiteral("16"));
    QCOMPARE(ui->FLASH_FPGALEDISPBIT->text(), QStringLiteral("12"));
    QCOMPARE(ui->LEL1->text(), QStringLiteral("400"));
    QCOMPARE(ui->LEL4->text(), QStringLiteral("700"));
    // The firmware path field is translatable, so the typed path is replaced by the prompt text.
    QCOMPARE(ui->DFU_LE->text(), QStringLiteral("Please select a firmware update file (*.dfu)..."));
    QCOMPARE(ui->WVFUNC->text(), QStringLiteral("-"));

    // Spin boxes keep their values through retranslateUi.
    QCOMPARE(ui->SPL1->value(), 123);
    QCOMPARE(ui->FLASH_SPEXP->value(), 999);
    // Puts the spin boxes back to the form defaults listed in ranges_data, so the shared window
    // leaves this test as it found it.
    ui->SPL1->setValue(440);
    ui->FLASH_SPEXP->setValue(200);
}

void TstMainForm::shortcuts()
{
    QCOMPARE(ui->ABBT->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    QCOMPARE(ui->actionAbout->shortcut(), QKeySequence(Qt::Key_F1));

    // Shortcuts only fire in an active window, so the test waits until the window is active before
    // sending keys.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    QSignalSpy abortPressed(ui->ABBT, &QAbstractButton::pressed);
    // The button's shortcut emits pressed once per key press.
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(abortPressed.count(), 1);

    QSignalSpy aboutTriggered(ui->actionAbout, &QAction::triggered);
    // F1 reaches the action through its shortcut without the Help menu being opened.
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(aboutTriggered.count(), 1);

    // Hidden again so later tests see the window as it was before this test.
    window->hide();
}

void TstMainForm::resources_data()
{
    QTest::addColumn<QString>("path");

    // Eleven images under :/img/img/, including .ico files that need their own image reader to
    // load.
    for (const char *name : {"logo_full.jpg", "icon_add_dark.png", "icon_add_light.png", "icon_clear_dark.png",
                             "icon_clear_light.png", "icon_clear.ico", "icon_reload_dark.png", "icon_reload_light.png",
                             "icon_reload.ico", "icon_settings_dark.ico", "icon_settings_light.ico"})
        QTest::newRow(name) << QStringLiteral(":/img/img/") + QLatin1String(name);
    // Nine language icons named lico_<code>.png.
    for (const char *code : {"da", "de", "en", "es", "fi", "fr", "it", "ja", "zh"})
        QTest::newRow(code) << QStringLiteral(":/img/img/lico_%1.png").arg(QLatin1String(code));
}

// Every compiled-in image the program names loads, whatever its suffix.
void TstMainForm::resources()
{
    QFETCH(QString, path);

    // Checks that the resource exists, decodes as an image, and gives a 16-pixel icon pixmap, so a
    // file that is present but unreadable still fails.
    QVERIFY(QFile::exists(path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(!QIcon(path).pixmap(16).isNull());
}

void TstMainForm::applicationFont()
{
    // addApplicationFont returns -1 when the font cannot be loaded.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/font/font/app_font.ttf"));
    QVERIFY(id >= 0);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QCOMPARE(families, QStringList{QStringLiteral("DejaVu Sans")});
    // The form asks for the family the compiled-in font provides.
    QCOMPARE(window->font().family(), families.first());
}

void TstMainForm::condensedFonts_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("regular") << QStringLiteral(":/font/font/app_font_condensed.ttf");
    QTest::newRow("bold") << QStringLiteral(":/font/font/app_font_condensed_bold.ttf");
}

void TstMainForm::condensedFonts()
{
    QFETCH(QString, path);

    // Registering the condensed faces first lets the bold caption's request find one; QFontInfo
    // then reports the face that was actually matched.
    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY(id >= 0);
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
    // The bold captions get a condensed bold face. Font back ends name it
    // differently: a family of its own, or a style of "DejaVu Sans".
    const QFontInfo face(ui->REFBT->font());
    QVERIFY(face.bold());
    // The message shows the matched family and style when neither contains "Condensed".
    QVERIFY2(face.family().contains(QLatin1String("Condensed")) ||
                 face.styleName().contains(QLatin1String("Condensed")),
             qPrintable(face.family() + QLatin1Char('/') + face.styleName()));
}

// Creates the application object and runs the slots in declaration order, so the checks that read
// the form run before the tests that change it.
QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
