// A script asks the running application for the colour of a spectrum
// (opcode 22) and gets the colorimetry record back (opcode 21). The window
// runs in-process against the simulated board; the script is
// tools/intercom_client.py, which frames its packets on its own.

#include "AppUnderTest.h"
#include "CieTables.h"
#include "Colorimetry.h"
#include "CustomTable.h"
#include "ModLighting.h"
#include "OrlaChart.h"
#include "PyLink.h"
#include "ScriptClientSupport.h"
#include "TestWaits.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using ScriptClientSupport::freePort;

// The order of opcode 21: the white point block, X to v*, the L*C*h uv block,
// then the colour temperature. Position 18 (the copy of v*) is not sent.
QVector<int> wirePositions()
{
    QVector<int> out;
    for (int p = 22; p <= 36; ++p)
        out << p;
    for (int p = 1; p <= 17; ++p)
        out << p;
    for (int p = 19; p <= 21; ++p)
        out << p;
    return out;
}

} // namespace

class TestE2eColorimetry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;
    quint16 intercomPort = 0;
    int darkCount = 0;      // darks latched
    int referenceCount = 0; // references latched

    // Runs the client with the request on its standard input.
    QJsonObject askColour(const QJsonObject &request, int listenMs = 0)
    {
        QStringList arguments{QStringLiteral("--timeout"), QStringLiteral("10")};
        if (listenMs > 0)
            arguments << QStringLiteral("--listen-ms") << QString::number(listenMs);
        return ScriptClientSupport::runIntercomClient(intercomPort, arguments << QStringLiteral("colour"),
                                                      QJsonDocument(request).toJson(QJsonDocument::Compact));
    }
    bool waitIdle() { return ScriptClientSupport::waitIdle(app->window()); }

    static QJsonObject request(const QString &name, int illuminant, int degree, const QVector<double> &x,
                               const QVector<double> &y)
    {
        QJsonArray xs, ys;
        for (double v : x)
            xs << v;
        for (double v : y)
            ys << v;
        return QJsonObject{{QStringLiteral("name"), name},
                           {QStringLiteral("illuminant"), illuminant},
                           {QStringLiteral("degree"), degree},
                           {QStringLiteral("x"), xs},
                           {QStringLiteral("y"), ys}};
    }

