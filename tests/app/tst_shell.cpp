/*
 * Drives the main window's shell through Qt Test: settings read at start, the settings and
 * transform dialogs, user modes and the superAdmin password with its per-run try count, the close
 * question, cursor readouts, live-feed gating, signal wiring and language switches at run time.
 * Each slot builds its own MainWindow. init() clears the user store, removes the system file,
 * restores the application font and resets the password tries, so slots share only what one window
 * writes for a second to read. Modal dialogs are answered by a ModalResponder whose queued steps
 * run in the order the dialogs appear, so the steps queued state which dialogs must appear.
 */
#include "AdminPassword.h"
#include "DeviceSession.h"
#include "DeviceSessionTestAccess.h"
#include "ExtendedSourceController.h"
#include "ModBeerLambert.h"
#include "MainWindow.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "ModalResponder.h"
#include "OrlaChart.h"
#include "PassDialog.h"
#include "Rs232Controller.h"
#include "SettingsNames.h"
#include "SourcesBox.h"
#include "SpectroTabWidget.h"
#include "SpectrumObjects.h"
#include "Switch.h"
#include "TestWaits.h"
#include "WindowOnFakeLink.h"
#include "TimelapseChart.h"
#include "TimelapseSurface.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QSharedPointer>
#include <QFile>
#include <QStatusBar>
#include <QScreen>
#include <QComboBox>
#include <QGroupBox>
#include <QTableWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSurface3DSeries>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// A default-constructed QSettings uses the application's organization and name, so this is the
// same user store the window writes, as the storedValue checks below show.
QSettings store()
{
    return QSettings();
}

// Puts the key under the "MainWindow/" group, where the window keeps its own keys; keys of other
// groups, such as "Transform/", go through store() directly.
void storeValue(const QString &key, const QVariant &value)
{
    QSettings().setValue(QStringLiteral("MainWindow/") + key, value);
}

// An absent key gives an invalid QVariant, which is how a slot proves a key was never written, as
// with "theme" after an unchanged Ok.
QVariant storedValue(const QString &key)
{
    return QSettings().value(QStringLiteral("MainWindow/") + key);
}

// The only password ever written as a check value; wrong entries are made from it, as its
// lower-case form, or are unrelated strings.
const QString password = QStringLiteral("Blue-Lagoon 7");

// The system-wide file, which only root writes; here a file of the test's own.
QString systemFile()
{
    // Lies under the temporary directory so it can be written without root; initTestCase points
    // AdminPassword at this path and init removes the file, so only slots that write it have a
    // system password.
    return QDir::temp().filePath(QStringLiteral("system/Brevant/Veltranova.conf"));
}

void storeCheckValue()
{
    // Written to the system file under the key AdminPassword reads, never to the user store;
    // handEditedAvailableDoesNotUnlock shows a check value in the user store does not count.
    QSettings(systemFile(), QSettings::NativeFormat)
        .setValue(QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey),
                  AdminPassword::make(password, 1000, "fixed salt bytes"));
}

// Matches the untranslated tab name, not its position or shown text: positions shift as tabs are
// shown or hidden, and in French the "Colorimetry" tab shows another text. Gives -1 when no tab
// has the name.
int tabIndex(MainWindow &window, const QString &name)
{
    // The tab widget from the window's form; tabName and isTabVisible are SpectroTabWidget's own
    // calls, not QTabWidget's.
    SpectroTabWidget *tabs = window.ui->tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabName(i) == name)
            return i;
    }
    return -1;
}

// An unknown name counts as hidden, so a name absent from the tab widget reads as not visible
// rather than failing.
bool tabVisible(MainWindow &window, const QString &name)
{
    SpectroTabWidget *tabs = window.ui->tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabName(i) == name)
            return tabs->isTabVisible(i);
    }
    return false;
}

// What each user mode shows, in a fixed order for comparison.
QString visibility(MainWindow &window)
{
    // Names the widgets not hidden, in the list's order, then the two tabs, joined by spaces; the
    // administrator mode gives "BTFWHM ICCB PMCB LED1CB LED2CB Calibration Smart Source" and mode
    // 0 the empty string. isHidden is used because most windows here are never shown.
    QStringList shown;
    const QList<QWidget *> widgets{window.ui->BTFWHM, window.ui->ICCB,   window.ui->PMCB,
                                   window.ui->LED1CB, window.ui->LED2CB, window.ui->PCCB, window.ui->CALRB4};
    for (QWidget *widget : widgets) {
        if (!widget->isHidden())
            shown << widget->objectName();
    }
    for (const char *tab : {"Calibration", "Smart Source"}) {
        if (tabVisible(window, QLatin1String(tab)))
            shown << QLatin1String(tab);
    }
    return shown.join(QLatin1Char(' '));
}

// Answers the settings dialog: sets its fields, then presses Ok.
ModalResponder::Step settingsDialog(std::function<void(QWidget *)> set, bool ok = true)
{
    // The set function runs on the dialog before it is accepted or rejected; with ok false the
    // fields are changed and then dropped, which lets the cancel slots prove that nothing changed
    // reaches the store.
    return ModalResponder::inspect(set, ok ? ModalResponder::accept() : ModalResponder::reject());
}

// Types into the password dialog, then presses Ok; nothing else.
void tryPassword(PassDialog &dialog, const QString &entry)
{
    // Calls accept() directly rather than clicking Ok, so each call is one attempt; every attempt
    // raises a message box, which must be answered by a queued ModalResponder step.
    dialog.findChild<QLineEdit *>(QStringLiteral("input_pass"))->setText(entry);
    dialog.accept();
}

// Opens QObject::receivers to count the connections of the window's signals.
class CountedWindow : public MainWindow
{
public:
    using QObject::receivers;
};

} // namespace

// Slots run in the order declared; the _data slots give rows to the slot of the same name, and the
// groups cover settings and modes, the password dialog alone, transforms, window behaviour, and
// languages.
class TstShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void storedKeysAtStart_data();
    void storedKeysAtStart();
    void storedFontSizeIsHeld_data();
    void storedFontSizeIsHeld();
    void okOnEmptyStore();
    void cancelWritesNothing();
    void themeSurvivesLanguageAndRestart();
    void administratorAsksFirst_data();
    void administratorAsksFirst();
    void superAdminOnlyAfterPassword();
    void superAdminCancelledKeepsMode();
    void handEditedAvailableDoesNotUnlock_data();
    void handEditedAvailableDoesNotUnlock();
    void rememberSwitchIsStored();

    // These build a PassDialog without any window, so the try count and the messages are checked
    // on their own.
    void passwordRightFirstTime();
    void triesCountAcrossDialogs();
    void incorrectPasswordBoxShowsItsTitle();
    void cancelEmitsNothing();
    void entryIsLimitedAndHidden();

    // The transform dialogs store under "Transform/" and a new window restores the chart's
    // settings from there.
    void transformRoundTrip();
    void rangeNormalisationShownAndSavedAtOnce();
    void normalisationRedrawsTheTimelapseViewShown();
    void storedWidthZeroRestoresAsOne();
    void smoothingOffKeepsDefaultWidth();
    void transformCancelWritesNothing_data();
    void transformCancelWritesNothing();
    void emptyStoreWritesNoTransformKey();

    // Window behaviour that needs no language switch: closing, cursor, live feed, scaling,
    // signals.
    void closeAsksWhenDataMayBeLost_data();
    void closeAsksWhenDataMayBeLost();
    void cursorReadoutPerUnit_data();
    void cursorReadoutPerUnit();
    void liveFeedFollowsTabs();
    void liveFeedNeedsABoard_data();
    void liveFeedNeedsABoard();
    void scaleForDpi();
    void aboutShowsVersion();
    void pixelModeKeepsUnitButtons_data();
    void pixelModeKeepsUnitButtons();
    void ramanWithoutLaserSaysWhy_data();
    void ramanWithoutLaserSaysWhy();
    void themeRoundTripKeepsEverySwitch();
    void ownSignalsReachEveryReceiver_data();
    void ownSignalsReachEveryReceiver();

    // Language switches at run time and at start; each ends in English so that later slots compare
    // English texts.
    void languageMenuListsTranslations();
    void frenchKeepsTypedFields();
    void missingFileKeepsEnglish();
    void codeBuiltTextsFollowTheLanguage_data();
    void codeBuiltTextsFollowTheLanguage();
    void captureAfterLanguageSwitchReplacesTheCapture();
    void textsFitTheirWidgets_data();
    void textsFitTheirWidgets();
};

// The build lays the compiled translations, the program's and Qt's, beside
// the test program, where the window looks for them.
void TstShell::initTestCase()
{
    // Set once, before any window or PassDialog is built, so every superAdmin check in this run
    // reads the file of systemFile().
    AdminPassword::setSystemSettingsFile(systemFile());
    // The translation files must lie in "languages" beside the test program; the French and German
    // ones are required because several slots compare their texts.
    const QDir beside(QCoreApplication::applicationDirPath() + QStringLiteral("/languages"));
    const QStringList files = beside.entryList(QStringList{QStringLiteral("*.qm")}, QDir::Files);
    // A missing file fails here, once, rather than in each language slot.
    QVERIFY(files.contains(QStringLiteral("kestra_fr.qm")) && files.contains(QStringLiteral("kestra_de.qm")));
}

void TstShell::init()
{
    // A size stored by an earlier test is the whole application's.
    static const QFont startFont = QApplication::font();
    // startFont was taken on the first init, before any slot stored a size; being static it keeps
    // that first value and each later init puts it back.
    QApplication::setFont(startFont);
    // Every window then starts as on an empty store; keys a slot writes on purpose for a second
    // window are written after this.
    store().clear();
    // Without the system file there is no check value; slots that need one call storeCheckValue.
    QFile::remove(systemFile());
    // The try count belongs to the run, carrying across dialogs as triesCountAcrossDialogs shows,
    // so it is reset here or one slot's wrong entries would use up another's tries.
    PassDialog::startNewRun();
}

