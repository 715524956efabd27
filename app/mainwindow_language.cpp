#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "AppVersion.h"
#include "ShellLogging.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <QStatusBar>

Q_LOGGING_CATEGORY(lcShell, "veltranova.shell", QtWarningMsg)

namespace
{

// "fr" of "fr_FR"; a name without a region gives nothing.
QString languageCodeOf(const QString &localeName)
{
    const int cut = localeName.lastIndexOf(QLatin1Char('_'));
    return cut < 0 ? QString() : localeName.left(cut);
}

// Swaps the translator for the named file of the program's languages folder;
// a missing file leaves it removed, so its texts fall back to English.
void switchTranslator(QTranslator &translator, const QString &fileName)
{
    QCoreApplication::removeTranslator(&translator);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/languages/") + fileName;
    if (translator.load(path))
        QCoreApplication::installTranslator(&translator);
}

// A language's name in that language, as its speakers look for it in a menu.
QString nativeLanguageName(const QString &code)
{
    const QLocale locale(code);
    // Qt names the default English locale "American English".
    if (locale.language() == QLocale::English)
        return QStringLiteral("English");
    QString name = locale.nativeLanguageName();
    if (name.isEmpty())
        name = QLocale::languageToString(locale.language());
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper(); // "français"
    return name;
}

// The program's texts are written in English: no file is needed for it.
const QString builtInLanguage = QStringLiteral("en");

} // namespace

QString MainWindow::windowTitleText() const
{
    return tr("Veltranova") + QLatin1String(" v") + QLatin1String(appVersion) + QLatin1String(" Beta version");
}

void MainWindow::createLanguageMenu()
{
    auto *group = new QActionGroup(ui->menuLanguage);
    group->setExclusive(true);
    connect(group, &QActionGroup::triggered, this, &MainWindow::slotLanguageChanged);

    QString defaultCode = languageCodeOf(QLocale::system().name());
    QSettings settings;
    if (settings.contains(QStringLiteral("MainWindow/language"))) {
        defaultCode = settings.value(QStringLiteral("MainWindow/language")).toString();
        qCDebug(lcShell) << "creating with default language: " << defaultCode;
    }

    languagePath = QCoreApplication::applicationDirPath() + QStringLiteral("/languages");
    const QStringList files =
        QDir(languagePath).entryList(QStringList{QStringLiteral("kestra_*.qm")}, QDir::Files, QDir::Unsorted);
    QStringList codes{builtInLanguage};
    for (const QString &file : files) {
        QString code = file.left(file.lastIndexOf(QLatin1Char('.')));
        code = code.mid(code.lastIndexOf(QLatin1Char('_')) + 1);
        if (!codes.contains(code))
            codes << code;
    }
    for (const QString &code : qAsConst(codes)) {
        auto *action =
            new QAction(QIcon(QStringLiteral(":/img/img/lico_%1.png").arg(code)), nativeLanguageName(code), this);
        action->setCheckable(true);
        action->setData(code);
        ui->menuLanguage->addAction(action);
        group->addAction(action);
        if (code == defaultCode)
            action->setChecked(true);
    }
}

void MainWindow::loadStoredLanguage()
{
    const QVariant stored = QSettings().value(QStringLiteral("MainWindow/language"));
    if (stored.isValid())
        installLanguage(stored.toString());
}

void MainWindow::slotLanguageChanged(QAction *action)
{
    if (action)
        loadLanguage(action->data().toString());
}

void MainWindow::loadLanguage(const QString &language)
{
    if (installLanguage(language))
        statusBar()->showMessage(tr("Current Language changed to %1").arg(nativeLanguageName(language)));
}

// Touches no widget: it runs before the form is built too.
bool MainWindow::installLanguage(const QString &language)
{
    if (language == currentLanguage)
        return false;
    currentLanguage = language;
    QLocale::setDefault(QLocale(language));
    switchTranslator(appTranslator, QStringLiteral("kestra_%1.qm").arg(language));
    // Qt's own texts: the standard buttons and dialogs.
    switchTranslator(qtTranslator, QStringLiteral("qt_%1.qm").arg(language));
    QSettings settings;
    settings.setValue(QStringLiteral("MainWindow/language"), language);
    qCDebug(lcShell) << "saving language: " << language;
    return true;
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event) {
        if (event->type() == QEvent::LocaleChange) {
            loadLanguage(languageCodeOf(QLocale::system().name()));
        } else if (event->type() == QEvent::LanguageChange) {
            // Retranslation resets the device's status labels to their form
            // texts; the values typed by the user are not translated at all.
            const QList<QLabel *> statusLabels{ui->LB_SN,      ui->LB_VAR,  ui->LB_FW,   ui->LB_CORETEMP,
                                               ui->LB_BATT,    ui->LB_MODE, ui->LB_SOURCE, ui->LB_EXPO,
                                               ui->LB_GAIN,    ui->LB_CYCLES, ui->LB_REST};
            QStringList shown;
            for (QLabel *label : statusLabels)
                shown << label->text();
            ui->retranslateUi(this);
            if (deviceState != 0) {
                for (int i = 0; i < statusLabels.size(); ++i)
                    statusLabels.at(i)->setText(shown.at(i));
                ui->LB_SN->setText(params.serialNumber);
                ui->LB_VAR->setText(params.variantName);
                ui->LB_FW->setText(QString::number(params.firmwareVersion));
            }
            showLinkStatus();
            showAcquisitionSummary();
        }
    }
    QMainWindow::changeEvent(event);
    setWindowTitle(windowTitleText());
}
