/*
 * Tests the acquisition-settings helpers with QtTest: reading and formatting the gain and exposure
 * edits, clamping the gain for each sensor type, and turning a save into board commands for a
 * firmware and applying it to OrlaParams. It also covers the cyclic-series field checks, the
 * switch commands, the default setup sequence and the laser wavelength. Each private slot named
 * with a "_data" suffix fills a row table that QFETCH reads in the same-named slot, so every row
 * runs as its own case. Tests that change the default locale restore it before comparing, because
 * a failing QCOMPARE returns from the slot at once.
 */
#include "AcquisitionSettings.h"
#include "DeviceCommandSet.h"
#include "OrlaParams.h"

#include <QLocale>
#include <QtTest>

using namespace AcquisitionSettings;

namespace
{

// Renders a setup sequence as one comma-joined text, so a whole sequence compares in one QCOMPARE
// and a mismatch shows in readable form; for example a Send of "LBM1" followed by a 200 ms Pause
// gives "LBM1, pause 200".
QString stepsText(const QVector<SetupStep> &steps)
{
    QStringList parts;
    for (const SetupStep &step : steps) {
        switch (step.kind) {
        case SetupStep::Send:
            // trimmed() drops the line end the command bytes carry, so "SCM0\r\n" shows as "SCM0".
            parts << QString::fromLatin1(step.bytes.trimmed());
            break;
        case SetupStep::Pause:
            parts << QStringLiteral("pause %1").arg(step.ms);
            break;
        case SetupStep::PixelModeOff:
            parts << QStringLiteral("pixel mode off");
            break;
        case SetupStep::IntensityCorrectionOff:
            parts << QStringLiteral("intensity correction off");
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Slots run in declaration order; each one without "_data" gets one run per row of its table.
class TstAcquisitionSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readEdits_data();
    void readEdits();
    void readEditsIgnoreTheDefaultLocale();
    void editTextOfARecordValue_data();
    void editTextOfARecordValue();
    void gainClamp_data();
    void gainClamp();
    void save_data();
    void save();
    void saveRefusedDuringASeries();
    void saveChecksTheFields_data();
    void saveChecksTheFields();
    void cyclicSeriesFields_data();
    void cyclicSeriesFields();
    void switches_data();
    void switches();
    void defaultSetup_data();
    void defaultSetup();
    void laserWavelength_data();
    void laserWavelength();
    void laserProposal_data();
    void laserProposal();
};

// The same text goes to both readers, so the rows show where they differ: "-5" keeps its sign as a
// gain but reads 0 as an exposure, and "10.7" loses its decimals only as an exposure. "1,234"
// reads 0 for both, so a group separator is not accepted. 30000 passes here unchanged; the 24000
// cap comes later, in planSave.
void TstAcquisitionSettings::readEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("gain");
    QTest::addColumn<quint32>("exposure");

    QTest::newRow("integers") << "10" << 10.0f << 10u;
    QTest::newRow("decimals: exposure truncated") << "10.7" << 10.7f << 10u;
    QTest::newRow("blanks around") << " 20 " << 20.0f << 20u;
    QTest::newRow("not a number reads 0") << "abc" << 0.0f << 0u;
    QTest::newRow("group separator is not a number") << "1,234" << 0.0f << 0u;
    QTest::newRow("negative exposure reads 0") << "-5" << -5.0f << 0u;
    QTest::newRow("above the board's cap left to the encoder") << "30000" << 30000.0f << 30000u;
}

void TstAcquisitionSettings::readEdits()
{
    QFETCH(QString, text);
    QFETCH(float, gain);
    QFETCH(quint32, exposure);
    QCOMPARE(readGain(text), gain);
    QCOMPARE(readExposureMs(text), exposure);
}

// Under a German default the decimal separator would be a comma, so reading "2.5" as 2.5 and
// writing 2.5 as "2.5" shows both helpers ignore the default locale. The locale is restored before
// the comparisons so a failure cannot leave it set for later tests.
void TstAcquisitionSettings::readEditsIgnoreTheDefaultLocale()
{
    // A default-constructed QLocale is a copy of the current default, which is what gets put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const float gain = readGain(QStringLiteral("2.5"));
    const QString text = editText(2.5f);
    QLocale::setDefault(previous);
    QCOMPARE(gain, 2.5f);
    QCOMPARE(text, QStringLiteral("2.5"));
}

void TstAcquisitionSettings::editTextOfARecordValue_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << 10.0f << "10";
    QTest::newRow("decimal") << 2.5f << "2.5";
    // Six significant digits: 1234567 rounds to 1.23457 and switches to exponent form, as printf's
    // %g does.
    QTest::newRow("six significant digits") << 1234567.0f << "1.23457e+06";
}

void TstAcquisitionSettings::editTextOfARecordValue()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(editText(value), text);
}