void TstShell::storedKeysAtStart_data()
{
    // An empty key means nothing is stored for the row.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The userMode expected after construction, which can differ from the stored one.
    QTest::addColumn<int>("mode");
    // The visibility() string expected.
    QTest::addColumn<QString>("shown");
    // THEME_T compared as int so the rows can carry it.
    QTest::addColumn<int>("theme");
    // Whether RMS_CB starts checked.
    QTest::addColumn<bool>("remember");

    const QString none;
    const QString admin = QStringLiteral("BTFWHM ICCB PMCB LED1CB LED2CB Calibration Smart Source");
    // On an empty store the window starts in mode 0, dark, with none of the listed widgets shown
    // and RMS_CB off.
    QTest::newRow("empty store") << QString() << QVariant() << 0 << none << int(THEME_DARK) << false;
    QTest::newRow("usermode 1") << "usermode" << QVariant(1) << 1 << admin << int(THEME_DARK) << false;
    // Mode 3 is kept as the userMode but shows no more than mode 0.
    QTest::newRow("usermode 3 changes nothing") << "usermode" << QVariant(3) << 3 << none << int(THEME_DARK) << false;
    // superAdmin is asked for in every run.
    QTest::newRow("usermode 2 comes back as administrator")
        << "usermode" << QVariant(2) << 1 << admin << int(THEME_DARK) << false;
    // The stored theme name is matched without regard to case: "Light" and "light" both give the
    // light theme.
    QTest::newRow("theme Light") << "theme" << QVariant("Light") << 0 << none << int(THEME_LIGHT) << false;
    QTest::newRow("theme light") << "theme" << QVariant("light") << 0 << none << int(THEME_LIGHT) << false;
    // A French name stored by an older version is read as light too.
    QTest::newRow("theme French, older version") << "theme" << QVariant("Clair") << 0 << none << int(THEME_LIGHT) << false;
    QTest::newRow("REMEMBER.SW 1") << "REMEMBER.SW" << QVariant(1) << 0 << none << int(THEME_DARK) << true;
    // The size is stored as a string and read as a number.
    QTest::newRow("fontSize 14") << "fontSize" << QVariant("14") << 0 << none << int(THEME_DARK) << false;
}

void TstShell::storedKeysAtStart()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(int, theme);
    QFETCH(bool, remember);
    // Only rows with a key write one, so the "empty store" row keeps the store init cleared.
    if (!key.isEmpty())
        storeValue(key, value);
    // The window reads the store while it is built; it is never shown.
    MainWindow window;
    QCOMPARE(window.userMode, mode);
    QCOMPARE(visibility(window), shown);
    QCOMPARE(int(window.theme), theme);
    if (key == QLatin1String("fontSize")) {
        // The row "fontSize 14" is the only one checked here, since it alone stores a size.
        QCOMPARE(window.font().pointSize(), 14);
        // Menus and dialogs are windows of their own: the size reaches them too.
        QCOMPARE(window.ui->menuFile->font().pointSize(), 14);
        // A dialog made after the window was built still has 14, so the size is applied beyond the
        // window itself.
        QCOMPARE(QDialog(&window).font().pointSize(), 14);
    }
    // Only the REMEMBER.SW row checks RMS_CB.
    QCOMPARE(window.ui->RMS_CB->isChecked(), remember);
}

// A stored font size is held to what the settings dialog offers (1 to 20),
// and the log says so: a hand-edited 100000 leaves no text in the window.
void TstShell::storedFontSizeIsHeld_data()
{
    QTest::addColumn<QVariant>("stored");
    // Any negative value stands for ownSize, taken in the slot.
    QTest::addColumn<int>("expected"); // -1: the window's own size
    QTest::addColumn<bool>("logged");
    // 20 is the dialog's upper bound and is kept as it is.
    QTest::newRow("within") << QVariant("20") << 20 << false;
    // Above the range the size is held at 20, not dropped.
    QTest::newRow("far too large") << QVariant("100000") << 20 << true;
    // At or below zero, and for text that is no number, the window keeps its own size rather than
    // taking 1.
    QTest::newRow("zero") << QVariant("0") << -1 << true;
    QTest::newRow("negative") << QVariant("-3") << -1 << true;
    QTest::newRow("not a number") << QVariant("large") << -1 << true;
}

void TstShell::storedFontSizeIsHeld()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(bool, logged);
    // Built on the store init cleared, before the value is written, so ownSize is what the window
    // uses when no size is stored.
    const int ownSize = MainWindow().font().pointSize();
    storeValue("fontSize", stored);
    // Only out-of-range rows expect the warning; ignoreMessage keeps it from the test's output.
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stored font size .* lies outside 1 to 20")));
    MainWindow window;
    // For example "100000" gives 20, and "large" gives ownSize.
    QCOMPARE(window.font().pointSize(), expected < 0 ? ownSize : expected);
}

// The dialog's boxes start unchecked on an empty store, so Ok switches
// everything off and stores it.
void TstShell::okOnEmptyStore()
{
    MainWindow window;
    ModalResponder user;
    // One step only: no second dialog, such as the administrator question, may appear, and
    // unexpected() counts any that did.
    user.then(ModalResponder::accept());
    window.displaySettingsMenu();
    QCOMPARE(user.unexpected(), 0);
    // openGLEnabled is stored as 0 although nothing was set before.
    QCOMPARE(storedValue("openGLEnabled"), QVariant(0));
    for (const char *key : {"MOD_Timelapse", "MOD_Lighting", "MOD_BeerLambert", "MOD_Python"})
        QCOMPARE(storedValue(QLatin1String(key)).toInt(), 0);
    // The mode is stored too, as 0, not left absent.
    QCOMPARE(storedValue("usermode").toInt(), 0);
    // An unchanged theme is not stored.
    QVERIFY(!storedValue("theme").isValid());
    // The module tabs are hidden once their boxes are stored off.
    for (const char *tab : {"Timelapse", "Colorimetry", "Beer-Lambert", "Python"})
        QVERIFY2(!tabVisible(window, QLatin1String(tab)), tab);
}

void TstShell::cancelWritesNothing()
{
    MainWindow window;
    // Taken after the window is built, so keys the constructor writes on its own do not count as a
    // change.
    const QStringList before = store().allKeys();
    ModalResponder user;
    user.then(settingsDialog([](QWidget *dialog) {
        // A font size of 17 and theme index 1 would change both the store and the theme had Ok
        // been pressed.
        dialog->findChild<QLineEdit *>(QStringLiteral("fontSize"))->setText(QStringLiteral("17"));
        dialog->findChild<QComboBox *>(QStringLiteral("theme"))->setCurrentIndex(1);
    }, false));
    window.displaySettingsMenu();
    // The list of keys is the same as before the dialog.
    QCOMPARE(store().allKeys(), before);
    // The theme chosen in the dialog did not reach the window.
    QCOMPARE(int(window.theme), int(THEME_DARK));
}

// Chosen in French, the light theme comes back in German after a restart.
void TstShell::themeSurvivesLanguageAndRestart()
{
    {
        MainWindow window;
        // In French the dialog's theme names are translated; index 1 is chosen by position, so the
        // choice does not depend on their text.
        window.loadLanguage(QStringLiteral("fr"));
        ModalResponder user;
        user.then(settingsDialog(
            [](QWidget *dialog) { dialog->findChild<QComboBox *>(QStringLiteral("theme"))->setCurrentIndex(1); }));
        window.displaySettingsMenu();
        QCOMPARE(user.unexpected(), 0);
        QCOMPARE(int(window.theme), int(THEME_LIGHT));
        // The stored name is lower-case English whatever language the dialog showed.
        QCOMPARE(storedValue("theme").toString(), QStringLiteral("light"));
        // The first window closes with German loaded, so the second reads the stored theme under
        // another language.
        window.loadLanguage(QStringLiteral("de"));
    }
    // Reads the stored "light" on construction.
    MainWindow again;
    QCOMPARE(int(again.theme), int(THEME_LIGHT));
    // Back to English so later slots do not start in German.
    again.loadLanguage(QStringLiteral("en"));
}

void TstShell::administratorAsksFirst_data()
{
    // Whether the administrator question is answered Yes.
    QTest::addColumn<bool>("answerYes");
    // Yes gives mode 1; No keeps mode 0.
    QTest::addColumn<int>("mode");
    // Yes gives administrator.
    QTest::newRow("Yes") << true << 1;
    // No keeps the mode in force, 0.
    QTest::newRow("No") << false << 0;
}

