/*
 * Qt Test cases drive the two calibration panels, SubModSecondOrder and SubModSelectiveWavelength,
 * through their own child widgets. Each case loads an OrlaParams record with onDevParamsChanged,
 * sets or types into boxes found by object name, and emits a SEND button's pressed signal. It then
 * checks the wire line built from the request signal by DeviceCommandSet, the number of requests,
 * or the notifier popup's text. Loading the record comes before editing boxes and pressing,
 * because the record supplies the sensor width and the values shown. Further cases check which
 * records the boxes refuse to show, the picture's contrast in both themes, and the spacing of the
 * zone rows.
 */
#include "DeviceCommandSet.h"
#include "Notifier.h"
#include "SubModSecondOrder.h"
#include "SubModSelectiveWavelength.h"
#include "ThemePalette.h"
#include "ThemedSvgPicture.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

// The two correction panels: the lines their SEND buttons lead to, and
// records they refuse to show.
class TstCorrectionPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondOrderSendsItsLine();
    void secondOrderShowsOnlyValidRecords();
    void redPresetSendsItsLine();
    void valuesOffTheSensorOrOutOfOrderAreRefused_data();
    void valuesOffTheSensorOrOutOfOrderAreRefused();
    void typedTextTheBoxesCannotReadIsNotSent_data();
    void typedTextTheBoxesCannotReadIsNotSent();
    void selectiveWavelengthShowsOnlyValidRecords_data();
    void selectiveWavelengthShowsOnlyValidRecords();
    void secondOrderPictureReadsInBothThemes_data();
    void secondOrderPictureReadsInBothThemes();
    void selectiveWavelengthRowsStayTogether();
};

namespace
{
// A second-order record the panel accepts: received flag 1, three coefficients, and bounds 100 and
// 900. Each check on SO_LB expects 100 once this record is shown.
OrlaParams secondOrderRecord()
{
    OrlaParams params;
    SecondOrderParams &record = params.secondOrder;
    record.isEnabled = true;
    record.revNumber = 1;
    record.isReceived = 1;
    record.lowerBound = 100;
    record.upperBound = 900;
    record.ratio = 0.5f;
    record.firstOrderCenter = 300;
    record.secondOrderCenter = 600;
    record.coefficients = {1.0f, 0.25f, 0.125f};
    return params;
}

// A selective-wavelength record the panel accepts: algorithm 1, three bands, two cutoffs and three
// weights per colour. Its first cutoff, 400, is what the valid row expects in SSWC_Z1_END.
OrlaParams selectiveRecord()
{
    OrlaParams params;
    SelectiveWavelengthParams &record = params.selectiveWavelength;
    record.isEnabled = true;
    record.isValid = 1;
    record.algorithm = 1;
    record.nbBands = 3;
    record.cutoffs = {400, 800};
    record.redWeights = {0.25f, 0.5f, 0.75f};
    record.greenWeights = {0.5f, 0.5f, 0.5f};
    record.blueWeights = {1.0f, 0.0f, 0.25f};
    return params;
}
} // namespace

void TstCorrectionPanels::secondOrderSendsItsLine()
{
    SubModSecondOrder panel;
    QByteArray line;
    // The lambda encodes the signal's arguments itself, so the comparison is on the text SEND
    // would put on the line rather than on widget state.
    connect(&panel, &SubModSecondOrder::requestSendCalibData, this,
            [&](int rev, int lower, int upper, float ratio, float first, float second, float a, float b, float c,
                bool enabled) {
                line = DeviceCommandSet::encodeSSOC(quint32(rev), lower, upper, ratio, first, second, a, b, c, enabled);
            });
    // The expected line carries this record's values: ratio 0.5 as 5E-01, centres 300 and 600 as
    // 3E+02 and 6E+02, coefficients 1, 0.25 and 0.125 as 1E+00, 2.5E-01 and 1.25E-01, and enabled
    // as 1.
    panel.onDevParamsChanged(secondOrderRecord());
    // Emitting pressed directly needs no shown window; the expected line only arrives if the panel
    // reacts to pressed.
    emit panel.findChild<QPushButton *>("PB_SEND")->pressed();
    QCOMPARE(line, QByteArray("SSOC 1 100 900 5E-01 3E+02 6E+02 1E+00 2.5E-01 1.25E-01 1\r\n"));
}