// The rows imply these ranges by sensor type: 2 has an upper bound of 30, 3 a lower bound of 0,
// and 1 the range 2 to 15; 0 behaves like 1. "abc" reads 0, which is below 2 on sensor 1, so it
// becomes "2.0".
void TstAcquisitionSettings::gainClamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<QString>("clamped"); // empty: the text stays

    QTest::newRow("IMX334 above 30") << "40" << 2 << "30.0";
    QTest::newRow("IMX464 below 0") << "-1" << 3 << "0.0";
    QTest::newRow("IMX464 at 0") << "0" << 3 << "";
    QTest::newRow("MT9M001 below 2") << "1" << 1 << "2.0";
    QTest::newRow("MT9M001 above 15") << "20" << 1 << "15.0";
    QTest::newRow("unknown sensor like MT9M001") << "16" << 0 << "15.0";
    QTest::newRow("inside the range") << "2.5" << 1 << "";
    QTest::newRow("not a number on MT9M001 reads 0") << "abc" << 1 << "2.0";
}

void TstAcquisitionSettings::gainClamp()
{
    QFETCH(QString, text);
    QFETCH(int, sensorType);
    QFETCH(QString, clamped);
    QCOMPARE(clampedGainText(text, sensorType), clamped);
}

// Firmware 41 sends WVA7 with the float gain and 42 or later sends SGDB with the gain times 1000,
// so 2.5 becomes 2500. Firmware 32 wants 150 ms of quiet after the commands and 33 does not. The
// clamp runs before encoding, so "40" on sensor 2 sends 30000, not 40000.
void TstAcquisitionSettings::save_data()
{
    QTest::addColumn<QString>("gainText");
    QTest::addColumn<QString>("exposureText");
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QString>("storedGain");
    QTest::addColumn<QVector<QByteArray>>("commands");
    QTest::addColumn<int>("pause");

    using namespace DeviceCommandSet;
    QTest::newRow("firmware 41: WVA7") << "2.5"
                                       << "100" << 1 << 41 << "2.5"
                                       << QVector<QByteArray>{encodeWVA7(2.5f), encodeSINT(100)} << 0;
    QTest::newRow("firmware 42: SGDB of gain x 1000")
        << "2.5"
        << "100" << 1 << 42 << "2.5" << QVector<QByteArray>{encodeSGDB(2500), encodeSINT(100)} << 0;
    QTest::newRow("gain clamped before it is sent")
        << "40"
        << "100" << 2 << 118 << "30.0" << QVector<QByteArray>{encodeSGDB(30000), encodeSINT(100)} << 0;
    QTest::newRow("firmware 32 pauses") << "2"
                                        << "10" << 1 << 32 << "2"
                                        << QVector<QByteArray>{encodeWVA7(2.0f), encodeSINT(10)} << 150;
    QTest::newRow("firmware 33 does not")
        << "2"
        << "10" << 1 << 33 << "2" << QVector<QByteArray>{encodeWVA7(2.0f), encodeSINT(10)} << 0;
    QTest::newRow("gain 2.3 truncated in single precision")
        << "2.3"
        << "10" << 1 << 118 << "2.3" << QVector<QByteArray>{encodeSGDB(2300), encodeSINT(10)} << 0;
}