void TstShell::administratorAsksFirst()
{
    QFETCH(bool, answerYes);
    QFETCH(int, mode);
    MainWindow window;
    ModalResponder user;
    user.then(settingsDialog([](QWidget *dialog) {
            // Index 1 of the permission box is the administrator mode, the same number as
            // userMode.
            dialog->findChild<QComboBox *>(QStringLiteral("permission"))->setCurrentIndex(1);
        }))
        .then([answerYes](QWidget *box) {
            // The question is a QMessageBox; its Yes or No button is clicked, not the dialog
            // accepted.
            qobject_cast<QMessageBox *>(box)->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    window.displaySettingsMenu();
    // The settings dialog and then the question; nothing else.
    QCOMPARE(user.seen().size(), 2);
    // The question's text starts with this sentence.
    QVERIFY(user.seen().at(1).text.startsWith(QLatin1String("You are entering the Device Administration Area.")));
    QCOMPARE(window.userMode, mode);
    // The stored mode equals the window's, including 0 after No.
    QCOMPARE(storedValue("usermode").toInt(), mode);
    // ICCB is shown only in the administrator mode.
    QCOMPARE(window.ui->ICCB->isHidden(), mode == 0);
    // The flash and sensor-power controls are not the administrator's.
    QVERIFY(window.ui->PCCB->isHidden());
    QVERIFY(window.ui->CALRB4->isHidden());
}

void TstShell::superAdminOnlyAfterPassword()
{
    // Without a system check value, choosing superAdmin tells how to set a password instead of
    // asking for one.
    storeCheckValue();
    {
        MainWindow window;
        ModalResponder user;
        user.then(settingsDialog([](QWidget *dialog) {
                // Index 2 is superAdmin.
                dialog->findChild<QComboBox *>(QStringLiteral("permission"))->setCurrentIndex(2);
            }))
            .then([](QWidget *passDialog) {
                // The right password typed, then the dialog accepted once.
                passDialog->findChild<QLineEdit *>(QStringLiteral("input_pass"))->setText(password);
                qobject_cast<QDialog *>(passDialog)->accept();
            })
            .then(ModalResponder::accept());
        window.displaySettingsMenu();
        QCOMPARE(user.unexpected(), 0);
        // The second dialog is told by class, the third by its text.
        QCOMPARE(user.seen().at(1).className, QStringLiteral("PassDialog"));
        QCOMPARE(user.seen().at(2).text, QStringLiteral("Unlock superadmin mode"));
        QCOMPARE(window.userMode, 2);
        // superAdmin shows PCCB and CALRB4 on top of the administrator's widgets.
        QCOMPARE(visibility(window),
                 QStringLiteral("BTFWHM ICCB PMCB LED1CB LED2CB PCCB CALRB4 Calibration Smart Source"));
    }

    // The unlock lasts for the run: the next one comes back as
    // administrator, and the settings show that mode, so that choosing
    // superAdmin asks for the password at once.
    QVERIFY(!storedValue("usermode_superadmin_available").isValid());
    // The stored mode stays 2, yet the next window below starts at 1.
    QCOMPARE(storedValue("usermode").toInt(), 2);
    // A second window in the same run; init did not run between the two.
    MainWindow again;
    // superAdmin is not restored from the store.
    QCOMPARE(again.userMode, 1);
    // The unlock is not available to this window.
    QVERIFY(!again.superAdminAvailable);
    // Back to the administrator's widgets.
    QCOMPARE(visibility(again), QStringLiteral("BTFWHM ICCB PMCB LED1CB LED2CB Calibration Smart Source"));
    // Set inside the settings step, so -1 after the call would mean the step never ran.
    int shownMode = -1;
    ModalResponder user;
    // Captured by reference so the step's reading is seen after displaySettingsMenu returns.
    user.then(settingsDialog([&](QWidget *dialog) {
             auto *permission = dialog->findChild<QComboBox *>(QStringLiteral("permission"));
             // Read before the index changes: the box shows the mode in force.
             shownMode = permission->currentIndex();
             permission->setCurrentIndex(2);
         }))
        .then([](QWidget *passDialog) {
            passDialog->findChild<QLineEdit *>(QStringLiteral("input_pass"))->setText(password);
            qobject_cast<QDialog *>(passDialog)->accept();
        })
        .then(ModalResponder::accept());
    // The settings dialog, then the PassDialog, then the confirmation box.
    again.displaySettingsMenu();
    QCOMPARE(user.unexpected(), 0);
    // The box opened on administrator, the mode in force, not on the stored 2.
    QCOMPARE(shownMode, 1);
    QCOMPARE(user.seen().at(1).className, QStringLiteral("PassDialog"));
    // The password granted superAdmin again, so the run's unlock needs it once more.
    QCOMPARE(again.userMode, 2);
    // A granted password makes superAdmin available to this window.
    QVERIFY(again.superAdminAvailable);
}

void TstShell::superAdminCancelledKeepsMode()
{
    // The password must exist, or no PassDialog would appear to be rejected.
    storeCheckValue();
    // Starts as administrator, so the mode in force is 1.
    storeValue("usermode", 1);
    // Built after both values are written.
    MainWindow window;
    ModalResponder user;
    // Stays -1 if the step never ran.
    int shownAfterCancel = -1;
    user.then(settingsDialog([&](QWidget *dialog) {
            auto *permission = dialog->findChild<QComboBox *>(QStringLiteral("permission"));
            // Choosing index 2 opens the PassDialog there and then: the next queued step rejects
            // it before this line returns.
            permission->setCurrentIndex(2);
            // Read after the rejected password, so this already shows the box put back to 1.
            shownAfterCancel = permission->currentIndex();
        }))
        .then(ModalResponder::reject());
    // Runs the settings step, then the rejected PassDialog.
    window.displaySettingsMenu();
    QCOMPARE(user.unexpected(), 0);
    // The box goes back to the mode in force.
    QCOMPARE(shownAfterCancel, 1);
    // The rejected password leaves superAdmin locked.
    QVERIFY(!window.superAdminAvailable);
    // The mode in force stays administrator.
    QCOMPARE(window.userMode, 1);
    // The superAdmin controls stay hidden.
    QVERIFY(window.ui->PCCB->isHidden());
}

// The user's own file can neither unlock superAdmin nor bring a check value
// of its own, beside the system's or in its absence.
void TstShell::handEditedAvailableDoesNotUnlock_data()
{
    // Written to the system file when valid.
    QTest::addColumn<QVariant>("systemCheckValue");
    // Written to the user store when valid.
    QTest::addColumn<QVariant>("userCheckValue");
    QTest::addColumn<QString>("told"); // empty: the password is asked for
    // Shown whenever the system file has no check value, whatever the user store holds.
    const QString notSet = QStringLiteral("No superAdmin password is set on this computer.");
    // Nothing in either store.
    QTest::newRow("no check value anywhere") << QVariant() << QVariant() << notSet;
    // A password in clear in the user store is not taken as one.
    QTest::newRow("a password in clear in the user's file") << QVariant() << QVariant(password) << notSet;
    // A check value in the user store is not taken as one either.
    QTest::newRow("the user's own check value, none in the system")
        << QVariant() << QVariant(AdminPassword::make(QStringLiteral("mine-1234"), 1000, "salt")) << notSet;
    // A system value that is not a check value gets its own message.
    QTest::newRow("a system check value that cannot be read")
        << QVariant(QStringLiteral("plain-text")) << QVariant()
        << QStringLiteral("The superAdmin password stored on this computer cannot be read.");
    // The only row with a usable password: the user's check value of "mine-1234" beside it does
    // not make that entry right.
    QTest::newRow("the user's own check value beside the system's")
        << QVariant(AdminPassword::make(password, 1000, "fixed salt bytes"))
        << QVariant(AdminPassword::make(QStringLiteral("mine-1234"), 1000, "salt")) << QString();
}

// Each row stores what it gives and then tries superAdmin through the settings dialog.
void TstShell::handEditedAvailableDoesNotUnlock()
{
    QFETCH(QVariant, systemCheckValue);
    QFETCH(QVariant, userCheckValue);
    QFETCH(QString, told);
    // Writes to the system file directly, under the same key storeCheckValue uses.
    if (systemCheckValue.isValid())
        QSettings(systemFile(), QSettings::NativeFormat)
            .setValue(QStringLiteral("MainWindow/") + QLatin1String(AdminPassword::settingsKey), systemCheckValue);
    // Writes to the user store, where the window should not look for a check value.
    if (userCheckValue.isValid())
        storeValue(QLatin1String(AdminPassword::settingsKey), userCheckValue);
    // The user store claims superAdmin is available and in force.
    storeValue("usermode_superadmin_available", 1);
    // Stored as in force; the window below still starts as administrator.
    storeValue("usermode", 2);
    // The window is built after both stores hold their values.
    MainWindow window;
    // Neither stored key unlocks it.
    QVERIFY(!window.superAdminAvailable);
    // The stored 2 comes back as 1.
    QCOMPARE(window.userMode, 1);
    // The superAdmin controls stay hidden.
    QVERIFY(window.ui->PCCB->isHidden());

    // Choosing superAdmin asks for the password, where there is one; what
    // the user's file holds does not match, in any of the four attempts.
    // Without a usable password the user is told how one is set, and
    // nothing is asked or counted.
    const int triesBefore = PassDialog::remainingTries();
    // Gets the settings step first, then one step for each following dialog.
    ModalResponder user;
    // Chooses superAdmin in the settings dialog.
    user.then(settingsDialog([](QWidget *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("permission"))->setCurrentIndex(2);
    }));
    if (told.isEmpty()) {
        // All four attempts run inside one step: the text is typed once and the same dialog is
        // accepted four times.
        user.then([](QWidget *passDialog) {
            passDialog->findChild<QLineEdit *>(QStringLiteral("input_pass"))->setText(QStringLiteral("mine-1234"));
            // Four is the run's full count, so the last attempt ends the round.
            for (int attempt = 0; attempt < 4; ++attempt)
                qobject_cast<QDialog *>(passDialog)->accept();
        });
        // One box for each of the four failed attempts.
        for (int attempt = 0; attempt < 4; ++attempt)
            user.then(ModalResponder::accept());
    } else {
        // The single box that tells the user how a password is set.
        user.then(ModalResponder::accept());
    }
    // Runs every queued step in order.
    window.displaySettingsMenu();
    // Every dialog had a queued step, and no other dialog appeared.
    QCOMPARE(user.unexpected(), 0);
    if (told.isEmpty()) {
        // The PassDialog follows the settings dialog.
        QCOMPARE(user.seen().at(1).className, QStringLiteral("PassDialog"));
        // The fourth failure ends with this text.
        QCOMPARE(user.seen().last().text, QStringLiteral("No retry left !"));
    } else {
        // The settings dialog and the one information box; no PassDialog.
        QCOMPARE(user.seen().size(), 2);
        // The row's own message opens the box's text.
        QVERIFY2(user.seen().at(1).text.startsWith(told), qPrintable(user.seen().at(1).text));
        // The message names the command that sets the password.
        QVERIFY(user.seen().at(1).text.contains(QLatin1String("vn_set_admin_password")));
        // The no-password paths ask nothing and count nothing.
        QCOMPARE(PassDialog::remainingTries(), triesBefore);
    }
    // No row unlocks superAdmin.
    QVERIFY(!window.superAdminAvailable);
    QCOMPARE(window.userMode, 1);
    QVERIFY(window.ui->PCCB->isHidden());
}

void TstShell::rememberSwitchIsStored()
{
    MainWindow window;
    // Toggling the switch alone writes REMEMBER.SW, no dialog needed.
    window.ui->RMS_CB->setChecked(true);
    // Stored as 1 for on.
    QCOMPARE(storedValue("REMEMBER.SW").toInt(), 1);
    window.ui->RMS_CB->setChecked(false);
    // And as 0 for off.
    QCOMPARE(storedValue("REMEMBER.SW").toInt(), 0);
}

void TstShell::passwordRightFirstTime()
{
    storeCheckValue();
    PassDialog dialog;
    // The trailing space and colon are part of the expected title.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter password : "));
    // Records each pass signal with its bool argument.
    QSignalSpy passed(&dialog, &PassDialog::pass);
    ModalResponder user;
    // The one box expected is "Password OK".
    user.then(ModalResponder::accept());
    // Shown so that isVisible below proves the right entry closed it.
    dialog.show();
    tryPassword(dialog, password);
    // The success box's title.
    QCOMPARE(user.seen().at(0).title, QStringLiteral("Password OK"));
    // The success box's text.
    QCOMPARE(user.seen().at(0).text, QStringLiteral("Unlock superadmin mode"));
    // One pass signal for one right entry.
    QCOMPARE(passed.size(), 1);
    // The argument of pass is true on success.
    QCOMPARE(passed.at(0).at(0).toBool(), true);
    // The right entry closed the dialog.
    QVERIFY(!dialog.isVisible());
    // A right first entry leaves all four tries: success uses none.
    QCOMPARE(PassDialog::remainingTries(), 4);
}

// Two wrong entries, Cancel, a new dialog: the count goes on, and the last
// failure ends the round with pass(false).
void TstShell::triesCountAcrossDialogs()
{
    storeCheckValue();
    ModalResponder user;
    // Four failed attempts in all, each raising one box.
    for (int i = 0; i < 4; ++i)
        user.then(ModalResponder::accept());
    {
        // Scoped so it is destroyed before the second dialog: the count must outlive the dialog.
        PassDialog first;
        QSignalSpy passed(&first, &PassDialog::pass);
        first.show();
        // Lower-case is wrong: the comparison keeps case.
        tryPassword(first, password.toLower());
        // An empty entry costs a try as well, as the four messages below show.
        tryPassword(first, QString());
        // Wrong entries leave the dialog open.
        QVERIFY(first.isVisible());
        // Cancel after two failures neither resets the count nor emits pass.
        first.reject();
        QCOMPARE(passed.size(), 0);
    }
    // A new dialog; the count from the first goes on.
    PassDialog second;
    QSignalSpy passed(&second, &PassDialog::pass);
    // Shown so that isVisible below is meaningful.
    second.show();
    // The third failure of the run, with one try left.
    tryPassword(second, QStringLiteral("guess"));
    // A failure with tries left keeps the dialog open.
    QVERIFY(second.isVisible());
    // No pass signal while tries remain.
    QCOMPARE(passed.size(), 0);
    // The fourth failure uses the last try.
    tryPassword(second, QStringLiteral("guess again"));
    // Collects the texts of all four boxes in order.
    QStringList texts;
    for (const ModalResponder::Seen &seen : user.seen())
        texts << seen.text;
    // The count goes 3, 2, 1 across both dialogs, then "No retry left !" for the fourth failure.
    QCOMPARE(texts, (QStringList{"Please retry ! \n 3 retry left. ", "Please retry ! \n 2 retry left. ",
                                 "Please retry ! \n 1 retry left. ", "No retry left !"}));
    // Only the last box is checked by title.
    QCOMPARE(user.seen().at(3).title, QStringLiteral("Incorrect password"));
    // The round ends with a single pass signal.
    QCOMPARE(passed.size(), 1);
    // And that signal carries false.
    QCOMPARE(passed.at(0).at(0).toBool(), false);
    // The last failure closes the dialog.
    QVERIFY(!second.isVisible());
    // A refused entry does not stay in the field.
    QCOMPARE(second.findChild<QLineEdit *>(QStringLiteral("input_pass"))->text(), QString());

    // The run has no tries left: a new dialog refuses even the right password.
    QCOMPARE(PassDialog::remainingTries(), 0);
    // One more box: the refusal of the third dialog.
    user.then(ModalResponder::accept());
    // A third dialog in the same run, after the tries ran out.
    PassDialog third;
    QSignalSpy thirdPassed(&third, &PassDialog::pass);
    third.show();
    // The right password is refused once no tries are left.
    tryPassword(third, password);
    // The refusal uses the same text as the last failure.
    QCOMPARE(user.seen().last().text, QStringLiteral("No retry left !"));
    // A single pass signal.
    QCOMPARE(thirdPassed.size(), 1);
    // It carries false, though the entry was right.
    QCOMPARE(thirdPassed.at(0).at(0).toBool(), false);
}

// The warning box is wide enough for its whole title, beside the title bar's
// buttons: it would otherwise take the width of its short text.
void TstShell::incorrectPasswordBoxShowsItsTitle()
{
    // A check value so wrong entries are compared against something and counted.
    storeCheckValue();
    // Collects one line per box too narrow, so all four are reported at once.
    QStringList tooNarrow;
    ModalResponder user;
    // Three "retry" boxes and the last one.
    for (int i = 0; i < 4; ++i) {
        // Each box is measured, then accepted.
        user.then(ModalResponder::inspect(
            [&tooNarrow](QWidget *box) {
                // The title is measured in the box's own font made bold.
                QFont bold = box->font();
                bold.setBold(true);
                // The width of the title text alone.
                const int titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
                // 100 px are kept for the title bar's buttons: a 180 px title needs a box at least
                // 280 px wide.
                if (box->width() < titleWidth + 100)
                    tooNarrow << QStringLiteral("%1 px for a title of %2 px").arg(box->width()).arg(titleWidth);
            },
            ModalResponder::accept()));
    }
    // A single dialog for all four attempts.
    PassDialog dialog;
    // Shown so that the boxes have a parent on screen.
    dialog.show();
    // Four wrong entries use up the run's tries, raising three "retry" boxes and the last one.
    for (int i = 0; i < 4; ++i)
        tryPassword(dialog, QStringLiteral("wrong"));
    // Four boxes, one per attempt.
    QCOMPARE(user.seen().size(), 4);
    // The last box is the "Incorrect password" one.
    QCOMPARE(user.seen().last().title, QStringLiteral("Incorrect password"));
    // Lists every box too narrow.
    QVERIFY2(tooNarrow.isEmpty(), qPrintable(tooNarrow.join(QLatin1Char('\n'))));
}

void TstShell::cancelEmitsNothing()
{
    // The password exists, so a right entry would have passed if accepted.
    storeCheckValue();
    // Built without a window.
    PassDialog dialog;
    // Would record any pass signal.
    QSignalSpy passed(&dialog, &PassDialog::pass);
    // Shown so that the click below closes a visible dialog.
    dialog.show();
    // The right password is typed but never submitted.
    dialog.findChild<QLineEdit *>(QStringLiteral("input_pass"))->setText(password);
    // Clicking the button box's Cancel covers that button's wiring, not only reject().
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    // Cancel closes the dialog.
    QVERIFY(!dialog.isVisible());
    // Cancel sends no pass signal, not even with the right text typed.
    QCOMPARE(passed.size(), 0);
}

void TstShell::entryIsLimitedAndHidden()
{
    // No password is stored: only the field is checked.
    PassDialog dialog;
    // The field the password is typed into.
    auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("input_pass"));
    // keyClicks types through key events, as a user would, 120 characters.
    QTest::keyClicks(entry, QString(120, QLatin1Char('x')));
    // 120 typed, 99 kept.
    QCOMPARE(entry->text().size(), 99);
    // The entry is hidden as it is typed.
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
}

