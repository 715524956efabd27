/*
 * Edits and sends the board's selective-wavelength correction: three zones, each with red, green
 * and blue weights from 0 to 1. Zones 2 and 3 start at an editable pixel, while zone 1's start box
 * is disabled and never read. onDevParamsChanged copies a shown record into the boxes and keeps
 * the sensor width. sendSelectiveWavelengthCalibration checks the two starts with
 * CorrectionPanels::selectiveWavelengthRefusal, gathers the weights into local arrays and emits
 * them. The four preset buttons fill the table through applyPreset and send at once.
 */
#include "SubModSelectiveWavelength.h"

#include "LanguageFollower.h"
#include "Notifier.h"
#include "WavelengthCalibration.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

SubModSelectiveWavelength::SubModSelectiveWavelength(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SubModSelectiveWavelength"));
    auto *top = new QGridLayout(this);
    QFont boldFont = font();
    boldFont.setBold(true);
    enabledBox = new QCheckBox(this);
    enabledBox->setObjectName(QStringLiteral("SSWC_EN_CB"));
    enabledBox->setFont(boldFont);
    top->addWidget(enabledBox, 0, 0);

    auto *presets = new QHBoxLayout;
    // Each widget with the text it shows, translated at every language change.
    QList<std::pair<QAbstractButton *, const char *>> buttons;
    QList<std::pair<QLabel *, const char *>> labels;
    // applyPreset casts each entry's index to CorrectionPanels::Preset, so this order must follow
    // that enum's values.
    const std::pair<const char *, const char *> presetButtons[] = {{"PB_WHITE_SSWC", QT_TR_NOOP("WHITE")},
                                                                   {"PB_RED_SSWC", QT_TR_NOOP("RED")},
                                                                   {"PB_GREEN_SSWC", QT_TR_NOOP("GREEN")},
                                                                   {"PB_BLUE_SSWC", QT_TR_NOOP("BLUE")}};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(this);
        buttons.append({button, presetButtons[i].second});
        button->setObjectName(QLatin1String(presetButtons[i].first));
        presets->addWidget(button);
        // i is captured by value, so each button keeps its own preset.
        connect(button, &QPushButton::pressed, this, [this, i] { applyPreset(i); });
    }
    top->addLayout(presets, 1, 0, 1, 2);

    auto *zones = new QGridLayout;
    const char *const headers[] = {QT_TR_NOOP("Start Pixel"), QT_TR_NOOP("Red"), QT_TR_NOOP("Green"),
                                   QT_TR_NOOP("Blue")};
    for (int c = 0; c < 4; ++c) {
        auto *header = new QLabel(this);
        labels.append({header, headers[c]});
        zones->addWidget(header, 0, c + 1);
    }
    QList<QLabel *> zoneLabels;
    const int zoneRows[3] = {1, 2, 3};
    const char colourLetters[3] = {'R', 'G', 'B'};
    for (int zone = 0; zone < 3; ++zone) {
        zoneLabels.append(new QLabel(this));
        zones->addWidget(zoneLabels.last(), zoneRows[zone], 0);
        auto *start = new QSpinBox(this);
        start->setRange(0, 100000);
        // Zone 1's start is shown disabled and is not stored in zoneEnds, so it is neither filled
        // from the board nor sent.
        if (zone == 0) {
            start->setObjectName(QStringLiteral("spinBox"));
            start->setEnabled(false);
        } else {
            // The box holding zone 2's start is named SSWC_Z1_END and zone 3's SSWC_Z2_END, since
            // one zone's start is the previous zone's end.
            start->setObjectName(QStringLiteral("SSWC_Z%1_END").arg(zone));
            zoneEnds[zone - 1] = start;
        }
        zones->addWidget(start, zoneRows[zone], 1);
        for (int colour = 0; colour < 3; ++colour) {
            auto *box = new QDoubleSpinBox(this);
            // Names such as SSWC_Z2_G give the zone counted from 1, then the colour letter.
            box->setObjectName(QStringLiteral("SSWC_Z%1_%2").arg(zone + 1).arg(QLatin1Char(colourLetters[colour])));
            box->setRange(0, 1);
            box->setDecimals(2);
            box->setSingleStep(0.01);
            weights[colour][zone] = box;
            zones->addWidget(box, zoneRows[zone], colour + 2);
        }
    }
    auto *send = new QPushButton(this);
    buttons.append({send, QT_TR_NOOP("SEND")});
    send->setObjectName(QStringLiteral("PB_SEND_SSWC"));
    send->setFont(boldFont);
    zones->addWidget(send, 4, 4);
    top->addLayout(zones, 2, 0, 1, 2);
    // A tall page leaves its room below the table, not between its rows.
    top->setRowStretch(3, 1);

    connect(send, &QPushButton::pressed, this, &SubModSelectiveWavelength::sendSelectiveWavelengthCalibration);
    popupNotifier = new notifier(this);
    followLanguage(this, [this, buttons, labels, zoneLabels] {
        enabledBox->setText(tr("Enabled"));
        for (const auto &[button, text] : buttons)
            button->setText(tr(text));
        for (const auto &[label, text] : labels)
            label->setText(tr(text));
        for (int zone = 0; zone < zoneLabels.size(); ++zone)
            zoneLabels.at(zone)->setText(tr("Zone %1").arg(zone + 1));
    });
}