void TstAcquisitionSettings::save()
{
    QFETCH(QString, gainText);
    QFETCH(QString, exposureText);
    QFETCH(int, sensorType);
    QFETCH(int, firmware);
    QFETCH(QString, storedGain);
    QFETCH(QVector<QByteArray>, commands);
    QFETCH(int, pause);

    // The last argument is 0 here; with 3 the plan is refused.
    const SavePlan plan = planSave(gainText, exposureText, sensorType, firmware, 0);
    QVERIFY(!plan.refused);
    QCOMPARE(plan.gainText, storedGain);
    // The text counts as changed only when clamping rewrote it, as "40" becoming "30.0".
    QCOMPARE(plan.gainTextChanged, storedGain != gainText);
    QCOMPARE(plan.commands, commands);
    QCOMPARE(plan.pauseAfterMs, pause);

    OrlaParams params;
    applySave(plan, QStringLiteral("UV"), params);
    // The stored gain comes from the clamped text, not from the text that was entered.
    QCOMPARE(params.gain, readGain(storedGain));
    QCOMPARE(params.integrationTime, float(readExposureMs(exposureText)));
    QCOMPARE(params.sourceName, QStringLiteral("UV"));
}

void TstAcquisitionSettings::saveRefusedDuringASeries()
{
    // The gain "40" on sensor 2 would be clamped, yet gainTextChanged stays false: a refused plan
    // rewrites nothing.
    const SavePlan plan = planSave(QStringLiteral("40"), QStringLiteral("100"), 2, 118, 3);
    QVERIFY(plan.refused);
    QVERIFY(plan.commands.isEmpty());
    QVERIFY(!plan.gainTextChanged);
    QCOMPARE(refusedMessage(), QStringLiteral("Capture in progress, please try again"));
}

// Unlike readExposureMs, planSave refuses text that is not a number, with an error that starts
// with the field's name. Out-of-range exposures are clamped to 0 to 24000 and the shown text is
// rewritten. A decimal exposure keeps "12.5" on screen but sends 12 ms.
void TstAcquisitionSettings::saveChecksTheFields_data()
{
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QString>("exposure");
    QTest::addColumn<QString>("refusedField"); // empty: planned
    QTest::addColumn<QString>("shownExposure");
    QTest::addColumn<quint32>("sentExposure");

    QTest::newRow("all numbers") << "2"
                                 << "100" << QString() << "100" << 100u;
    QTest::newRow("exposure above the range") << "2"
                                              << "30000" << QString() << "24000" << 24000u;
    QTest::newRow("negative exposure") << "2"
                                       << "-5" << QString() << "0" << 0u;
    QTest::newRow("decimal exposure kept") << "2"
                                           << "12.5" << QString() << "12.5" << 12u;
    QTest::newRow("letters in the exposure") << "2"
                                             << "12ms"
                                             << "Exposure" << QString() << 0u;
    QTest::newRow("decimal comma") << "2"
                                   << "12,5"
                                   << "Exposure" << QString() << 0u;
    QTest::newRow("empty exposure") << "2"
                                    << ""
                                    << "Exposure" << QString() << 0u;
    QTest::newRow("letters in the gain") << "x"
                                         << "100"
                                         << "Gain" << QString() << 0u;
}

void TstAcquisitionSettings::saveChecksTheFields()
{
    QFETCH(QString, gain);
    QFETCH(QString, exposure);
    QFETCH(QString, refusedField);
    QFETCH(QString, shownExposure);
    QFETCH(quint32, sentExposure);

    // Sensor 1 on firmware 118 gives SGDB followed by SINT, so the exposure command is the last
    // one.
    const SavePlan plan = planSave(gain, exposure, 1, 118, 0);
    if (!refusedField.isEmpty()) {
        QVERIFY2(plan.error.startsWith(refusedField), qPrintable(plan.error));
        QVERIFY(plan.commands.isEmpty());
        return;
    }
    QVERIFY(plan.error.isEmpty());
    QCOMPARE(plan.exposureText, shownExposure);
    QCOMPARE(plan.exposureTextChanged, shownExposure != exposure);
    QCOMPARE(plan.exposureMs, sentExposure);
    QCOMPARE(plan.commands.last(), DeviceCommandSet::encodeSINT(sentExposure));
}