// Reads under "Transform/", outside the "MainWindow/" group that storedValue uses.
QVariant transformValue(const QString &key)
{
    return store().value(QStringLiteral("Transform/") + key);
}

// Values set through the dialogs come back in a new window.
void TstShell::transformRoundTrip()
{
    {
        // This first window only sets values through the dialogs; its scope ends before they are
        // read back.
        MainWindow window;
        // Three steps for three dialogs, in the order the slots are called below.
        ModalResponder user;
        user.then(settingsDialog([](QWidget *dialog) {
                // Normalisation with a range of 400 to 700.
                dialog->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
                dialog->findChild<Switch *>(QStringLiteral("enableNormRange"))->setChecked(true);
                // The range's start and stop are whole numbers in the spin boxes.
                dialog->findChild<QSpinBox *>(QStringLiteral("rangeStart"))->setValue(400);
                dialog->findChild<QSpinBox *>(QStringLiteral("rangeStop"))->setValue(700);
            }))
            .then(settingsDialog([](QWidget *dialog) {
                // Smoothing with a width of 9.
                dialog->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
                // The width read back by the second window.
                dialog->findChild<QSpinBox *>(QStringLiteral("width"))->setValue(9);
            }))
            .then(settingsDialog([](QWidget *dialog) {
                // Baseline fit of order 3.
                dialog->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
                // The order read back by the second window.
                dialog->findChild<QSpinBox *>(QStringLiteral("order"))->setValue(3);
            }));
        // The calls follow the queued steps: normalisation, smoothing, then baseline fit.
        window.onTransformNormalize();
        window.onTransformSmoothing();
        window.onTransformBaselineFit();
        // Each dialog had a step, and no other dialog appeared.
        QCOMPARE(user.unexpected(), 0);
        // Enabling smoothing in its dialog also checks the window's switch.
        QVERIFY(window.ui->SMOOTHED_CB->isChecked());
    }
    // The keys are in the store once the first window is gone.
    QCOMPARE(transformValue("Normalize/enable").toInt(), 1);
    // The stop of the range is stored as a number.
    QCOMPARE(transformValue("Normalize/rangeStop").toInt(), 700);
    // A new window reads the three transforms back.
    MainWindow window;
    // The chart whose settings are checked.
    OrlaChart *chart = window.ui->GV;
    // Normalisation comes back enabled.
    QVERIFY(chart->normalizationEnabled);
    // Its range comes back enabled too.
    QVERIFY(chart->normRangeEnabled);
    // The whole-number range comes back as doubles.
    QCOMPARE(chart->normRangeStart, 400.0);
    // 700, the stop set in the dialog.
    QCOMPARE(chart->normRangeStop, 700.0);
    // Smoothing comes back enabled.
    QVERIFY(chart->smoothingEnabled);
    // With the width of 9.
    QCOMPARE(chart->smoothingWidth, 9);
    // The switch follows the restored setting.
    QVERIFY(window.ui->SMOOTHED_CB->isChecked());
    // Baseline fit comes back enabled.
    QVERIFY(chart->fitEnabled);
    // With the order of 3.
    QCOMPARE(chart->fitOrder, 3);

    // The dialogs open on the stored values.
    ModalResponder user;
    // Set inside the step; -1 would mean the step never ran.
    int shownWidth = -1;
    // Rejected after reading, so nothing is written.
    user.then(settingsDialog([&shownWidth](QWidget *dialog) {
        // The spin box's value as the dialog opens.
        shownWidth = dialog->findChild<QSpinBox *>(QStringLiteral("width"))->value();
    }, false));
    // Opens the smoothing dialog again, on the second window.
    window.onTransformSmoothing();
    // The dialog opened on the stored 9, not the default.
    QCOMPARE(shownWidth, 9);
}