void TstCorrectionPanels::secondOrderShowsOnlyValidRecords()
{
    SubModSecondOrder panel;
    auto *lower = panel.findChild<QSpinBox *>("SO_LB");
    // Two records the panel must not show: an isReceived of 255 and a list of only two
    // coefficients. SO_LB staying at 0 proves that neither reached the boxes, since either would
    // have put 100 there.
    OrlaParams erased = secondOrderRecord();
    erased.secondOrder.isReceived = 255;
    panel.onDevParamsChanged(erased);
    OrlaParams twoCoefficients = secondOrderRecord();
    twoCoefficients.secondOrder.coefficients = {1, 2};
    panel.onDevParamsChanged(twoCoefficients);
    QCOMPARE(lower->value(), 0);

    panel.onDevParamsChanged(secondOrderRecord());
    QCOMPARE(lower->value(), 100);
    // The spies start after a first load, so reloading an identical record must leave SO_LB and
    // COEF_B without any valueChanged signal.
    QSignalSpy changes(lower, qOverload<int>(&QSpinBox::valueChanged));
    QSignalSpy coefficientChanges(panel.findChild<QDoubleSpinBox *>("COEF_B"),
                                  qOverload<double>(&QDoubleSpinBox::valueChanged));
    panel.onDevParamsChanged(secondOrderRecord());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(coefficientChanges.count(), 0);
}

