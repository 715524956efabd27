/*
 * Runs the Transform menu's normalisation, smoothing and baseline dialogs and applies their values
 * to the spectrum chart, and for normalisation to the timelapse chart too. Values are persisted in
 * QSettings under Transform/<group>/<key>. TransformDialog presets its fields from the same keys
 * that storeTransform writes, so a reopened dialog shows the last stored values.
 * loadTransformSettings replays the stored groups at start-up through the same setters the dialogs
 * use. A cancelled dialog stores and applies nothing.
 */
#include "MainWindow.h"
#include "ui_mainwindow.h"

#include "ModTimelapse.h"
#include "OrlaChart.h"
#include "Switch.h"
#include "TimelapseChart.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <QSpinBox>

namespace
{

// The Transform dialogs' shared shape: switches and spin boxes preset from
// the keys of one settings subgroup, OK and Cancel as the last row.
class TransformDialog
{
public:
    // The QDialog is a member, so every field parented to it is destroyed with the
    // TransformDialog; form becomes the dialog's layout.
    TransformDialog(QWidget *parent, const QString &group) : dialog(parent), group(group)
    {
        dialog.setMinimumWidth(300);
        form = new QFormLayout(&dialog);
    }

    Switch *addSwitch(const QString &label, const QString &key)
    {
        auto *field = new Switch(&dialog);
        field->setObjectName(key);
        // A missing key reads as 0 and leaves the switch off; any positive stored integer turns it
        // on.
        field->setChecked(stored(key).toInt() > 0);
        form->addRow(label, field);
        return field;
    }

    QSpinBox *addSpinBox(const QString &label, const QString &key)
    {
        auto *field = new QSpinBox(&dialog);
        field->setObjectName(key);
        // Fields accept 0 to 1000000; a stored value outside that range is clamped by setValue.
        field->setRange(0, 1000000);
        field->setValue(stored(key).toInt());
        form->addRow(label, field);
        return field;
    }

    // The buttons are added here, so they land below every field added before run; exec blocks,
    // and only OK returns true.
    bool run()
    {
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    // Keys are built from the group and the field key, e.g. group "Normalize" and key "rangeStart"
    // read "Transform/Normalize/rangeStart".
    QVariant stored(const QString &key) const
    {
        QSettings settings;
        return settings.value(QStringLiteral("Transform/%1/%2").arg(group, key));
    }

    QDialog dialog;
    QString group;
    QFormLayout *form = nullptr;
};

// Only the listed keys are written; other keys in the group keep their values, which lets the
// smoothing setters store enable and width separately.
void storeTransform(const QString &group, const QList<QPair<QString, int>> &values)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Transform/") + group);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
}

} // namespace

// By the tab's name: the tab bar's order is the user's.
int MainWindow::normalizationScope()
{
    // The tab is matched by its name, not its index.
    const QString tab = ui->tabWidget->currentTabName();
    if (tab == QLatin1String("Spectrum"))
        return 0;
    QSettings settings;
    // Timelapse counts as a scope only while the MOD_Timelapse setting is nonzero; every other tab
    // gives -1, which makes both scope flags below false.
    if (settings.value(QStringLiteral("MainWindow/MOD_Timelapse")).toInt() != 0 && tab == QLatin1String("Timelapse"))
        return 1;
    return -1;
}

void MainWindow::applyNormalization(bool enabled, bool rangeEnabled, int start, int stop)
{
    const int scope = normalizationScope();
    TimelapseChart *timelapse = modTimelapse->chart();
    // The range first: switching normalisation on refreshes the charts, and
    // that refresh must already divide by the range's maximum.
    if (enabled) {
        ui->GV->setNormRangeEnabled(rangeEnabled);
        timelapse->setNormalizationRangeEnabled(rangeEnabled);
        if (rangeEnabled) {
            ui->GV->setNormRange(start, stop);
            timelapse->setNormalizationRange(start, stop);
        }
    }
    // Both charts receive the enabled state on every call, even when normalisation is off,
    // together with whether their own tab is the current scope.
    ui->GV->setNorm(enabled ? 1 : 0, scope == 0);
    timelapse->setNormalize(enabled, scope == 1);
}