// A spectrum whose maximum (705 nm) lies outside 800-900 nm: confirmed, the
// range divides by the range's own maximum, on the chart and in a CSV saved
// at once, with no other refresh in between.
void TstShell::rangeNormalisationShownAndSavedAtOnce()
{
    // No spectra but the one imported below matter here.
    MainWindow window;
    // The chart the spectrum is imported into.
    OrlaChart *chart = window.ui->GV;
    // Holds the wavelengths, 600 to 950 nm.
    QVector<double> x;
    // Holds the intensities, 100 except two peaks.
    QVector<double> y;
    // 71 points, 600 to 950 nm in steps of 5.
    for (int nm = 600; nm <= 950; nm += 5) {
        x << nm;
        // 1000 at 705 nm, 250 at 850 nm, 100 elsewhere.
        y << (nm == 705 ? 1000.0 : nm == 850 ? 250.0 : 100.0);
    }
    // Imported under the name "Sample", by which it is found below.
    chart->importSpectrum(QStringLiteral("Sample"), x, y, 0, 0, {}, {});
    // One step for the normalisation dialog.
    ModalResponder user;
    user.then(settingsDialog([](QWidget *dialog) {
        // Turns normalisation on.
        dialog->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
        // Limits it to a range.
        dialog->findChild<Switch *>(QStringLiteral("enableNormRange"))->setChecked(true);
        // The range starts at 800 nm.
        dialog->findChild<QSpinBox *>(QStringLiteral("rangeStart"))->setValue(800);
        // The range stops at 900 nm.
        dialog->findChild<QSpinBox *>(QStringLiteral("rangeStop"))->setValue(900);
    }));
    // Opens the normalisation dialog, answered by the step above.
    window.onTransformNormalize();
    // No other dialog appeared.
    QCOMPARE(user.unexpected(), 0);

    // Found by name among the chart's spectrum objects.
    const Spectrum::SpectrumBaseObject *sample = chart->spectrumObjects.findSpectrumByName(QStringLiteral("Sample"));
    // The import kept the name.
    QVERIFY(sample);
    // Index 50, since (850 - 600) / 5 = 50.
    const int at850 = int(x.indexOf(850));
    // Index 21, since (705 - 600) / 5 = 21.
    const int at705 = int(x.indexOf(705));
    // The range's maximum, 250 at 850 nm, is the divisor: 250 / 250 = 1.0.
    QCOMPARE(sample->displayY.at(at850), 1.0);
    // 1000 / 250 = 4.0 outside the range; the points of 100 become 0.4.
    QCOMPARE(sample->displayY.at(at705), 4.0);

    // Removed with its contents when the slot ends.
    QTemporaryDir folder;
    // The CSV written below.
    const QString file = folder.filePath(QStringLiteral("normalised.csv"));
    // Selects which spectra saveCSV writes.
    window.namesToSave = QStringList{QStringLiteral("Sample")};
    // Saved right after the dialog, with no refresh in between.
    QVERIFY(window.saveCSV(file));
    // Reads back the written file.
    QFile saved(file);
    // The file exists and opens.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The whole file as bytes.
    const QByteArray rows = saved.readAll();
    // Each row is "x,y" after a newline, x with two decimals and y with three.
    QVERIFY2(rows.contains("\n850.00,1.000") && rows.contains("\n705.00,4.000"), rows.constData());
}

// Normalising while the Timelapse tab is shown puts the normalised rows into
// its view at once, wherever the tab sits in the tab bar.
void TstShell::normalisationRedrawsTheTimelapseViewShown()
{
    // Enabled in the store before the window is built, so the Timelapse tab exists.
    store().setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
    // Built after the module is enabled.
    MainWindow window;
    // Selected by name, whatever its position.
    window.ui->tabWidget->selectTab(QStringLiteral("Timelapse"));
    // Proves the tab shown before normalising.
    QCOMPARE(window.ui->tabWidget->currentTabName(), QStringLiteral("Timelapse"));
    // The module's surface chart.
    TimelapseChart *timelapse = window.modTimelapse->chart();
    // Three points whose maximum, 400, is at 500 nm.
    auto *capture = new TimelapseCapture;
    // The capture's wavelengths.
    capture->x = {400, 500, 600};
    // The capture's intensities.
    capture->y = {100, 400, 200};
    // Added to the chart before it is drawn.
    timelapse->addCapture(capture);
    // Fills the surface before normalising, so the check below sees a redraw.
    timelapse->refresh(true);

    // One step for the normalisation dialog.
    ModalResponder user;
    user.then(settingsDialog([](QWidget *dialog) {
        // Whole-spectrum normalisation: each value over the maximum, 400 / 400 = 1.0 and 100 / 400
        // = 0.25.
        dialog->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
    }));
    // Opens the dialog, answered by the step above.
    window.onTransformNormalize();
    // No other dialog appeared.
    QCOMPARE(user.unexpected(), 0);

    // The surface's data as drawn.
    const QtDataVisualization::QSurfaceDataProxy *shown = timelapse->series()->dataProxy();
    // Rows are there, so the loop checks something.
    QVERIFY(shown->rowCount() > 0);
    // One row per capture; column 0 is 400 nm and column 1 is 500 nm.
    for (int row = 0; row < shown->rowCount(); ++row) {
        // 400 / 400 = 1.0 at 500 nm.
        QCOMPARE(shown->itemAt(row, 1)->y(), 1.0f);
        // 100 / 400 = 0.25 at 400 nm.
        QCOMPARE(shown->itemAt(row, 0)->y(), 0.25f);
    }
}

void TstShell::storedWidthZeroRestoresAsOne()
{
    // Enabled, so the stored width is used.
    store().setValue(QStringLiteral("Transform/Smoothing/enable"), 1);
    // A width of 0 in the store.
    store().setValue(QStringLiteral("Transform/Smoothing/width"), 0);
    // Reads both keys while built.
    MainWindow window;
    // A stored width of 0 is raised to 1.
    QCOMPARE(window.ui->GV->smoothingWidth, 1);
    // And 1 is written back to the store.
    QCOMPARE(transformValue("Smoothing/width").toInt(), 1);
}

void TstShell::smoothingOffKeepsDefaultWidth()
{
    // Disabled, so the stored width is not used.
    store().setValue(QStringLiteral("Transform/Smoothing/enable"), 0);
    // A width that would differ from the default.
    store().setValue(QStringLiteral("Transform/Smoothing/width"), 9);
    // Reads both keys while built.
    MainWindow window;
    // Smoothing stays off.
    QVERIFY(!window.ui->GV->smoothingEnabled);
    // The switch follows.
    QVERIFY(!window.ui->SMOOTHED_CB->isChecked());
    // With smoothing off the stored 9 is not taken; the default 5 stays.
    QCOMPARE(window.ui->GV->smoothingWidth, 5);
    // The switch writes its key without calling back.
    QSignalSpy toggled(window.ui->SMOOTHED_CB, &Switch::toggled);
    // Checked from code, not clicked.
    window.ui->SMOOTHED_CB->setChecked(true);
    // One toggled signal for one change.
    QCOMPARE(toggled.size(), 1);
    // The store is written on the switch's change.
    QCOMPARE(transformValue("Smoothing/enable").toInt(), 1);
    // The chart follows the switch.
    QVERIFY(window.ui->GV->smoothingEnabled);
}

void TstShell::transformCancelWritesNothing_data()
{
    // Which transform dialog the row opens.
    QTest::addColumn<int>("dialog");
    // 0 opens normalisation.
    QTest::newRow("Normalisation") << 0;
    // 1 opens smoothing.
    QTest::newRow("Smoothing") << 1;
    // 2 opens baseline fit.
    QTest::newRow("Baseline fit") << 2;
}

void TstShell::transformCancelWritesNothing()
{
    QFETCH(int, dialog);
    MainWindow window;
    // Taken after construction, so keys the constructor writes do not count.
    const QStringList before = store().allKeys();
    ModalResponder user;
    // The step is the same for every row.
    user.then(settingsDialog([](QWidget *shown) {
        // Each dialog has an "enable" switch; it is turned on and then rejected.
        shown->findChild<Switch *>(QStringLiteral("enable"))->setChecked(true);
    }, false));
    if (dialog == 0)
        window.onTransformNormalize();
    else if (dialog == 1)
        window.onTransformSmoothing();
    else
        window.onTransformBaselineFit();
    // The one dialog and nothing after it.
    QCOMPARE(user.seen().size(), 1);
    // The key list is unchanged.
    QCOMPARE(store().allKeys(), before);
    // No transform was turned on in the chart.
    QVERIFY(!window.ui->GV->normalizationEnabled && !window.ui->GV->smoothingEnabled && !window.ui->GV->fitEnabled);
}

void TstShell::emptyStoreWritesNoTransformKey()
{
    // Built on the store init cleared.
    MainWindow window;
    // Building the window writes no "Transform" group.
    QVERIFY(!store().childGroups().contains(QStringLiteral("Transform")));
    // The default smoothing width is 5.
    QCOMPARE(window.ui->GV->smoothingWidth, 5);
}

void TstShell::closeAsksWhenDataMayBeLost_data()
{
    // Which content the row puts in the window.
    QTest::addColumn<QString>("content");
    // Whether closing must ask first.
    QTest::addColumn<bool>("asks");
    // Only an empty chart with nothing elsewhere closes without asking.
    QTest::newRow("empty chart") << "none" << false;
    // Graphs with no points still count as data that may be lost.
    QTest::newRow("two empty graphs") << "two empty graphs" << true;
    // A graph with one point.
    QTest::newRow("a graph with data") << "graph with data" << true;
    // A capture in the Timelapse module.
    QTest::newRow("a timelapse capture") << "timelapse" << true;
    // A sample in the Colorimetry module.
    QTest::newRow("a colorimetry sample") << "colorimetry" << true;
}

void TstShell::closeAsksWhenDataMayBeLost()
{
    // The row's content name.
    QFETCH(QString, content);
    // Whether the close asks.
    QFETCH(bool, asks);
    // One window per row.
    MainWindow window;
    // The chart the rows fill.
    OrlaChart *chart = window.ui->GV;
    // Removes the graphs the window starts with, so the row "empty chart" is truly empty.
    chart->clearGraphs();
    if (content == QLatin1String("two empty graphs")) {
        // Two graphs with no points.
        chart->addGraph();
        chart->addGraph();
    } else if (content == QLatin1String("graph with data")) {
        // One point at 500.
        chart->addGraph()->addData(500, 1);
    } else if (content == QLatin1String("timelapse")) {
        // Two points in the Timelapse module.
        auto *capture = new TimelapseCapture;
        // Its wavelengths.
        capture->x = {400, 500};
        // Its intensities.
        capture->y = {1, 2};
        // Added without going through the main chart.
        window.modTimelapse->chart()->addCapture(capture);
    } else if (content == QLatin1String("colorimetry")) {
        // A flat sample of 50 from 380 to 780 nm in steps of 5, 81 points.
        Spectrum::SpectrumObject sample;
        // Fills the sample's display arrays.
        for (int nm = 380; nm <= 780; nm += 5) {
            sample.displayX << nm;
            sample.displayY << 50;
        }
        // Imported into the Colorimetry module.
        window.modLighting->importSpectrum(sample, true);
        // The module holds the sample.
        QVERIFY(!window.modLighting->isEmpty());
    }
    // A shown and selected Python tab gives a nonzero index, told apart from a default 0.
    window.ui->tabWidget->showTab(QStringLiteral("Python"));
    // Selected so its index is the current one.
    window.ui->tabWidget->selectTab(QStringLiteral("Python"));
    // The index expected in the store.
    const int tab = window.ui->tabWidget->currentIndex();
    // Zero would not tell the stored index from a default.
    QVERIFY(tab > 0);

    // Answer No: the window stays, the tab is stored anyway.
    ModalResponder user;
    // No to the Exit question, which keeps the window.
    user.then([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click(); });
    // A QEvent starts accepted, so a close that asks nothing leaves it accepted.
    QCloseEvent refused;
    // Sent directly, without closing the window.
    QApplication::sendEvent(&window, &refused);
    // The tab index is stored whether or not the close goes ahead.
    QCOMPARE(storedValue("INDEX.TAB").toInt(), tab);
    // One question when data may be lost, none otherwise.
    QCOMPARE(user.seen().size(), asks ? 1 : 0);
    // No leaves the event ignored.
    QCOMPARE(refused.isAccepted(), !asks);
    if (asks) {
        // The question's title.
        QCOMPARE(user.seen().at(0).title, QStringLiteral("Exit"));
        // Yes this time.
        user.then([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click(); });
        // A second close event.
        QCloseEvent accepted;
        // Sent after the Yes step is queued.
        QApplication::sendEvent(&window, &accepted);
        // Yes lets the close go ahead.
        QVERIFY(accepted.isAccepted());
    }
}

