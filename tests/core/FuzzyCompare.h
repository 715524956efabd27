/*
 * Holds the one closeness rule the tests share, plus a check that finds where two arrays first
 * part. The macros wrap both in QVERIFY2, so a failure prints the values to 10 significant digits.
 */
#pragma once

#include <QString>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The one closeness rule of the chart's tests: relative above 1, absolute
// below. Infinities match only themselves, and not-a-number only itself.
inline bool fuzzyEqual(double actual, double expected, double tolerance = 1e-5)
{
    // NaN is handled first because every comparison with NaN is false.
    if (std::isnan(expected))
        return std::isnan(actual);
    if (std::isinf(expected))
        return actual == expected;
    // Example: for an expected 1000 and a tolerance of 1e-5, 0.01 is allowed; for 0.5, the limit
    // is a flat 1e-5.
    return std::abs(actual - expected) <= tolerance * std::max(1.0, std::abs(expected));
}

// Empty when both arrays match, else where they first differ.
inline QString fuzzyMismatch(const QVector<double> &actual, const QVector<double> &expected, double tolerance = 1e-5)
{
    // A size difference is reported before any value is compared.
    if (actual.size() != expected.size())
        return QStringLiteral("got %1 values, expected %2").arg(actual.size()).arg(expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        if (!fuzzyEqual(actual[i], expected[i], tolerance))
            return QStringLiteral("[%1]: got %2, expected %3")
                .arg(i)
                .arg(actual[i], 0, 'g', 10)
                .arg(expected[i], 0, 'g', 10);
    }
    // An empty string means the arrays match, which FUZZY_COMPARE_ARRAYS tests for.
    return QString();
}

// Each argument is evaluated again for the message, so it must have no side effects.
#define FUZZY_COMPARE(actual, expected)                                                                                \
    QVERIFY2(                                                                                                          \
        fuzzyEqual((actual), (expected)),                                                                              \
        qPrintable(                                                                                                    \
            QStringLiteral("got %1, expected %2").arg(double(actual), 0, 'g', 10).arg(double(expected), 0, 'g', 10)))

#define FUZZY_COMPARE_TOL(actual, expected, tolerance)                                                                 \
    QVERIFY2(                                                                                                          \
        fuzzyEqual((actual), (expected), (tolerance)),                                                                 \
        qPrintable(                                                                                                    \
            QStringLiteral("got %1, expected %2").arg(double(actual), 0, 'g', 10).arg(double(expected), 0, 'g', 10)))

// do/while(false) makes the macro one statement, even after an if without braces; it always uses
// the default tolerance.
#define FUZZY_COMPARE_ARRAYS(actual, expected)                                                                         \
    do {                                                                                                               \
        const QString difference = fuzzyMismatch((actual), (expected));                                                \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                                        \
    } while (false)
