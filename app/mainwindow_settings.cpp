/*
 * Reads, edits and applies the preferences kept in the MainWindow settings group: language, font
 * size, theme, OpenGL, user mode, the tab index and the remember switch. loadSettings reads them
 * at start and ends in applyUserMode. applyUserMode shows or hides the administration widgets and
 * tabs, sets the source controller's access and arms or disarms the laser interlock, then applies
 * the module tab settings. displaySettingsMenu edits the same keys in a dialog and calls
 * applyUserMode whether the dialog was accepted or not. superAdminAvailable is set by the password
 * dialog's pass signal and is passed along with userMode to decide the mode in force.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AdminPassword.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "OrlaChart.h"
#include "PassDialog.h"
#include "ShellLogging.h"
#include "UserModes.h"
#include "ThemeSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

namespace
{

// The module keys of the settings dialog, in its row order.
const char *const moduleKeys[] = {"MOD_Timelapse", "MOD_Lighting", "MOD_BeerLambert", "MOD_Python"};

// Debian's QCustomPlot is built without OpenGL, where setOpenGl(true) only
// prints a debug line at every start: the preference is kept and applied
// where the library supports it.
void applyOpenGl(OrlaChart *chart, bool enabled)
{
#ifdef QCUSTOMPLOT_USE_OPENGL
    // The 16 is QCustomPlot's multisampling count.
    chart->setOpenGl(enabled, 16);
#else
    Q_UNUSED(enabled)
#endif
    chart->refresh(true);
}

// The font sizes the settings dialog offers.
constexpr int smallestFontSize = 1;
// These limits also bound the dialog's font-size validator.
constexpr int largestFontSize = 20;

// The stored font size within what the dialog offers: a hand-edited or
// damaged value is held to the range (or the window's own size kept when it
// is no size at all), and the log says so.
int storedFontSize(const QVariant &stored, int windowSize)
{
    // Examples: 12 is returned as it is; 35 gives 20; "abc", 0 or -3 give windowSize; each
    // replacement is logged.
    bool isNumber = false;
    const int size = stored.toInt(&isNumber);
    if (isNumber && size >= smallestFontSize && size <= largestFontSize)
        return size;
    const int used = isNumber && size > largestFontSize ? largestFontSize : windowSize;
    qCWarning(lcShell).noquote() << QStringLiteral("[MAINWINDOW] stored font size \"%1\" lies outside %2 to %3: %4 is used")
                                        .arg(stored.toString())
                                        .arg(smallestFontSize)
                                        .arg(largestFontSize)
                                        .arg(used);
    return used;
}

} // namespace

void MainWindow::loadSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    // Without a stored language the current one stays.
    if (settings.contains(QStringLiteral("language"))) {
        const QString language = settings.value(QStringLiteral("language")).toString();
        qCDebug(lcShell) << "loading language: " << language;
        loadLanguage(language);
    }
    // Starts from the window's point size, which is -1 for a pixel-sized font; applyFontSize then
    // runs only for a positive size.
    int pointSize = font().pointSize();
    if (settings.contains(QStringLiteral("fontSize")))
        pointSize = storedFontSize(settings.value(QStringLiteral("fontSize")), pointSize);
    if (settings.contains(QStringLiteral("theme")))
        setTheme(ThemeSetting::fromStoredValue(settings.value(QStringLiteral("theme")).toString()));
    // OpenGL is on when the key is absent; a stored value other than 1 turns it off.
    const bool openGl =
        !settings.contains(QStringLiteral("openGLEnabled")) || settings.value(QStringLiteral("openGLEnabled")).toInt() == 1;
    applyOpenGl(ui->GV, openGl);
    // superAdmin is never unlocked from the user's own file: the password is
    // asked again in every run.
    if (settings.contains(QStringLiteral("usermode")))
        userMode = UserModes::restored(settings.value(QStringLiteral("usermode")).toInt());
    // Applied at the end of construction, once the user mode and the module
    // settings have decided which tabs are visible.
    restoredTabIndex = settings.value(QStringLiteral("INDEX.TAB"), 0).toInt();
    // Any nonzero stored value checks the remember switch.
    ui->RMS_CB->setChecked(settings.value(QStringLiteral("REMEMBER.SW"), 0).toInt() != 0);
    settings.endGroup();
    // applyUserMode comes last, so the tabs it shows or hides follow the userMode just read.
    if (pointSize > 0)
        applyFontSize(pointSize);
    applyUserMode();
}

// The size reaches the menus and dialogs too: they are windows of their own,
// which a font set on the main window does not reach.
void MainWindow::applyFontSize(int pointSize)
{
    // Only the point size changes; the family and other attributes of both fonts stay.
    QFont applicationFont = QApplication::font();
    applicationFont.setPointSize(pointSize);
    QApplication::setFont(applicationFont);
    QFont windowFont = font();
    windowFont.setPointSize(pointSize);
    setFont(windowFont);
    // The link label's style sheet carries the size.
    showLinkStatus();
}

void MainWindow::applyUserMode()
{
    // The administration widgets show for Administrator and SuperAdmin, the super list only for
    // SuperAdmin. The Calibration and Smart Source tabs follow the administration flag.
    const QList<QWidget *> administration{ui->BTFWHM, ui->ICCB, ui->PMCB, ui->LED1CB, ui->LED2CB};
    const QList<QWidget *> superAdministration{ui->CALRB4, ui->PCCB};
    const auto showAdministration = [&](bool administrationVisible, bool superVisible) {
        for (QWidget *item : administration)
            item->setVisible(administrationVisible);
        for (QWidget *item : superAdministration)
            item->setVisible(superVisible);
        const QStringList tabs{QStringLiteral("Calibration"), QStringLiteral("Smart Source")};
        for (const QString &tab : tabs) {
            if (administrationVisible)
                ui->tabWidget->showTab(tab);
            else
                ui->tabWidget->hideTab(tab);
        }
    };
    // A value outside the three modes leaves widgets, tabs and source access as they were.
    switch (UserModes::inForce(userMode, superAdminAvailable)) {
    case UserModes::Normal:
        showAdministration(false, false);
        sourceController->setAdvancedAccess(false);
        break;
    case UserModes::Administrator:
        showAdministration(true, false);
        sourceController->setAdvancedAccess(true);
        break;
    case UserModes::SuperAdmin:
        showAdministration(true, true);
        sourceController->setAdvancedAccess(true);
        break;
    default:
        break;
    }
    // A bypass turns the interlock off. Otherwise it is armed only when it is off and a laser is
    // present; an already active gate is left alone.
    if (UserModes::bypassesLaserInterlock(userMode, superAdminAvailable))
        interlock->setActive(false);
    else if (!interlock->isActive() && laserIsPresent())
        interlock->setActive(true); // leaving superAdmin arms the gate again
    // Module tabs come after the administration tabs, so the module settings have the last word on
    // their own tabs.
    applyModuleTabSettings();
}

void MainWindow::displaySettingsMenu()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));

    // Every widget below is a child of this stack dialog and is freed when the method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("settingsDialog"));
    auto *form = new QFormLayout(&dialog);

    auto *fontSize = new QLineEdit(QString::number(font().pointSize()), &dialog);
    fontSize->setObjectName(QStringLiteral("fontSize"));
    // An empty field is not blocked here: its text gives 0, which the accepted branch does not
    // apply.
    fontSize->setValidator(new QIntValidator(smallestFontSize, largestFontSize, fontSize));
    form->addRow(tr("Font size"), fontSize);

    auto *openGl = new QCheckBox(tr("OpenGL"), &dialog);
    openGl->setObjectName(QStringLiteral("openGL"));
    openGl->setChecked(settings.value(QStringLiteral("openGLEnabled")).toInt() == 1);
    form->addRow(openGl);

    auto *permission = new QComboBox(&dialog);
    permission->setObjectName(QStringLiteral("permission"));
    permission->addItems({tr("normal"), tr("administrator"), tr("superAdmin")});
    // The mode in force: a locked superAdmin shows as administrator, so that
    // choosing superAdmin asks for the password at once.
    const int modeInForce = UserModes::inForce(userMode, superAdminAvailable);
    // Combo indices are the UserModes values from Normal to SuperAdmin; any other mode leaves
    // index 0.
    if (modeInForce >= UserModes::Normal && modeInForce <= UserModes::SuperAdmin)
        permission->setCurrentIndex(modeInForce);
    form->addRow(tr("Permission"), permission);

    form->addRow(new QLabel(QString(), &dialog));
    form->addRow(new QLabel(tr("Enabled modules"), &dialog));
    const QStringList moduleTexts{tr("Timelapse"), tr("Colorimetry"), tr("Beer-Lambert"), tr("Python")};
    QList<QCheckBox *> moduleBoxes;
    // Boxes match moduleKeys by position, so the texts must keep the key array's order.
    for (int i = 0; i < moduleTexts.size(); ++i) {
        auto *box = new QCheckBox(moduleTexts.at(i), &dialog);
        box->setObjectName(QLatin1String(moduleKeys[i]));
        // Only a stored 1 checks a module.
        box->setChecked(settings.value(QLatin1String(moduleKeys[i])).toInt() == 1);
        form->addRow(box);
        moduleBoxes << box;
    }

    auto *themeCombo = new QComboBox(&dialog);
    themeCombo->setObjectName(QStringLiteral("theme"));
    themeCombo->addItems({tr("Dark"), tr("Light")});
    // The combo index is the theme value itself, so Dark and Light must stay in THEME_DARK and
    // THEME_LIGHT order.
    if (theme == THEME_DARK || theme == THEME_LIGHT)
        themeCombo->setCurrentIndex(theme);
    form->addRow(tr("Theme"), themeCombo);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // After the initial index, so that choosing superAdmin asks at once.
    connect(permission, &QComboBox::currentTextChanged, this, &MainWindow::onComboPermission);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        const int pointSize = fontSize->text().toInt();
        if (pointSize > 0)
            applyFontSize(pointSize);
        // The text is stored even when it was not applied; storedFontSize then corrects it at the
        // next start.
        settings.setValue(QStringLiteral("fontSize"), fontSize->text());

        settings.setValue(QStringLiteral("openGLEnabled"), openGl->isChecked() ? 1 : 0);
        applyOpenGl(ui->GV, openGl->isChecked());

        for (int i = 0; i < moduleBoxes.size(); ++i)
            settings.setValue(QLatin1String(moduleKeys[i]), moduleBoxes.at(i)->isChecked() ? 1 : 0);

        // Any index other than THEME_LIGHT means dark; the theme key is written only when the
        // theme changes.
        const THEME_T chosen = themeCombo->currentIndex() == THEME_LIGHT ? THEME_LIGHT : THEME_DARK;
        if (chosen != theme) {
            setTheme(chosen);
            settings.setValue(QStringLiteral("theme"), ThemeSetting::storedValue(chosen));
        }

        const int requested = permission->currentIndex();
        bool administratorConfirmed = false;
        // The warning is asked only for a step from Normal to Administrator; its answer goes to
        // UserModes::chosen together with superAdminAvailable.
        if (requested == UserModes::Administrator && userMode == UserModes::Normal) {
            QMessageBox question(QMessageBox::NoIcon, QString(),
                                 tr("You are entering the Device Administration Area. Any wrongful operation can "
                                    "damage your device permanently.\n") +
                                     tr("You alone are liable for misusage of the administrator permission."),
                                 QMessageBox::Yes | QMessageBox::No, this);
            question.setInformativeText(tr("Do you wish to continue ?"));
            question.setDefaultButton(QMessageBox::No);
            administratorConfirmed = question.exec() == QMessageBox::Yes;
        }
        userMode = UserModes::chosen(userMode, requested, superAdminAvailable, administratorConfirmed);
        settings.setValue(QStringLiteral("usermode"), userMode);
        // sync writes at once, so status() reports a failed write here rather than when the object
        // is destroyed.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            QMessageBox::warning(this, tr("Settings"), tr("The settings could not be saved."));
    }
    settings.endGroup();
    // Runs on Cancel too, so the widgets always match userMode again.
    applyUserMode();
}

void MainWindow::onComboPermission(QString text)
{
    // Only a superAdmin choice while it is still locked needs handling; every other change passes
    // through.
    if (text != tr("superAdmin") || superAdminAvailable)
        return;
    // An empty stored value and an unreadable one get different explanations.
    if (!AdminPassword::hasUsableCheckValue()) {
        // Without a check value no password can match: say so instead of asking.
        const QString state = AdminPassword::storedCheckValue().isEmpty()
                                  ? tr("No superAdmin password is set on this computer.")
                                  : tr("The superAdmin password stored on this computer cannot be read.");
        QMessageBox::information(this, tr("superAdmin"),
                                 state + QLatin1Char('\n') +
                                     tr("The computer's administrator sets it as root with the tool "
                                        "vn_set_admin_password (for instance: sudo vn_set_admin_password), "
                                        "which is built beside the program."));
    } else if (PassDialog::remainingTries() > 0) {
        // Its pass signal sets superAdminAvailable through onPassDialogPass, and the check below
        // reads it after exec returns.
        PassDialog dialog;
        connect(&dialog, &PassDialog::pass, this, &MainWindow::onPassDialogPass);
        dialog.exec();
    } else {
        QMessageBox::warning(this, tr("superAdmin"),
                             tr("No password attempts are left: start the program again to try again."));
    }
    // The mode box shows what the user may choose, not the refused choice.
    if (!superAdminAvailable) {
        // sender() is the combo when this runs from its signal. The blocker stops the reset from
        // running this slot again, and the index goes back to userMode, capped at Administrator.
        if (auto *permission = qobject_cast<QComboBox *>(sender())) {
            const QSignalBlocker quiet(permission);
            permission->setCurrentIndex(std::min<int>(userMode, UserModes::Administrator));
        }
    }
}

void MainWindow::onPassDialogPass(bool ok)
{
    // A failed pass also clears an earlier unlock.
    superAdminAvailable = ok;
}

void MainWindow::onRememberSwitchToggled(int isChecked)
{
    QSettings settings;
    // Written at once, outside the dialog's OK, as the raw int of the toggle signal; loadSettings
    // treats any nonzero value as checked.
    settings.setValue(QStringLiteral("MainWindow/REMEMBER.SW"), isChecked);
}
