#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <functional>

// Processes events until the condition holds; true when it did in time.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
    return true;
}

// Centred mean over the points within half a window on each side (fewer at
// the ends), computed from the single-precision values that travel on the
// script link: what the engine's moving average must give.
inline QVector<double> movingAverageOfFloats(const QVector<double> &y, int window)
{
    const int half = window / 2;
    QVector<double> out(y.size());
    for (int i = 0; i < y.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (int j = qMax(0, i - half); j <= qMin(int(y.size()) - 1, i + half); ++j, ++n)
            sum += double(float(y[j]));
        out[i] = sum / n;
    }
    return out;
}

// "arg_name:pos" of every function of a pipeline description, in array order.
inline QStringList functionPositions(const QJsonObject &description)
{
    QStringList out;
    for (const QJsonValue &a : description.value(QStringLiteral("arguments")).toArray()) {
        const QJsonObject f = a.toObject();
        out << QStringLiteral("%1:%2")
                   .arg(f.value(QStringLiteral("arg_name")).toString())
                   .arg(f.value(QStringLiteral("pos")).toInt());
    }
    return out;
}
