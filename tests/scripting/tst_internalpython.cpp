// The internal math engine as a real Python process: its program generated
// from the user's pipelines and the shipped templates, a spectrum sent as
// opcode 17 and the answer received as opcode 18.

#include "InternalPython.h"
#include "LegacyIntercom.h"
#include "MathGen.h"
#include "PyLink.h"
#include "ScriptPaths.h"
#include "ScriptingTestSupport.h"
#include "SettingsNames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// The shipped catalogue's function of that name, with its parameter values.
QJsonObject catalogueFunction(const QString &argName, int pos, const QList<QJsonValue> &values)
{
    const QJsonObject catalogue = readTemplateCatalogue();
    for (const QJsonValue &f : catalogue.value("generators").toArray().at(0).toObject().value("arguments").toArray()) {
        QJsonObject function = f.toObject();
        if (function.value("arg_name").toString() != argName)
            continue;
        QJsonArray parameters = function.value("parameters").toArray();
        for (int i = 0; i < values.size() && i < parameters.size(); ++i) {
            QJsonObject p = parameters.at(i).toObject();
            p.insert("value", values.at(i));
            parameters[i] = p;
        }
        function.insert("parameters", parameters);
        function.insert("pos", pos);
        return function;
    }
    return {};
}

// What the engine hands on, in order.
struct Results {
    explicit Results(InternalPython *engine)
    {
        QObject::connect(engine, &InternalPython::newProcessedSpectrum, &context,
                         [this](QString name, BaseSpectrum spectrum) {
                             received.append({name, spectrum});
                         });
    }
    int count() const { return received.size(); }
    void clear() { received.clear(); }
    QObject context;
    QList<QPair<QString, BaseSpectrum>> received;
};

} // namespace

class TestInternalPython : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<InternalPython> engine;
    QStringList presented;

