#pragma once

#include "AppUnderTest.h"
#include "ProgramUnderTest.h"
#include "TestWaits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVector>

// Helpers of the tests in which tools/intercom_client.py drives the window
// over the intercom link. The test target defines VN_PYTHON3 and
// VN_INTERCOM_CLIENT.
namespace ScriptClientSupport
{

using ProgramUnderTest::freePort;

// Runs the client against port to its end while the window keeps working,
// input on its standard input; the JSON object it printed, empty on failure.
inline QJsonObject runIntercomClient(quint16 port, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess client;
    client.start(QStringLiteral(VN_PYTHON3),
                 QStringList{QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"), QString::number(port)} +
                     arguments);
    client.write(input);
    client.closeWriteChannel();
    const bool ended = AppUnderTest::waitFor([&] { return client.state() == QProcess::NotRunning; }, 30000);
    if (!ended) {
        client.kill();
        client.waitForFinished();
    }
    const QByteArray out = client.readAllStandardOutput();
    if (!ended || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        qWarning().noquote() << "client" << arguments.join(QLatin1Char(' '))
                             << "failed:" << client.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(out).object();
}

// Lets anything the window started (the capture after the handshake, a
// request) finish before a test makes its own.
inline bool waitIdle(const MainWindow &w)
{
    return AppUnderTest::waitFor([&w] { return w.deviceState == 1 && w.capturesRemaining == 0 && !w.captureInFlight; },
                                 TestWaits::endToEndMs);
}

// The wavelength axis of the board's own settings (start, stop, point count).
inline QVector<double> boardAxis(SimulatedBoard &board)
{
    const double start = board.control(QStringLiteral("get start_wl")).toDouble();
    const double stop = board.control(QStringLiteral("get stop_wl")).toDouble();
    const int count = board.control(QStringLiteral("get point_count")).toInt();
    QVector<double> x(count);
    for (int i = 0; i < count; ++i)
        x[i] = start + i * (stop - start) / count;
    return x;
}

} // namespace ScriptClientSupport