void TstCorrectionPanels::redPresetSendsItsLine()
{
    SubModSelectiveWavelength panel;
    QByteArray line;
    connect(
        &panel, &SubModSelectiveWavelength::sendSelectiveWlCalRequest, this,
        [&](int version, int algorithm, int bands, int *cutoffs, float *red, float *green, float *blue, bool enabled) {
            // The lambda reads exactly two cutoffs and three weights per colour, which matches the
            // three bands the preset reports.
            line = DeviceCommandSet::encodeSSWC(quint32(version), algorithm, bands,
                                                {quint32(cutoffs[0]), quint32(cutoffs[1])}, {red[0], red[1], red[2]},
                                                {green[0], green[1], green[2]}, {blue[0], blue[1], blue[2]}, enabled);
        });
    // No record is loaded, so the preset alone fills the line: version 1, algorithm 1, three
    // bands, both cutoffs 10000, red weights 1 0 0, green and blue all zero, enabled.
    emit panel.findChild<QPushButton *>("PB_RED_SSWC")->pressed();
    QCOMPARE(line, QByteArray("SSWC 1 1 3 10000 10000 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                              "0.000000 0.000000 0.000000 1\r\n"));
}

namespace
{
// Returns the text of the first QLabel under the panel's notifier, or an empty string when the
// notifier holds no label.
QString popupText(QWidget &panel)
{
    const QLabel *label = panel.findChild<notifier *>()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

// Converts the value to the box's own value type, so a QSpinBox receives an int. The QVERIFY2
// prints the box name when the lookup fails.
template <typename Box> void setBox(QWidget &panel, const char *name, double value)
{
    auto *box = panel.findChild<Box *>(QLatin1String(name));
    QVERIFY2(box, name);
    box->setValue(decltype(box->value())(value));
}
} // namespace

// On a 1280-pixel sensor: each panel's SEND writes nothing and says why, or
// (empty message) goes out.
void TstCorrectionPanels::valuesOffTheSensorOrOutOfOrderAreRefused_data()
{
    // The secondOrder flag chooses the panel, and the values fill the boxes in the order noted. An
    // empty message means exactly one request is expected.
    QTest::addColumn<bool>("secondOrder");
    QTest::addColumn<QList<double>>("values"); // SO_LB, SO_UB, ratio, FO_CENTER, SO_CENTER; or the two zone starts
    QTest::addColumn<QString>("message");
    QTest::newRow("SO_LB above SO_UB") << true << QList<double>{5000, 100, 0.5, 300, 600}
                                       << "Nothing was sent: the lower bound SO_LB (5000) lies above the upper bound "
                                          "SO_UB (100).";
    QTest::newRow("SO_UB past the sensor") << true << QList<double>{100, 1280, 0.5, 300, 600}
                                           << "Nothing was sent: SO_UB (pixel 1280) lies past the sensor's last "
                                              "pixel, 1279.";
    QTest::newRow("centre before the sensor") << true << QList<double>{100, 900, 0.5, -3, 600}
                                              << "Nothing was sent: FO_CENTER (pixel -3) lies before the sensor's "
                                                 "first pixel, 0.";
    QTest::newRow("negative ratio") << true << QList<double>{100, 900, -3, 300, 600}
                                    << "Nothing was sent: the scaling ratio SO_W / FO_W (-3) cannot be negative.";
    // Bounds may reach the last pixel, 1279, which is the image width minus one, and a ratio of 0
    // is allowed; only a negative ratio is refused.
    QTest::newRow("whole sensor, ratio 0") << true << QList<double>{0, 1279, 0, 0, 1279} << QString();
    QTest::newRow("zones out of order") << false << QList<double>{900, 300}
                                        << "Nothing was sent: zone 3 starts at pixel 300, before zone 2 (pixel 900).";
    // Starts past 1279 are refused, yet 10000 passes, as the zone 3 unused row shows; the message
    // tells the user about that value.
    QTest::newRow("zone past the sensor") << false << QList<double>{90000, 95000}
                                          << "Nothing was sent: the start of zone 2 (pixel 90000) lies past the "
                                             "sensor's last pixel, 1279. 10000 leaves the zone unused.";
    QTest::newRow("zone 3 unused") << false << QList<double>{640, 10000} << QString();
    // Equal starts are accepted: only a zone starting before the previous one is out of order.
    QTest::newRow("both zones at the last pixel") << false << QList<double>{1279, 1279} << QString();
}

void TstCorrectionPanels::valuesOffTheSensorOrOutOfOrderAreRefused()
{
    QFETCH(bool, secondOrder);
    QFETCH(QList<double>, values);
    QFETCH(QString, message);
    OrlaParams board;
    // Only the width is set, so the last valid pixel is 1279; the other fields keep their
    // defaults.
    board.imageWidth = 1280;
    // Holding either panel as a QWidget lets popupText read it and deletes it when the test ends.
    std::unique_ptr<QWidget> panel;
    int requests = 0;
    if (secondOrder) {
        auto *so = new SubModSecondOrder;
        panel.reset(so);
        // The lambda takes no arguments and only counts requests; Qt lets a functor drop trailing
        // signal arguments.
        connect(so, &SubModSecondOrder::requestSendCalibData, this, [&] { ++requests; });
        // The record goes in first so the panel knows the sensor width; the boxes set afterwards
        // override what the record put in them.
        so->onDevParamsChanged(board);
        setBox<QSpinBox>(*so, "SO_LB", values[0]);
        setBox<QSpinBox>(*so, "SO_UB", values[1]);
        setBox<QDoubleSpinBox>(*so, "SO_FO_ratio", values[2]);
        setBox<QDoubleSpinBox>(*so, "FO_CENTER", values[3]);
        setBox<QDoubleSpinBox>(*so, "SO_CENTER", values[4]);
        emit so->findChild<QPushButton *>("PB_SEND")->pressed();
    } else {
        auto *sw = new SubModSelectiveWavelength;
        panel.reset(sw);
        connect(sw, &SubModSelectiveWavelength::sendSelectiveWlCalRequest, this, [&] { ++requests; });
        sw->onDevParamsChanged(board);
        setBox<QSpinBox>(*sw, "SSWC_Z1_END", values[0]);
        setBox<QSpinBox>(*sw, "SSWC_Z2_END", values[1]);
        emit sw->findChild<QPushButton *>("PB_SEND_SSWC")->pressed();
    }
    QCOMPARE(requests, message.isEmpty() ? 1 : 0);
    if (!message.isEmpty())
        QCOMPARE(popupText(*panel), message);
}

// What a box cannot read is never sent as other digits: "1e39" is not 139,
// "0,5" not 5 (the decimal point is the locale's, C here).
void TstCorrectionPanels::typedTextTheBoxesCannotReadIsNotSent_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: sent
    // Every refusal names the box and repeats the typed text exactly as typed.
    const QString notSent = QStringLiteral("Nothing was sent: %1 holds \"%2\", which is no number it can take.");
    // 1e39 is larger than a float can hold, so the box must refuse it rather than keep digits such
    // as 139.
    QTest::newRow("exponent beyond the box") << "SO_FO_ratio" << "1e39" << notSent.arg("SO_FO_ratio", "1e39");
    QTest::newRow("decimal comma") << "COEF_A" << "0,5" << notSent.arg("COEF_A", "0,5");
    // SO_LB and SO_UB are integer pixel boxes, so an exponent and a fraction are both unreadable
    // there.
    QTest::newRow("pixel with an exponent") << "SO_LB" << "1e2" << notSent.arg("SO_LB", "1e2");
    QTest::newRow("pixel with a fraction") << "SO_UB" << "900.5" << notSent.arg("SO_UB", "900.5");
    // The control row: COEF_A reads 0.5, and the test checks that value arriving as coefficient a.
    QTest::newRow("a number it takes") << "COEF_A" << "0.5" << QString();
}

void TstCorrectionPanels::typedTextTheBoxesCannotReadIsNotSent()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    SubModSecondOrder panel;
    int requests = 0;
    float coefficientA = 0.0f;
    connect(&panel, &SubModSecondOrder::requestSendCalibData, this,
            [&](int, int, int, float, float, float, float a) {
                ++requests;
                coefficientA = a;
            });
    panel.onDevParamsChanged(secondOrderRecord());
    auto *field = panel.findChild<QAbstractSpinBox *>(box);
    QVERIFY(field);
    // Selecting all first makes the typed text replace the loaded value instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    // Leaving the box, as pressing SEND does, interprets its text.
    field->interpretText();
    emit panel.findChild<QPushButton *>("PB_SEND")->pressed();
    QCOMPARE(requests, message.isEmpty() ? 1 : 0);
    if (message.isEmpty())
        QCOMPARE(coefficientA, 0.5f);
    else
        QCOMPARE(popupText(panel), message);
}

void TstCorrectionPanels::selectiveWavelengthShowsOnlyValidRecords_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("shortList");
    QTest::addColumn<int>("shownEnd");
    // Each row after valid changes one field of the record and expects SSWC_Z1_END to stay at 0,
    // meaning the record was not shown; the valid row shows the first cutoff, 400.
    QTest::newRow("valid") << 1 << 1 << 3 << false << 400;
    QTest::newRow("version 0") << 0 << 1 << 3 << false << 0;
    QTest::newRow("version 255") << 255 << 1 << 3 << false << 0;
    QTest::newRow("algorithm 0") << 1 << 0 << 3 << false << 0;
    QTest::newRow("two bands") << 1 << 1 << 2 << false << 0;
    QTest::newRow("lists shorter than the bands") << 1 << 1 << 3 << true << 0;
}