// The rows bound the cycles to 1 to 100000 and the rest to 0 to 86400000 ms, one day. Blanks
// around " 100000 " are accepted. The error quotes the field exactly as entered, so "" shows as
// empty quotes.
void TstAcquisitionSettings::cyclicSeriesFields_data()
{
    QTest::addColumn<QString>("cycles");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("error"); // empty: the series may start

    const QString cycleRange = QStringLiteral("must be a whole number from 1 to 100000: nothing was sent");
    const QString restRange = QStringLiteral("must be a whole number from 0 to 86400000: nothing was sent");
    QTest::newRow("one capture, no rest") << "1"
                                          << "0" << QString();
    QTest::newRow("the most captures, a day of rest") << " 100000 "
                                                      << "86400000" << QString();
    QTest::newRow("no capture") << "0"
                                << "100" << QStringLiteral("Number of cycles \"0\" ") + cycleRange;
    QTest::newRow("empty") << ""
                           << "100" << QStringLiteral("Number of cycles \"\" ") + cycleRange;
    QTest::newRow("not a number") << "ten"
                                  << "100" << QStringLiteral("Number of cycles \"ten\" ") + cycleRange;
    QTest::newRow("negative") << "-3"
                              << "100" << QStringLiteral("Number of cycles \"-3\" ") + cycleRange;
    QTest::newRow("fractional") << "2.5"
                                << "100" << QStringLiteral("Number of cycles \"2.5\" ") + cycleRange;
    QTest::newRow("above the range") << "100001"
                                     << "100" << QStringLiteral("Number of cycles \"100001\" ") + cycleRange;
    QTest::newRow("letters in the rest") << "10"
                                         << "long" << QStringLiteral("Rest time \"long\" ") + restRange;
    QTest::newRow("negative rest") << "10"
                                   << "-1" << QStringLiteral("Rest time \"-1\" ") + restRange;
}

void TstAcquisitionSettings::cyclicSeriesFields()
{
    QFETCH(QString, cycles);
    QFETCH(QString, rest);
    QFETCH(QString, error);
    QCOMPARE(cyclicSeriesError(cycles, rest), error);
    // Only the cycles field decides whether readSeriesLength yields a value: the rows with a bad
    // rest time still expect one.
    QCOMPARE(readSeriesLength(cycles).has_value(), !error.startsWith(QLatin1String("Number")));
}

// State 2 is checked and 0 unchecked. Pixel mode is inverted on the wire: on sends LBM0 and off
// sends LBM1, also when it was already off. The two outputs carry no message, and only switching
// output 1 off comes without a 200 ms pause.
void TstAcquisitionSettings::switches_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pause");

    QTest::newRow("intensity correction on")
        << "ICCB" << 2 << QByteArray("SCM1\r\n") << "Intensity calibation mode enabled" << 200;
    QTest::newRow("intensity correction off")
        << "ICCB" << 0 << QByteArray("SCM0\r\n") << "Intensity calibation mode disabled" << 200;
    QTest::newRow("polynomial on") << "PCCB" << 2 << QByteArray("SWL1\r\n") << "Polynomial wavelength mode enabled"
                                   << 200;
    QTest::newRow("polynomial off") << "PCCB" << 0 << QByteArray("SWL0\r\n") << "Polynomial wavelength mode disabled"
                                    << 200;
    QTest::newRow("pixel mode on") << "PMCB" << 2 << QByteArray("LBM0\r\n") << "Pixel mode enabled" << 200;
    QTest::newRow("pixel mode off, also when already off")
        << "PMCB" << 0 << QByteArray("LBM1\r\n") << "Pixel mode disabled" << 200;
    QTest::newRow("output 0 on") << "LED1CB" << 2 << QByteArray("SMIO0\r\n") << "" << 200;
    QTest::newRow("output 0 off") << "LED1CB" << 0 << QByteArray("RMIO0\r\n") << "" << 200;
    QTest::newRow("output 1 on") << "LED2CB" << 2 << QByteArray("SMIO1\r\n") << "" << 200;
    QTest::newRow("output 1 off without pause") << "LED2CB" << 0 << QByteArray("RMIO1\r\n") << "" << 0;
}