void TstShell::cursorReadoutPerUnit_data()
{
    // The chart's unit for X: 0 nm, 1 pixels, 2 wave numbers, 3 Raman shift.
    QTest::addColumn<int>("xmode");
    // The text expected in CXLE.
    QTest::addColumn<QString>("x");
    // No space before "nm", unlike the other units.
    QTest::newRow("nanometres") << 0 << "X: 532.125nm";
    // A space before "pix".
    QTest::newRow("pixels") << 1 << "X: 532.125 pix";
    // A space before the wave-number unit.
    QTest::newRow("wave numbers") << 2 << QString::fromUtf8("X: 532.125 cm⁻¹");
    // The Raman shift shows no unit.
    QTest::newRow("Raman shift") << 3 << "X: 532.125";
}

void TstShell::cursorReadoutPerUnit()
{
    // The row's X unit.
    QFETCH(int, xmode);
    // The text expected.
    QFETCH(QString, x);
    // One window per row.
    MainWindow window;
    // Set on the field directly, without the unit buttons.
    window.ui->GV->xMode = xmode;
    // Emitted directly, no mouse needed; 532.1249 shows as 532.125.
    Q_EMIT window.ui->GV->cursorChanged(QPointF(532.1249, 1234567.0));
    // Formatted by the row's unit.
    QCOMPARE(window.ui->CXLE->text(), x);
    // Y shows six significant digits: 1234567 gives 1.23457e+06 in every unit.
    QCOMPARE(window.ui->CYLE->text(), QStringLiteral("Y: 1.23457e+06"));
}

void TstShell::liveFeedFollowsTabs()
{
    // A window not shown.
    MainWindow window;
    // Its tab widget.
    SpectroTabWidget *tabs = window.ui->tabWidget;
    // Shown so it can be selected below.
    tabs->showTab(QStringLiteral("Beer-Lambert"));
    DeviceSessionTestAccess::flags(*window.session).deviceState = 1; // as with a board: the switch turns on
    // On while the Spectrum tab is current.
    window.ui->LFCB->setChecked(true);
    // The switch is on before changing tab.
    QVERIFY(window.ui->LFCB->isChecked());
    // Beer-Lambert disables the live feed and turns it off.
    tabs->selectTab(QStringLiteral("Beer-Lambert"));
    // Disabled there.
    QVERIFY(!window.ui->LFCB->isEnabled());
    // And off.
    QVERIFY(!window.ui->LFCB->isChecked());
    // Back on Spectrum it is enabled again but stays off.
    tabs->selectTab(QStringLiteral("Spectrum"));
    // Enabled again.
    QVERIFY(window.ui->LFCB->isEnabled());
    // But not turned back on.
    QVERIFY(!window.ui->LFCB->isChecked());

    // Showing the tab does not select it.
    window.setAutoCalibrationTabVisible(true);
    // The current tab stays Spectrum.
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
    // Selected before being hidden.
    tabs->selectTab(QStringLiteral("Auto-calibration"));
    // Hiding the current tab brings Spectrum back.
    window.setAutoCalibrationTabVisible(false);
    // Back on Spectrum.
    QCOMPARE(tabs->currentTabName(), QStringLiteral("Spectrum"));
}

void TstShell::liveFeedNeedsABoard_data()
{
    // As stored in the session's flags.
    QTest::addColumn<int>("deviceState");
    // Whether the click leaves the switch on.
    QTest::addColumn<bool>("turnsOn");
    // 0: no board.
    QTest::newRow("no board") << 0 << false;
    // 1: connected.
    QTest::newRow("board connected") << 1 << true;
    // 2, connecting, counts as having a board as well.
    QTest::newRow("board connecting") << 2 << true;
}

// The live feed switch clicked: without a board it stays off and the status
// bar says why; with one it turns on and tells the board.
void TstShell::liveFeedNeedsABoard()
{
    // The row's device state.
    QFETCH(int, deviceState);
    // Whether the switch stays on.
    QFETCH(bool, turnsOn);
    // Set by windowOnFakeLink to the link the window writes to.
    FakeByteLink *link = nullptr;
    // The link records the lines the window writes to the board.
    const std::unique_ptr<MainWindow> window = windowOnFakeLink(link);
    // Forces the state without a board.
    DeviceSessionTestAccess::flags(*window->session).deviceState = deviceState;
    // Shown so that the click goes through a visible switch.
    window->show();
    // The live-feed switch.
    Switch *live = window->ui->LFCB;
    // Counts the switch's toggled signals.
    QSignalSpy toggled(live, &QAbstractButton::toggled);
    // When the switch turns on, the status bar must keep this message.
    const QString before = window->statusBar()->currentMessage();

    // A click, as from the user, not setChecked.
    live->click();

    // Stays on only with a board.
    QCOMPARE(live->isChecked(), turnsOn);
    // Without a board the status bar says why.
    QCOMPARE(window->statusBar()->currentMessage(),
             turnsOn ? before : QStringLiteral("Live feed needs a board: none is connected."));
    // This line goes to the board only when the switch turns on.
    QCOMPARE(link->writtenLines().contains(QStringLiteral("SSM0")), turnsOn);
    // Switched off again at once, and quietly: nothing went to the board.
    if (!turnsOn)
        QCOMPARE(toggled.count(), 1);
    // Turned off before the window goes.
    live->setChecked(false);
}

void TstShell::scaleForDpi()
{
    // Not shown; only the scaling is called.
    MainWindow window;
    // The screen's logical dots per inch.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // The value is scaled by 96 / dpi, plus 1, then cut to int: at 120 dpi, 10 * 0.8 + 1 = 9.
    QCOMPARE(window.scaleForDpi(10), int(10 * 96.0 / dpi + 1));
    // At 96 dpi, 10 + 1 = 11.
    if (qFuzzyCompare(dpi, 96.0))
        QCOMPARE(window.scaleForDpi(10), 11);
}

// Each of the window's own signals reaches the window itself, the engines,
// the modules, the intercom and the band view, and nothing more.
void TstShell::ownSignalsReachEveryReceiver_data()
{
    // A signal of MainWindow, as written in its declaration.
    QTest::addColumn<QByteArray>("signature");
    // The number of connections expected.
    QTest::addColumn<int>("receivers");

    // Signature and count per row.
    const struct {
        // Normalized in the slot.
        const char *signature;
        // The count expected.
        int receivers;
    } rows[] = {
        {"newCapture(QVector<double>,QVector<double>)", 2},
        // The modules and engines take their own captures from the window,
        // by owner: the user's capture in object form is for outside listeners.
        {"newCapture(Spectrum::SpectrumBaseObject)", 0},
        {"newReference(Spectrum::SpectrumBaseObject)", 1},
        {"newReference(QVector<double>,QVector<double>)", 2},
        {"darkValid(bool)", 3},
        {"referenceValid(bool)", 4}, // colorimetry, Beer-Lambert, the chart and the timelapse
        // The window (its parameters, its acquisition summary, and the outdating
        // of dark and reference), the Raman engine, five modules, the two
        // sub-modules. Not the intercom: a script's conditions are its own.
        {"devParamsChanged(OrlaParams)", 11},
        // Lighting, Beer-Lambert, timelapse, Python, the band view and the
        // window's link status; not autorecal nor smart source.
        {"newTheme(THEME_T)", 7},
        {"newADCData(QVector<double>)", 1},
        {"newRawXferPktAvailable(uint8_t*,uint32_t)", 1},
        {"requestModuleDescriptor()", 1},
        {"requestModuleSources()", 1},
        {"requestModuleReferences()", 1},
        {"deviceDataReceived(int,uint32_t*,DEVICE_VALUE_TYPE_T*,uint32_t*,void*)", 1},
        {"newPolycalData(QVector<float>,QVector<float>,QVector<float>)", 1},
    };
    // Each row is named by its signature.
    for (const auto &row : rows)
        QTest::newRow(row.signature) << QByteArray(row.signature) << row.receivers;
}

void TstShell::ownSignalsReachEveryReceiver()
{
    // The row's signature.
    QFETCH(QByteArray, signature);
    // The count expected.
    QFETCH(int, receivers);

    // CountedWindow only makes receivers public; it is built as a MainWindow is.
    CountedWindow window;
    // Normalizing removes spacing differences, matching what the meta-object stores.
    const QByteArray normalized = QMetaObject::normalizedSignature(signature.constData());
    // Fails when the signature names no signal, so a renamed signal is not counted as 0 receivers.
    QVERIFY2(MainWindow::staticMetaObject.indexOfSignal(normalized.constData()) >= 0, normalized.constData());
    // QSIGNAL_CODE marks the text as a signal, as SIGNAL() does.
    QCOMPARE(window.receivers(QByteArray(QByteArray::number(QSIGNAL_CODE) + normalized).constData()), receivers);
}

void TstShell::aboutShowsVersion()
{
    // Not shown; the title and the action are enough.
    MainWindow window;
    // The title carries the version.
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltranova v2.9.0 Beta version"));
    // One step for the About box.
    ModalResponder user;
    // Answers the About box.
    user.then(ModalResponder::accept());
    // Triggered as from the menu.
    window.ui->actionAbout->trigger();
    // One box.
    QCOMPARE(user.seen().size(), 1);
    // Shows the program's version.
    QVERIFY(user.seen().at(0).text.contains(QLatin1String("2.9.0")));
    // Shows the Qt version in use at run time, from qVersion().
    QVERIFY(user.seen().at(0).text.contains(QLatin1String(qVersion())));
}