void TstCorrectionPanels::selectiveWavelengthShowsOnlyValidRecords()
{
    QFETCH(int, version);
    QFETCH(int, algorithm);
    QFETCH(int, bands);
    QFETCH(bool, shortList);
    QFETCH(int, shownEnd);
    SubModSelectiveWavelength panel;
    OrlaParams params = selectiveRecord();
    params.selectiveWavelength.isValid = version;
    params.selectiveWavelength.algorithm = algorithm;
    params.selectiveWavelength.nbBands = bands;
    // One green weight against three bands makes the lists shorter than the band count.
    if (shortList)
        params.selectiveWavelength.greenWeights = {0.5f};
    panel.onDevParamsChanged(params);
    QCOMPARE(panel.findChild<QSpinBox *>("SSWC_Z1_END")->value(), shownEnd);
}

void TstCorrectionPanels::secondOrderPictureReadsInBothThemes_data()
{
    QTest::addColumn<int>("theme");
    // Data columns hold the theme as an int, and THEME_T turns it back into the enum before
    // themePalette is called.
    QTest::newRow("dark") << int(THEME_DARK);
    QTest::newRow("light") << int(THEME_LIGHT);
}

// The picture is drawn, and its lines and text in the theme's text colour:
// many pixels of the drawing carry it.
void TstCorrectionPanels::secondOrderPictureReadsInBothThemes()
{
    QFETCH(int, theme);
    SubModSecondOrder panel;
    panel.setPalette(themePalette(THEME_T(theme)));
    // The size gives the picture room to draw before grab renders it off-screen.
    panel.resize(1400, 600);
    auto *picture = panel.findChild<ThemedSvgPicture *>(QStringLiteral("SO_PICTURE"));
    QVERIFY(picture && picture->isValid());
    const QImage drawn = picture->grab().toImage();
    // Ink is the palette's WindowText colour, which is the theme's text colour that the lines and
    // labels should use.
    const QColor ink = panel.palette().color(QPalette::WindowText);
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            // A pixel counts as ink when its summed RGB distance from the text colour is under 30.
            // For example, ink (0,0,0) and a pixel (10,10,9) sum to 29 and count.
            if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 30)
                ++inked;
        }
    }
    // On failure the count is printed, so a shortfall shows how far below 500 the drawing fell.
    QVERIFY2(inked > 500, qPrintable(QString::number(inked)));
}

// On a tall page the three zone rows follow their header row closely.
void TstCorrectionPanels::selectiveWavelengthRowsStayTogether()
{
    SubModSelectiveWavelength panel;
    panel.resize(800, 900);
    // The panel is shown and exposed so the layout gives the rows real positions before they are
    // measured.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QWidget *firstZone = panel.findChild<QWidget *>(QStringLiteral("SSWC_Z1_R"));
    const QWidget *lastZone = panel.findChild<QWidget *>(QStringLiteral("SSWC_Z3_R"));
    const QWidget *header = nullptr;
    // The header is the label reading "Red"; if several labels match, the last one found is used.
    for (const QLabel *label : panel.findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Red"))
            header = label;
    }
    QVERIFY(firstZone && lastZone && header);
    const int rowHeight = firstZone->height();
    // From the header's top: a header stretched tall shows its text far above the rows.
    QVERIFY2(firstZone->y() - header->y() < 2 * rowHeight, "gap under the header row");
    // Z1 and Z3 are two rows apart, so three row heights allows less than one row of spacing in
    // total. With rows 30 pixels high, Z3 must start within 90 pixels of Z1.
    QVERIFY2(lastZone->y() - firstZone->y() < 3 * rowHeight, "gaps between the zone rows");
}

// A full application object is needed here because the cases build and show widgets.
QTEST_MAIN(TstCorrectionPanels)
#include "tst_correctionpanels.moc"