void TstAcquisitionSettings::switches()
{
    QFETCH(QString, which);
    QFETCH(int, state);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, pause);

    SwitchCommand command;
    // Any name other than the three mode boxes is taken as an output: LED1CB is output 0 and every
    // other name output 1.
    if (which == QLatin1String("ICCB"))
        command = intensityCorrectionCommand(state);
    else if (which == QLatin1String("PCCB"))
        command = polynomialModeCommand(state);
    else if (which == QLatin1String("PMCB"))
        command = pixelModeCommand(state);
    else
        command = moduleOutputCommand(which == QLatin1String("LED1CB") ? 0 : 1, state);
    QCOMPARE(command.bytes, bytes);
    QCOMPARE(command.message, message);
    QCOMPARE(command.pauseMs, pause);
}

void TstAcquisitionSettings::defaultSetup_data()
{
    QTest::addColumn<int>("leadingPause");
    QTest::addColumn<QString>("steps");

    // Each of LBM1, FBM1 and SCM0 is followed by 200 ms, and a pause also separates the two
    // non-send steps that switch pixel mode and intensity correction off.
    const QString common = QStringLiteral("LBM1, pause 200, FBM1, pause 200, SCM0, pause 200, pixel mode off, "
                                          "pause 200, intensity correction off");
    QTest::newRow("default parameters") << 0 << common;
    // A nonzero leading pause comes first; 0 adds no step at all.
    QTest::newRow("end of the handshake") << 300 << QStringLiteral("pause 300, ") + common;
}

void TstAcquisitionSettings::defaultSetup()
{
    QFETCH(int, leadingPause);
    QFETCH(QString, steps);
    QCOMPARE(stepsText(defaultSetupSteps(leadingPause)), steps);
}

void TstAcquisitionSettings::laserWavelength_data()
{
    QTest::addColumn<double>("entered");
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("onChart");

    QTest::newRow("785 nm") << 785.0 << 785.0f << true;
    // 532.1 is kept in single precision, so it compares equal to 532.1f and not to the double.
    QTest::newRow("single precision") << 532.1 << 532.1f << true;
    // 0 is still stored, but the function returns false, so the chart goes back to nanometres.
    QTest::newRow("0 stored, chart back to nm") << 0.0 << 0.0f << false;
}

void TstAcquisitionSettings::laserWavelength()
{
    QFETCH(double, entered);
    QFETCH(float, stored);
    QFETCH(bool, onChart);

    OrlaParams params;
    // It starts at 633 so that each row shows the entered value replacing the old one.
    params.laserWavelength = 633.0f;
    QCOMPARE(applyLaserWavelength(entered, params), onChart);
    QCOMPARE(params.laserWavelength, stored);
}

void TstAcquisitionSettings::laserProposal_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<double>("proposed");

    // The proposal takes the first name containing "laser" in any case, with the number before or
    // after the word. A number out of range, such as the 0 in "Laser 0 / 405", is skipped for the
    // next one. Without a usable laser name the proposal is 532.
    QTest::newRow("module memory's laser") << QStringList{"Laser 785"} << 785.0;
    QTest::newRow("after other sources") << QStringList{"LED 365", "Halogen", "laser 1064nm"} << 1064.0;
    QTest::newRow("wavelength first") << QStringList{"532.5 nm LASER"} << 532.5;
    QTest::newRow("decimals under a German default") << QStringList{"Laser 638.2"} << 638.2;
    QTest::newRow("no laser named: the usual") << QStringList{"LED 365"} << 532.0;
    QTest::newRow("laser without number") << QStringList{"Laser"} << 532.0;
    QTest::newRow("number out of range skipped") << QStringList{"Laser 0 / 405"} << 405.0;
    QTest::newRow("no sources") << QStringList{} << 532.0;
}

void TstAcquisitionSettings::laserProposal()
{
    QFETCH(QStringList, names);
    QFETCH(double, proposed);
    const QLocale previous;
    // Under a German default "638.2" must still read as 638.2, so the names are read with a point
    // as the decimal separator. The locale is restored before QCOMPARE for the same reason as
    // above.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double got = laserDialogProposal(names);
    QLocale::setDefault(previous);
    QCOMPARE(got, proposed);
}

// This generates main() with a QCoreApplication, since no widgets are needed. The .moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstAcquisitionSettings)
#include "tst_acquisitionsettings.moc"