void TstShell::pixelModeKeepsUnitButtons_data()
{
    // The object name of the unit button clicked.
    QTest::addColumn<QString>("button");
    // The wave-number button.
    QTest::newRow("wave numbers") << "XCCB";
    // The Raman-shift button.
    QTest::newRow("Raman shift") << "XRCB";
}

void TstShell::pixelModeKeepsUnitButtons()
{
    // The row's button.
    QFETCH(QString, button);
    // One window per row.
    MainWindow window;
    // A laser is set, so Raman shift would otherwise be open.
    window.params.laserWavelength = 785;
    // Pixel mode is checked without running its slot.
    const bool wasBlocked = window.ui->PMCB->blockSignals(true);
    // Checked with signals blocked.
    window.ui->PMCB->setChecked(true);
    // Restores the earlier blocking.
    window.ui->PMCB->blockSignals(wasBlocked);
    // The chart itself goes into pixel mode, 1.
    window.ui->GV->setXmode(1, true);
    // Clicked by object name.
    window.findChild<QAbstractButton *>(button)->click();
    // In pixel mode the chart stays in pixels.
    QCOMPARE(window.ui->GV->getXmode(), 1);
    // The nanometre button is the one checked.
    QVERIFY(window.ui->XNCB->isChecked());
    // The status bar tells why.
    QVERIFY(window.statusBar()->currentMessage().startsWith(QLatin1String("Pixel mode")));
}

void TstShell::ramanWithoutLaserSaysWhy_data()
{
    // The chart's laser wavelength; 0 means none.
    QTest::addColumn<float>("chartLaser");
    // What is typed into the input dialog; empty means the question is declined.
    QTest::addColumn<QString>("laser");
    // The unit expected in the end.
    QTest::addColumn<int>("xmode");
    // Declined: stays in nanometres.
    QTest::newRow("declined") << 0.0f << QString() << 0;
    // A laser typed in: Raman shift.
    QTest::newRow("laser entered") << 0.0f << "785" << 3;
    // A file opened with its laser wavelength sets the chart's, not the device's.
    QTest::newRow("laser of an opened file") << 532.0f << QString() << 3;
}

// With the device's laser at 0, the chart's laser decides.
void TstShell::ramanWithoutLaserSaysWhy()
{
    // The chart's laser.
    QFETCH(float, chartLaser);
    // The laser typed, if any.
    QFETCH(QString, laser);
    // The unit expected in the end.
    QFETCH(int, xmode);
    // One window per row.
    MainWindow window;
    // No laser from the device.
    window.params.laserWavelength = 0;
    // The chart's laser, 0 for none.
    window.ui->GV->setLaserWavelength(chartLaser);
    ModalResponder user;
    // With the chart's laser set, Raman shift is taken at once, with no question and no message.
    if (chartLaser > 0) {
        // Clicked as from the user.
        window.ui->XRCB->click();
        // Raman shift at once.
        QCOMPARE(window.ui->GV->getXmode(), xmode);
        // No explanation in the status bar.
        QVERIFY(!window.statusBar()->currentMessage().contains(QLatin1String("laser wavelength")));
        // Lets a dialog that was queued appear, so seen() would count it.
        QCoreApplication::processEvents();
        // No dialog was raised.
        QCOMPARE(user.seen().size(), 0);
        return;
    }
    // Declined: only the question is answered.
    if (laser.isEmpty()) {
        // No to the question.
        user.then([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click(); });
    } else {
        // Yes to the question, then 785 into the input dialog.
        user.then(ModalResponder::accept()).then([laser](QWidget *input) {
            // The second dialog is a QInputDialog.
            auto *dialog = qobject_cast<QInputDialog *>(input);
            // The laser as a number.
            dialog->setDoubleValue(laser.toDouble());
            // Accepted with that value.
            dialog->accept();
        });
    }
    // The question comes later from the event loop, so the click returns still in nanometres.
    window.ui->XRCB->click();
    // Still nanometres.
    QCOMPARE(window.ui->GV->getXmode(), 0);
    // The nanometre button is checked.
    QVERIFY(window.ui->XNCB->isChecked());
    // The status bar asks for the laser wavelength.
    QVERIFY(window.statusBar()->currentMessage().contains(QLatin1String("laser wavelength")));
    // Waits until every queued step has answered its dialog.
    QTRY_COMPARE_WITH_TIMEOUT(user.pending(), 0, TestWaits::conditionMs);
    // Then the unit the answers lead to.
    QTRY_COMPARE_WITH_TIMEOUT(window.ui->GV->getXmode(), xmode, TestWaits::conditionMs);
    // The button follows.
    QCOMPARE(window.ui->XRCB->isChecked(), xmode == 3);
    // The first box is the Raman question.
    QCOMPARE(user.seen().at(0).title, QStringLiteral("Raman shift"));
    // The explanation goes once the wavelength is known.
    QCOMPARE(window.statusBar()->currentMessage().contains(QLatin1String("laser wavelength")), xmode == 0);
}

// Every switch of the window keeps its state through dark, light and dark,
// and none of them says so.
void TstShell::themeRoundTripKeepsEverySwitch()
{
    // Not shown; only states and signals matter.
    MainWindow window;
    // Every switch the window holds.
    const QList<Switch *> switches = window.findChildren<Switch *>();
    // More than three, so a failed search is not taken for a pass.
    QVERIFY(switches.size() > 3);
    // The state each switch is given.
    QList<bool> states;
    // Two spies per switch.
    QList<QSharedPointer<QSignalSpy>> spies;
    // Alternates the states.
    for (int i = 0; i < switches.size(); ++i) {
        // The switch at this position.
        Switch *item = switches.at(i);
        // Alternate the states, without running the slots behind them.
        const bool wasBlocked = item->blockSignals(true);
        // Even positions on, odd off, so switches differ in state.
        item->setChecked(i % 2 == 0);
        // Restores the earlier blocking.
        item->blockSignals(wasBlocked);
        // The state the switch holds.
        states << item->isChecked();
        // Both signals are watched, created after the states are set.
        spies << QSharedPointer<QSignalSpy>::create(item, &Switch::stateChanged)
              << QSharedPointer<QSignalSpy>::create(item, &Switch::toggled);
    }
    // Dark, light, dark.
    window.setTheme(THEME_DARK);
    // Light.
    window.setTheme(THEME_LIGHT);
    // Dark again.
    window.setTheme(THEME_DARK);
    // Each switch holds the state it was given.
    for (int i = 0; i < switches.size(); ++i)
        QVERIFY2(switches.at(i)->isChecked() == states.at(i), qPrintable(switches.at(i)->objectName()));
    // And none sent a signal through the three changes.
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
}

void TstShell::languageMenuListsTranslations()
{
    // Not shown; only the menu is read.
    MainWindow window;
    // Entries as "code=name".
    QStringList entries;
    // One entry per translation.
    for (QAction *action : window.ui->menuLanguage->actions()) {
        // Each action has an icon.
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
        // Each action is checkable.
        QVERIFY(action->isCheckable());
        // The action's data holds the language code, its text the name.
        entries << action->data().toString() + QLatin1Char('=') + action->text();
    }
    // Sorted so the comparison does not depend on menu order.
    entries.sort();
    // English is built in; each language is named in its own words.
    QCOMPARE(entries, (QStringList{"de=Deutsch", "en=English", QString::fromUtf8("fr=Français")}));
}

void TstShell::frenchKeepsTypedFields()
{
    // Not shown; only texts are read.
    MainWindow window;
    // The window's form.
    Ui_MainWindow *form = window.ui;
    // Six fields whose typed text must survive the switch.
    const QList<QLineEdit *> fields{form->ETEB, form->GGEB, form->NCEB, form->DCEB, form->FLASH_LESN, form->LEL2};
    // The same text in each.
    for (QLineEdit *field : fields)
        field->setText(QStringLiteral("77"));
    // Shown so its translated title can be checked.
    form->tabWidget->showTab(QStringLiteral("Colorimetry"));
    // Stays null if no action has the code "fr".
    QAction *french = nullptr;
    // Found by code, not by its text.
    for (QAction *action : form->menuLanguage->actions()) {
        if (action->data().toString() == QLatin1String("fr"))
            french = action;
    }
    // The menu offers French.
    QVERIFY(french);
    // Triggered as from the menu.
    french->trigger();
    // Stored at once.
    QCOMPARE(storedValue("language").toString(), QStringLiteral("fr"));
    // Waited for: the menu titles change later.
    QTRY_COMPARE_WITH_TIMEOUT(form->menuLanguage->title(), QStringLiteral("Langue"), TestWaits::conditionMs);
    // The File menu follows.
    QCOMPARE(form->menuFile->title(), QStringLiteral("Fichier"));
    // The status bar names the new language.
    QCOMPARE(window.statusBar()->currentMessage(), QString::fromUtf8("Langue actuelle : Français"));
    // The texts made in code follow too: the chart's axis titles, a module's
    // tab title and the source "None".
    QCOMPARE(window.ui->GV->xAxis->label(), QStringLiteral("longueur d'onde (nm)"));
    // The Y axis label follows.
    QCOMPARE(window.ui->GV->yAxis->label(), QStringLiteral("Intensité (u.a.)"));
    // Looked up by the untranslated name.
    const int colorimetry = tabIndex(window, QStringLiteral("Colorimetry"));
    // The tab exists.
    QVERIFY(colorimetry >= 0);
    // Its shown text is translated.
    QCOMPARE(window.ui->tabWidget->tabText(colorimetry), QString::fromUtf8("Colorimétrie"));
    // Texts of the source buttons.
    QStringList sources;
    // Every radio button of the source box.
    for (QRadioButton *button : window.findChild<SourcesBox *>()->findChildren<QRadioButton *>())
        sources << button->text();
    // No source is connected: only the "None" button, translated.
    QCOMPARE(sources, QStringList{"Aucune"});
    // Qt's own texts follow: the standard buttons of every question
    // (Debian's qttranslations5-l10n, which the dependency script installs).
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Oui"));
    // The window title is not translated.
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltranova v2.9.0 Beta version"));
    // The typed texts are kept.
    for (QLineEdit *field : fields)
        QCOMPARE(field->text(), QStringLiteral("77"));

    // The next start comes up in French.
    {
        // A new window comes up in French from the stored language.
        MainWindow again;
        QTRY_COMPARE_WITH_TIMEOUT(again.ui->menuLanguage->title(), QStringLiteral("Langue"), TestWaits::conditionMs);
    }
    // Back to English through the menu.
    for (QAction *action : form->menuLanguage->actions()) {
        // Triggered when its code is "en".
        if (action->data().toString() == QLatin1String("en"))
            action->trigger();
    }
    // The menu title is English again.
    QTRY_COMPARE_WITH_TIMEOUT(window.ui->menuLanguage->title(), QStringLiteral("Language"), TestWaits::conditionMs);
    // Qt's own texts are English again.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    // The stored language is "en".
    QCOMPARE(storedValue("language").toString(), QStringLiteral("en"));
}