private slots:
    void initTestCase()
    {
        // The parse failure is checked through the script trace, off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("veltranova.scripting.debug=true"));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        qputenv(PyLink::portVariable, QByteArray::number(probe.serverPort()));
        probe.close();
        InternalPython::engineOutputPresenter() = [this](const QString &text) { presented << text; };
    }

    void cleanupTestCase() { engine.reset(); }

    // With no user file the first reload logs "Parse failed", writes no
    // program and starts nothing; the link module is copied beside it.
    void firstStartWithoutPipelines()
    {
        QTest::ignoreMessage(QtDebugMsg, "Parse failed");
        engine = std::make_unique<InternalPython>();
        QVERIFY(QFile::exists(ScriptPaths::mathFolder() + "/internallink.py"));
        QTest::qWait(300); // the reload scheduled at construction
        QVERIFY(!QFile::exists(internalMathPath()));
        QVERIFY(!engine->handler().isRunning());
        QCOMPARE(engine->pipelines(), QStringList());
    }

    // What the engine printed is shown once when it ends, whatever its words:
    // a line that reads like the handler's own note is only output.
    void engineOutputIsShownWhenItEnds()
    {
        presented.clear();
        PythonScriptHandler &handler = engine->handler();
        emit handler.scriptPrinted(QStringLiteral("Traceback: boom\n"));
        emit handler.scriptPrinted(QStringLiteral("Script finished\n"));
        QCOMPARE(presented, QStringList());
        QTest::ignoreMessage(QtDebugMsg, "Internal Math Engine stopped unexpectedly");
        emit handler.scriptStatusChanged(PythonScriptHandler::SCRIPT_STOPPED);
        QCOMPARE(presented, QStringList({"Traceback: boom\nScript finished\n"}));
        QTest::ignoreMessage(QtDebugMsg, "Internal Math Engine stopped unexpectedly");
        emit handler.scriptStatusChanged(PythonScriptHandler::SCRIPT_STOPPED);
        QCOMPARE(presented.size(), 1);
    }

    // Two pipelines: each capture goes to both, each answer comes back under
    // its pipeline's name with the values of its functions.
    void spectrumMakesTheRoundTrip()
    {
        const QJsonObject root{
            {"templateName", "math-template.tpt"},
            {"generators",
             QJsonArray{QJsonObject{{"pipeName", "smooth5"},
                                    {"templateName", "pipeline-template.tpt"},
                                    {"arguments", QJsonArray{catalogueFunction("Moving average", 0, {5})}}},
                        QJsonObject{{"pipeName", "cropped"},
                                    {"templateName", "pipeline-template.tpt"},
                                    {"arguments", QJsonArray{catalogueFunction("Normalisation", 1, {"max"}),
                                                             catalogueFunction("Crop", 0, {2.0, 5.0})}}},
                        QJsonObject{{"pipeName", "broken"},
                                    {"templateName", "pipeline-template.tpt"},
                                    {"arguments", QJsonArray{catalogueFunction("Normalisation", 0, {"nonsense"})}}}}}};
        QVERIFY(writeMathGen(root));
        engine->reload();
        QCOMPARE(engine->pipelines(), QStringList({"smooth5", "cropped", "broken"}));
        QVERIFY(QFile::exists(internalMathPath()));
        QVERIFY(waitUntil([&] { return engine->handler().isRunning(); }));

        Results processed(engine.get());
        const BaseSpectrum capture{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1.5, 2, 8, 3, 1, 0.25, 4, 9, 2, 1}};
        // The engine connects on its own time; captures before that are lost.
        QVERIFY(waitUntil([&] {
            if (processed.count() >= 2)
                return true;
            processed.clear();
            engine->onNewCapture(capture);
            return waitUntil([&] { return processed.count() >= 2; }, 300);
        }));
        QMap<QString, BaseSpectrum> results;
        for (const auto &[name, spectrum] : processed.received)
            results.insert(name, spectrum);

        QVERIFY(results.contains("smooth5"));
        QCOMPARE(results["smooth5"].x, capture.x);
        const QVector<double> expected = movingAverageOfFloats(capture.y, 5);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(results["smooth5"].y[i] - expected[i]) < 1e-5, qPrintable(QString::number(i)));

        QVERIFY(results.contains("cropped"));
        QCOMPARE(results["cropped"].x, QVector<double>({2, 3, 4, 5}));
        QCOMPARE(results["cropped"].y, QVector<double>({8.0 / 8, 3.0 / 8, 1.0 / 8, 0.25 / 8}));
    }

    // A pipeline that fails prints its trace and the engine goes on; the
    // trace is shown when the engine ends (here by a reload).
    void failingPipelineKeepsTheEngine()
    {
        Results processed(engine.get());
        engine->processSpectrum("broken", BaseSpectrum{{1, 2, 3}, {3, 3, 3}});
        engine->processSpectrum("smooth5", BaseSpectrum{{1, 2, 3}, {3, 3, 3}});
        QVERIFY(waitUntil([&] { return processed.count() >= 1; }));
        QCOMPARE(processed.received.first().first, QStringLiteral("smooth5"));
        QVERIFY(engine->handler().isRunning());
        QVERIFY(engine->handler().outputLog().contains("unknown normalisation"));
    }

    // A reload (every OK of the math dialog) stops the engine on purpose: it
    // is not reported as an unexpected stop.
    void reloadStopsTheOldEngine()
    {
        presented.clear();
        QSignalSpy status(&engine->handler(), &PythonScriptHandler::scriptStatusChanged);
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
        engine->reload();
        QVERIFY(waitUntil([&] { return status.count() >= 2; }));
        qInstallMessageHandler(previous);
        QVERIFY2(!logged.join('\n').contains("stopped unexpectedly"), qPrintable(logged.join('\n')));
        QVERIFY(logged.contains("[InternalPython] stopped for a reload"));
        QCOMPARE(status.at(0).at(0).toInt(), int(PythonScriptHandler::SCRIPT_STOPPED));
        QCOMPARE(status.at(1).at(0).toInt(), int(PythonScriptHandler::SCRIPT_RUNNING));
        QCOMPARE(presented.size(), 1);
        QVERIFY(presented.first().contains("unknown normalisation"));
    }
};

QTEST_MAIN(TestInternalPython)
#include "tst_internalpython.moc"