private slots:
    void initTestCase()
    {
        intercomPort = freePort();
        QVERIFY(intercomPort != 0);
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        connect(&app->window(), &MainWindow::darkValid, this, [this](bool valid) { darkCount += valid; });
        connect(&app->window(), qOverload<QVector<double>, QVector<double>>(&MainWindow::newReference), this,
                [this] { ++referenceCount; });
        QVERIFY(waitIdle());
    }

    void cleanupTestCase() { app.reset(); }

    // Before any reference the request cannot be related to one.
    void requestWithoutReferenceIsNotAnswered()
    {
        QTest::ignoreMessage(QtDebugMsg, "[LIGHTING] Error : invalid length");
        const QJsonObject reply =
            askColour(request(QStringLiteral("early"), ILLUMINANT_D65, 0, {400, 700}, {10, 10}), 1500);
        QVERIFY(reply.contains(QStringLiteral("answers")));
        QCOMPARE(reply.value(QStringLiteral("answers")).toArray().size(), 0);
    }

    // The script sends the reference itself, so the sample is 100 % of the
    // reference material everywhere: the white of the requested illuminant.
    void colourOfASpectrum()
    {
        ModLighting *module = app->window().modLighting;
        QVERIFY(module);
        auto *illuminantBox = module->findChild<QComboBox *>(QStringLiteral("CB_ILLUMINANT"));
        QVERIFY(illuminantBox);
        illuminantBox->setCurrentText(QStringLiteral("D65"));
        const uint32_t shownIlluminant = module->currentIlluminant();
        QCOMPARE(shownIlluminant, uint32_t(ILLUMINANT_D65));
        QCOMPARE(module->currentObserverFlag(), 0u);
        const QVector<double> axis = ScriptClientSupport::boardAxis(app->board());
        // A material without coefficients: 1 everywhere.
        module->setReferenceMaterial(axis, QVector<double>(axis.size(), 1.0));

        const QVector<qint64> samples = app->board().nextSpectrum();
        QVERIFY(!samples.isEmpty());
        QVERIFY(waitIdle());
        app->window().requestNewReference();
        QVERIFY(AppUnderTest::waitFor([this] { return app->window().session->darkReference().hasValidReference(); },
                                      TestWaits::endToEndMs));
        QVector<double> reference;
        for (qint64 s : samples)
            reference << double(s);

        const QJsonObject reply = askColour(request(QStringLiteral("paint 7"), ILLUMINANT_A, 1, axis, reference));
        const QJsonArray answers = reply.value(QStringLiteral("answers")).toArray();
        QCOMPARE(answers.size(), 1);
        const QJsonObject answer = answers.first().toObject();
        QCOMPARE(answer.value(QStringLiteral("source")).toInt(), 1);
        QCOMPARE(answer.value(QStringLiteral("destinations")).toArray(), QJsonArray{7});
        QCOMPARE(answer.value(QStringLiteral("name")).toString(), QStringLiteral("paint 7"));
        QCOMPARE(answer.value(QStringLiteral("count")).toInt(), 36);
        const QJsonArray values = answer.value(QStringLiteral("values")).toArray();
        QCOMPARE(values.size(), 36);

        // Illuminant A and the 10-degree observer, as the request asked.
        const std::vector<double> white(CieTables::gridPoints, 1.0);
        ColorimetryRecord expected;
        QVERIFY(Colorimetry::computeColorimetry(white.data(), CieTables::illuminantTable(ILLUMINANT_A).constData(), 10,
                                                expected));
        const QVector<int> positions = wirePositions();
        for (int k = 0; k < positions.size(); ++k) {
            const double want = expected.at(positions[k]);
            const double got = values[k].toDouble();
            QVERIFY2(std::abs(got - want) <= 1e-4 * std::max(1.0, std::abs(want)),
                     qPrintable(QStringLiteral("value %1 (position %2): %3, expected %4")
                                    .arg(k)
                                    .arg(positions[k])
                                    .arg(got)
                                    .arg(want)));
        }
        QVERIFY(std::abs(values[35].toDouble() - expected.cct) <= 1);
        QVERIFY(expected.cct > 2000 && expected.cct < 3000);

        // The module's own choice is untouched, and the sample joined nothing.
        QCOMPARE(module->currentIlluminant(), shownIlluminant);
        QCOMPARE(module->currentObserverFlag(), 0u);
        QCOMPARE(illuminantBox->currentText(), QStringLiteral("D65"));
        QVERIFY(module->findChild<QRadioButton *>(QStringLiteral("RB_2"))->isChecked());
        QVERIFY(module->isEmpty());
    }

    // The tab's own Capture button on a connected board: it waits for a dark
    // and a reference, saying so, then one press brings in one sample.
    void captureButtonTakesASample()
    {
        ModLighting *module = app->window().modLighting;
        auto *button = module->findChild<QPushButton *>(QStringLiteral("PB_CAPTURE"));
        QVERIFY(button);
        QVERIFY(waitIdle());
        if (!app->window().session->darkReference().hasValidDark()) {
            QVERIFY(!button->isEnabled());
            QVERIFY(button->toolTip().contains(QStringLiteral("dark")));
            // The dark without light, so that the reference holds a signal
            // above it: against a reference of zeros nothing can be measured.
            QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0")));
            app->window().requestNewDark();
            QVERIFY(AppUnderTest::waitFor([this] { return app->window().session->darkReference().hasValidDark(); },
                                          TestWaits::endToEndMs));
            QVERIFY(waitIdle());
            QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        }
        if (!app->window().session->darkReference().hasValidReference()) {
            app->window().requestNewReference();
            QVERIFY(AppUnderTest::waitFor([this] { return app->window().session->darkReference().hasValidReference(); },
                                          TestWaits::endToEndMs));
            QVERIFY(waitIdle());
        }
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestWaits::conditionMs);

        const size_t before = module->sampleList().size();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(
            AppUnderTest::waitFor([&] { return module->sampleList().size() == before + 1; }, TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        QCOMPARE(module->sampleList().size(), before + 1);
    }

    // The same light through both routes: the tab's Capture, and that capture
    // sent from the Spectrum chart in %R ("Send to Colorimetry module"), give
    // the same row; every capture of the tab gets a name of its own. The
    // dark is taken unlit, the reference at full light, the sample at 40 %.
    void bothRoutesGiveTheSameRow()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0")));
        const int darks = darkCount;
        window.requestNewDark();
        QVERIFY(AppUnderTest::waitFor([&] { return darkCount > darks; }, TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        const int references = referenceCount;
        window.requestNewReference();
        QVERIFY(AppUnderTest::waitFor([&] { return referenceCount > references; }, TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.4")));

        ModLighting *module = window.modLighting;
        auto *button = module->findChild<QPushButton *>(QStringLiteral("PB_CAPTURE"));
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestWaits::conditionMs);
        module->onClearColo();
        for (size_t n = 1; n <= 2; ++n) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(AppUnderTest::waitFor([&] { return module->sampleList().size() == n; }, TestWaits::endToEndMs));
            QVERIFY(waitIdle());
        }
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        auto *table = module->findChild<CustomTable *>(QStringLiteral("sampleTable"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Capture 1"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Capture 2"));

        auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
        QVERIFY(chart);
        window.findChild<QRadioButton *>(QStringLiteral("YREFCB"))->click();
        const Spectrum::SpectrumBaseObject *shown = chart->spectrumObjects.findByName(QStringLiteral("Capture"));
        QVERIFY(shown && shown->graph);
        shown->graph->setSelection(QCPDataSelection(shown->graph->data()->dataRange()));
        QVERIFY(QMetaObject::invokeMethod(chart, "setAsColorimetrySample"));
        window.findChild<QRadioButton *>(QStringLiteral("YRAWCB"))->click();
        QCOMPARE(module->sampleList().size(), size_t(3));
        for (int column = 1; column < 9; ++column)
            QCOMPARE(table->item(2, column)->text(), table->item(1, column)->text());

        // 40 % of the reference light, never its counts: Y 0.4 and L* 69.47.
        const ColorimetryRecord &measured = module->sampleList()[1]->record;
        QVERIFY2(std::abs(measured.at(ColorimetryRecord::Y) - 0.4) < 0.005,
                 qPrintable(QString::number(measured.at(ColorimetryRecord::Y))));
        QVERIFY2(std::abs(measured.at(ColorimetryRecord::L_STAR) - 69.47) < 0.3,
                 qPrintable(QString::number(measured.at(ColorimetryRecord::L_STAR))));
    }

    // DARK switched off while the tab's own capture is in flight: the
    // sample is still measured with the dark in force when it was asked
    // (40 % of the reference light, Y 0.4).
    void ownCaptureKeepsTheDarkItWasAskedWith()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        ModLighting *module = window.modLighting;
        auto *button = module->findChild<QPushButton *>(QStringLiteral("PB_CAPTURE"));
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestWaits::conditionMs);
        module->onClearColo();
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.4")));
        const int before = app->board().commandLog().size();
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(app->board().waitForLogSize(before + 1));
        window.on_BGBT_pressed();
        QVERIFY(!window.session->darkReference().subtractsDark());
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return module->sampleList().size() == 1; }, TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        const double y = module->sampleList()[0]->record.at(ColorimetryRecord::Y);
        QVERIFY2(std::abs(y - 0.4) < 0.005, qPrintable(QString::number(y)));
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
    }
};

QTEST_MAIN(TestE2eColorimetry)
#include "tst_e2e_colorimetry.moc"