SubModSelectiveWavelength::~SubModSelectiveWavelength() = default;

void SubModSelectiveWavelength::onDevParamsChanged(OrlaParams params)
{
    sensorWidth = int(params.imageWidth);
    const SelectiveWavelengthParams &record = params.selectiveWavelength;
    if (!CorrectionPanels::selectiveWavelengthShown(record))
        return;
    // selectiveWavelengthShown requires at least two cutoffs and three weights per colour. Only
    // boxes that differ are written, so an unchanged record emits nothing.
    for (int i = 0; i < 2; ++i)
        if (zoneEnds[i]->value() != int(record.cutoffs.at(i)))
            zoneEnds[i]->setValue(int(record.cutoffs.at(i)));
    const QList<float> *lists[3] = {&record.redWeights, &record.greenWeights, &record.blueWeights};
    for (int colour = 0; colour < 3; ++colour)
        for (int zone = 0; zone < 3; ++zone)
            if (weights[colour][zone]->value() != double(lists[colour]->at(zone)))
                weights[colour][zone]->setValue(double(lists[colour]->at(zone)));
    if (enabledBox->isChecked() != record.isEnabled)
        enabledBox->setChecked(record.isEnabled);
}

void SubModSelectiveWavelength::sendSelectiveWavelengthCalibration()
{
    // The two cutoffs are the starts of zones 2 and 3, and zone 1's start is not part of the
    // request.
    int cutoffs[2] = {zoneEnds[0]->value(), zoneEnds[1]->value()};
    const QString refusal = CorrectionPanels::selectiveWavelengthRefusal({cutoffs[0], cutoffs[1]}, sensorWidth);
    if (!refusal.isEmpty()) {
        popupNotifier->popup(refusal);
        return;
    }
    float values[3][3];
    for (int colour = 0; colour < 3; ++colour)
        for (int zone = 0; zone < 3; ++zone)
            values[colour][zone] = float(weights[colour][zone]->value());
    // Version 1, algorithm 1 and three bands are values that selectiveWavelengthShown accepts
    // (non-zero algorithm, nbBands 3). The arrays are locals that last until emit returns.
    emit sendSelectiveWlCalRequest(1, 1, 3, cutoffs, values[0], values[1], values[2], enabledBox->isChecked());
}

void SubModSelectiveWavelength::onSent(bool written)
{
    popupNotifier->popup(written ? tr("Selective wavelength calibration data sent")
                                 : tr("Selective wavelength calibration data not sent: the device did not take it."));
}

// Red, for example, sets both zone starts to presetBoundary, zeroes zones 2 and 3, gives zone 1
// the weights 1, 0, 0 and ticks Enabled. selectiveWavelengthRefusal skips the sensor check for
// presetBoundary, so the preset is sent whatever the sensor width, without pressing SEND.
void SubModSelectiveWavelength::applyPreset(int preset)
{
    const CorrectionPanels::PresetWeights zoneOne =
        CorrectionPanels::presetWeights(static_cast<CorrectionPanels::Preset>(preset));
    for (QSpinBox *end : zoneEnds)
        end->setValue(CorrectionPanels::presetBoundary);
    for (int colour = 0; colour < 3; ++colour)
        for (int zone = 1; zone < 3; ++zone)
            weights[colour][zone]->setValue(0);
    weights[0][0]->setValue(double(zoneOne.red));
    weights[1][0]->setValue(double(zoneOne.green));
    weights[2][0]->setValue(double(zoneOne.blue));
    enabledBox->setChecked(true);
    sendSelectiveWavelengthCalibration();
}