namespace
{
// Texts the panels set in code, one of each: the correction panels, the
// wavelength and intensity calibration, the source and laser panels and the
// modules.
QStringList codeBuiltTexts(MainWindow &window)
{
    // The first group box under the parent, by object name when one is given; "no box" when none
    // is found.
    const auto title = [](QWidget *parent, const char *name) {
        // A null name searches by type alone.
        const QList<QGroupBox *> boxes = parent->findChildren<QGroupBox *>(name ? QLatin1String(name) : QString());
        // The text "no box" shows in the failing comparison instead of a crash.
        return boxes.isEmpty() ? QStringLiteral("no box") : boxes.first()->title();
    };
    // A button's text by object name.
    const auto button = [&window](const char *name) {
        // Searched from the window down.
        return window.findChild<QAbstractButton *>(QLatin1String(name))->text();
    };
    // Nine texts, in the order of the data rows and of the english list.
    return {button("PB_SEND"),
            button("PB_WHITE_SSWC"),
            window.ui->WVCALCB->itemText(0),
            window.ui->CALCP->graph(0)->name(),
            title(window.sourceController, nullptr),
            title(window.laserPanel, nullptr),
            title(window.modTimelapse, "MODTIM_TBS"),
            title(window.modBeerLambert, "groupBox_2"),
            window.modLighting->findChild<QTableWidget *>(QStringLiteral("sampleTable"))
                ->horizontalHeaderItem(0)
                ->text()};
}
} // namespace

void TstShell::codeBuiltTextsFollowTheLanguage_data()
{
    // The code passed to loadLanguage.
    QTest::addColumn<QString>("language");
    // The nine texts expected in that language.
    QTest::addColumn<QStringList>("texts");

    // French, in codeBuiltTexts order.
    QTest::newRow("French") << "fr"
                            << QStringList{"ENVOYER",
                                           "BLANC",
                                           "points fixes",
                                           "Correction actuelle",
                                           QString::fromUtf8("Commande des sources étendues"),
                                           "Commande du laser Raman",
                                           "Outils",
                                           QString::fromUtf8("Paramètres de capture"),
                                           QString::fromUtf8("Éch.")};
    // German, in the same order.
    QTest::newRow("German") << "de"
                            << QStringList{"SENDEN",
                                           "WEISS",
                                           "Festpunkte",
                                           "Aktuelle Korrektur",
                                           "Erweiterte Quellensteuerung",
                                           "Raman-Lasersteuerung",
                                           "Werkzeuge",
                                           "Aufnahmeparameter",
                                           "Probe"};
}

// A start in the stored language shows the panels' texts in it at once, and
// a switch at run time and back to English changes them, without a restart.
void TstShell::codeBuiltTextsFollowTheLanguage()
{
    // The row's language.
    QFETCH(QString, language);
    // The texts expected.
    QFETCH(QStringList, texts);
    // The English texts exactly as the program shows them.
    const QStringList english{"SEND",
                              "WHITE",
                              "fixed-point",
                              "Curent correction",
                              "Extended source controls",
                              "Raman Laser Controls",
                              "Toolbox",
                              "Capture parameters",
                              "Sample"};

    // Stored before the window is built, so the start itself loads it.
    storeValue(QStringLiteral("language"), language);
    {
        // Built with the stored language.
        MainWindow started;
        // The source panel is one for the process: an earlier window built it.
        QTRY_COMPARE_WITH_TIMEOUT(codeBuiltTexts(started), texts, TestWaits::conditionMs);
        // Back to English at run time, which also stores "en".
        started.loadLanguage(QStringLiteral("en"));
        // The texts follow without a restart.
        QTRY_COMPARE_WITH_TIMEOUT(codeBuiltTexts(started), english, TestWaits::conditionMs);
    }

    // Starts in English, since "en" is now stored.
    MainWindow window;
    // English at once.
    QCOMPARE(codeBuiltTexts(window), english);
    // The row's language at run time.
    window.loadLanguage(language);
    // The texts follow.
    QTRY_COMPARE_WITH_TIMEOUT(codeBuiltTexts(window), texts, TestWaits::conditionMs);
    // English again.
    window.loadLanguage(QStringLiteral("en"));
    // The texts come back.
    QTRY_COMPARE_WITH_TIMEOUT(codeBuiltTexts(window), english, TestWaits::conditionMs);
}

// The live capture is found by what it is: after a language switch the next
// capture replaces it, under the new name.
void TstShell::captureAfterLanguageSwitchReplacesTheCapture()
{
    // Not shown; only the chart's spectra are read.
    MainWindow window;
    // Three wavelengths for both captures.
    const QVector<double> x{400, 500, 600};
    // A latch that lets captureReady add the capture.
    DarkReferenceState::Latch plain;
    // Without it no capture is added.
    plain.emitCapture = true;
    // The first capture, under the English name.
    emit window.session->captureReady(x, {1, 2, 3}, plain, {});
    // Switched to German between the two captures.
    window.loadLanguage(QStringLiteral("de"));
    // Lets the switch reach the window before the next capture.
    QCoreApplication::processEvents();
    // Found by what it is, the capture replaces the first though the name changed.
    emit window.session->captureReady(x, {4, 5, 6}, plain, {});
    // Back to English after the second capture.
    window.loadLanguage(QStringLiteral("en"));

    // Every spectrum on the chart.
    const QList<Spectrum::SpectrumBaseObject *> &spectra = window.ui->GV->spectrumObjects.spectra;
    // One spectrum: the second replaced the first.
    QCOMPARE(spectra.size(), 1);
    // Named in German, the language in force when it was taken; the later English switch does not
    // rename it.
    QCOMPARE(spectra.first()->name, QStringLiteral("Aufnahme"));
    // It holds the second capture's values.
    QCOMPARE(spectra.first()->sourceY, (QVector<double>{4, 5, 6}));
}

void TstShell::missingFileKeepsEnglish()
{
    // Not shown; only texts and the store are read.
    MainWindow window;
    // No Italian file exists.
    window.loadLanguage(QStringLiteral("it"));
    // Lets any switch reach the window.
    QCoreApplication::processEvents();
    // The texts stay English.
    QCOMPARE(window.ui->menuLanguage->title(), QStringLiteral("Language"));
    // "it" is stored though no file was found.
    QCOMPARE(storedValue("language").toString(), QStringLiteral("it"));
    // The title is unchanged.
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltranova v2.9.0 Beta version"));
    // Stores "en" and loads English again.
    window.loadLanguage(QStringLiteral("en"));
}

void TstShell::textsFitTheirWidgets_data()
{
    QTest::addColumn<QString>("language");
    // English, as built in.
    QTest::newRow("English") << "en";
    // French.
    QTest::newRow("French") << "fr";
    // German.
    QTest::newRow("German") << "de";
}

// In each language the Calibration tab's intensity and wavelength panels
// show their whole texts in a 1900 px wide window.
void TstShell::textsFitTheirWidgets()
{
    // The row's language.
    QFETCH(QString, language);
    // Shown below, so widths are real.
    MainWindow window;
    // The window's form.
    Ui_MainWindow *form = window.ui;
    // Loaded before the window is shown.
    window.loadLanguage(language);
    // Shown and selected so its panels are laid out.
    form->tabWidget->showTab(QStringLiteral("Calibration"));
    // Selected after being shown.
    form->tabWidget->selectTab(QStringLiteral("Calibration"));
    // Shown at its normal size first, so the resize takes effect.
    window.showNormal();
    // 1900 by 1000 pixels.
    window.resize(1900, 1000);
    // Widths are read only once the window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The whole text, with two pixels to spare on either side of a button's.
    const auto fits = [](QWidget *widget) {
        // The "text" property serves buttons and labels alike.
        const QString text = widget->property("text").toString();
        // 4 px to spare for push buttons, 0 for labels: a 120 px text needs a button 124 px wide.
        const int spare = qobject_cast<QPushButton *>(widget) ? 4 : 0;
        // The text's width in the widget's own font, plus the spare.
        const int needed = widget->fontMetrics().horizontalAdvance(text) + spare;
        // Names the widget and both widths when it fails.
        QVERIFY2(widget->width() >= needed, qPrintable(QStringLiteral("%1 \"%2\": %3 px for %4")
                                                           .arg(widget->objectName(), text)
                                                           .arg(widget->width())
                                                           .arg(needed)));
    };
    // Shows the panel whose buttons and labels are checked below; processEvents lets its layout
    // settle.
    form->CALRB3->click();
    // Lets the panel's layout settle.
    QCoreApplication::processEvents();
    // Four buttons and four labels.
    for (QWidget *widget : QList<QWidget *>{form->PBCALLOAM, form->PBCALLOAF, form->PBCALRFLASH, form->PBCALCPI,
                                            form->LBCAL1, form->LBCAL2, form->LBCAL3, form->LBCAL4})
        fits(widget);

    // Shows the other panel, with its two tables.
    form->CALRB2->click();
    // Lets its layout settle.
    QCoreApplication::processEvents();
    // The header of the first table checked.
    const QHeaderView *header = form->WVCALTB2->horizontalHeader();
    // Each header section at least as wide as its text.
    for (int i = 0; i < header->count(); ++i) {
        // The header's text.
        const QString text = form->WVCALTB2->horizontalHeaderItem(i)->text();
        QVERIFY2(header->sectionSize(i) >= header->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("\"%1\": %2 px").arg(text).arg(header->sectionSize(i))));
    }
    // The fit table's two columns share its visible width: "R²" in sight.
    const QHeaderView *fit = form->WVCALTB1->horizontalHeader();
    // The second column ends inside the visible width, so it is not scrolled out of view.
    QVERIFY2(fit->sectionViewportPosition(1) + fit->sectionSize(1) <= form->WVCALTB1->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 px in %3 px")
                            .arg(fit->sectionViewportPosition(1))
                            .arg(fit->sectionSize(1))
                            .arg(form->WVCALTB1->viewport()->width())));
    // Back to English, stored as "en" for what follows.
    window.loadLanguage(QStringLiteral("en"));
}

// Creates the QApplication the widgets need and runs the slots in their declared order.
QTEST_MAIN(TstShell)
#include "tst_shell.moc"