void MainWindow::onTransformNormalize()
{
    TransformDialog dialog(this, QStringLiteral("Normalize"));
    Switch *enable = dialog.addSwitch(tr("Enable"), QStringLiteral("enable"));
    Switch *range = dialog.addSwitch(tr("Range Normalization"), QStringLiteral("enableNormRange"));
    QSpinBox *start = dialog.addSpinBox(tr("Range Start"), QStringLiteral("rangeStart"));
    QSpinBox *stop = dialog.addSpinBox(tr("Range Stop"), QStringLiteral("rangeStop"));
    if (!dialog.run())
        return;
    // The values are stored only after OK and are then applied from the same widgets, so the
    // settings and the charts agree.
    storeTransform(QStringLiteral("Normalize"), {{QStringLiteral("enable"), enable->isChecked() ? 1 : 0},
                                                 {QStringLiteral("enableNormRange"), range->isChecked() ? 1 : 0},
                                                 {QStringLiteral("rangeStart"), start->value()},
                                                 {QStringLiteral("rangeStop"), stop->value()}});
    applyNormalization(enable->isChecked(), range->isChecked(), start->value(), stop->value());
}

void MainWindow::onTransformSmoothing()
{
    TransformDialog dialog(this, QStringLiteral("Smoothing"));
    Switch *enable = dialog.addSwitch(tr("Enable"), QStringLiteral("enable"));
    QSpinBox *width = dialog.addSpinBox(tr("width"), QStringLiteral("width"));
    if (!dialog.run())
        return;
    // No storeTransform here: the two setters store their own keys.
    spectrum_setSmoothingEnabled(enable->isChecked());
    spectrum_setSmoothingWidth(width->value());
}

void MainWindow::onTransformBaselineFit()
{
    TransformDialog dialog(this, QStringLiteral("Baseline"));
    Switch *enable = dialog.addSwitch(tr("Enable"), QStringLiteral("enable"));
    QSpinBox *order = dialog.addSpinBox(tr("order"), QStringLiteral("order"));
    if (!dialog.run())
        return;
    storeTransform(QStringLiteral("Baseline"), {{QStringLiteral("enable"), enable->isChecked() ? 1 : 0},
                                                {QStringLiteral("order"), order->value()}});
    // The fit order is handed to the chart only when the fit is enabled, although the dialog's
    // order is stored either way.
    ui->GV->setFit(enable->isChecked() ? 1 : 0);
    if (enable->isChecked())
        ui->GV->setFitOrder(order->value());
    ui->GV->refresh(true);
}

void MainWindow::spectrum_setSmoothingEnabled(bool isEnabled)
{
    storeTransform(QStringLiteral("Smoothing"), {{QStringLiteral("enable"), isEnabled ? 1 : 0}});
    ui->GV->setSmoothing(isEnabled ? 1 : 0);
    ui->GV->refresh(true);
    // Blocking the checkbox's signals keeps this update from re-entering its handler; restoring
    // wasBlocked keeps any outer block in place.
    const bool wasBlocked = ui->SMOOTHED_CB->blockSignals(true);
    ui->SMOOTHED_CB->setChecked(isEnabled);
    ui->SMOOTHED_CB->blockSignals(wasBlocked);
}

void MainWindow::spectrum_setSmoothingWidth(int width)
{
    storeTransform(QStringLiteral("Smoothing"), {{QStringLiteral("width"), width}});
    ui->GV->setSmoothingWidth(width);
    ui->GV->refresh(true);
}

void MainWindow::loadTransformSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Transform"));
    // read resolves keys against whichever group is open when it is called, with 0 as the default.
    const auto read = [&settings](const char *key) { return settings.value(QLatin1String(key), 0).toInt(); };

    settings.beginGroup(QStringLiteral("Normalize"));
    // A group that was never stored leaves the charts' defaults untouched.
    if (settings.contains(QStringLiteral("enable")))
        applyNormalization(read("enable") != 0, read("enableNormRange") != 0, read("rangeStart"), read("rangeStop"));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Smoothing"));
    if (settings.contains(QStringLiteral("enable"))) {
        const bool enabled = read("enable") != 0;
        const int width = read("width");
        spectrum_setSmoothingEnabled(enabled);
        if (enabled)
            spectrum_setSmoothingWidth(qMax(1, width));
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Baseline"));
    if (settings.contains(QStringLiteral("enable"))) {
        if (read("enable") != 0) {
            ui->GV->setFit(1);
            // The stored order is likewise raised to at least 1.
            ui->GV->setFitOrder(qMax(1, read("order")));
        } else {
            ui->GV->setFit(0);
        }
    }
    settings.endGroup();
    // This second endGroup closes the outer "Transform" group.
    settings.endGroup();

    loadMathOperations();
}
