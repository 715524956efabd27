#pragma once

#include "CaptureRequest.h"
#include "SpectrumTextFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

// n values first, first + step, ...
inline QVector<double> ramp(int n, double first, double step)
{
    QVector<double> values;
    for (int i = 0; i < n; ++i)
        values << first + step * i;
    return values;
}

// y = 2x + 1 at each x: a straight line, so a value interpolated anywhere
// inside its range is the line's own value there.
inline QVector<double> line(const QVector<double> &x)
{
    QVector<double> y;
    for (double v : x)
        y << 2 * v + 1;
    return y;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file's content; false when that failed.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The record of a capture as the session hands it over: lit by a board
// source (sourceId -1: none), a single shot unless a series is given.
inline CaptureRequest captureRequest(int sourceId, const QString &sourceName, CaptureConditions takenWith = {100, 2})
{
    CaptureRequest request;
    request.sourceId = sourceId;
    request.sourceName = sourceName;
    request.takenWith = takenWith;
    return request;
}

// The same, the mean of a cyclic series of length captures with rest ms
// between them, which held captures when it ended.
inline CaptureRequest cyclicRequest(int length, int rest, int held, int sourceId = -1, const QString &sourceName = {})
{
    CaptureRequest request = captureRequest(sourceId, sourceName);
    request.seriesMode = SeriesMode::Cyclic;
    request.seriesLength = length;
    request.restMs = rest;
    request.seriesHeld = held;
    return request;
}

// A column as the chart hands over a capture: its conditions are the request's.
inline SpectrumColumn capturedColumn(const QString &name, const QVector<double> &x, const QVector<double> &y,
                                     const CaptureRequest &request)
{
    SpectrumColumn column{name, x, y};
    column.conditions = request.takenWith;
    column.request = request;
    return column;
}
