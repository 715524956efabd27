#include "SpectrumWorkbook.h"

#include <cmath>

#include "CaptureStatement.h"
#include "HeaderKeys.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace SpectrumWorkbook
{

namespace
{

// The sheet is written in English whatever the interface language, as the
// CSV header is, so that a workbook reads the same to everyone.
QString key(HeaderKeys::Key known)
{
    return HeaderKeys::written(known);
}

QString xUnitText(int xUnit)
{
    switch (xUnit) {
    case 0:
        return QStringLiteral("nm");
    case 1:
        return QStringLiteral("pixel");
    case 2:
        return QStringLiteral("cm^-1");
    case 3:
        return QStringLiteral("Raman shift (cm^-1)");
    default:
        return QStringLiteral("unknown");
    }
}

QString yUnitText(int yUnit)
{
    switch (yUnit) {
    case 0:
        return QStringLiteral("Absolute (a.u.)");
    case 1:
        return QStringLiteral("Reflection (%)");
    case 2:
        return QStringLiteral("Transmittance (%)");
    case 3:
        return QStringLiteral("Absorbance");
    default:
        return QStringLiteral("unknown");
    }
}

// The float written with the fewest digits that give it back.
double shortestDouble(float value)
{
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits - 1, value);
    *end.ptr = '\0';
    return std::strtod(digits, nullptr);
}

// A number cell when the text is a number, else a text cell: the sheet
// states "unknown" rather than 0.
QVariant numberOrText(const QString &text)
{
    bool isNumber = false;
    QLocale::c().toDouble(text, &isNumber);
    return isNumber ? QVariant(singlePrecisionValue(text)) : QVariant(text);
}

} // namespace

double singlePrecisionValue(const QString &text)
{
    return shortestDouble(text.toFloat());
}

XlsxWorkbook build(const WorkbookSettings &settings, const QList<SpectrumColumn> &columns)
{
    using CaptureStatement::Setting;
    const auto stated = [&columns](Setting setting) { return CaptureStatement::fileText(columns, setting); };
    const bool cyclic = CaptureStatement::anyCyclic(columns);
    XlsxWorkbook book;
    const QString settingsSheet = book.addSheet(QStringLiteral("settings"));
    book.write(1, 1, key(HeaderKeys::Key::ExcitationMode));
    book.write(1, 2, stated(Setting::Excitation));
    book.write(2, 1, QStringLiteral("Exposure (ms)"));
    book.write(2, 2, numberOrText(stated(Setting::Exposure)));
    book.write(3, 1, QStringLiteral("Gain"));
    book.write(3, 2, numberOrText(stated(Setting::Gain)));
    book.write(4, 1, key(HeaderKeys::Key::XUnit));
    book.write(4, 2, xUnitText(settings.xUnit));
    book.write(5, 1, key(HeaderKeys::Key::YUnit));
    book.write(5, 2, yUnitText(settings.yUnit));
    book.write(6, 1, QStringLiteral("Capture mode"));
    book.write(6, 2, stated(Setting::SeriesMode));
    if (cyclic) {
        book.write(7, 1, QStringLiteral("Number of cycles"));
        book.write(7, 2, numberOrText(stated(Setting::Cycles)));
        if (CaptureStatement::anyStopped(columns))
            book.write(7, 3, stated(Setting::StoppedAfter));
        book.write(8, 1, QStringLiteral("Rest time (ms)"));
        book.write(8, 2, numberOrText(stated(Setting::Rest)));
        book.write(9, 1, QStringLiteral("Method"));
    }
    int row = cyclic ? 10 : 7;
    if (settings.xUnit == 3) {
        book.write(row, 1, key(HeaderKeys::Key::RamanWavelength));
        book.write(row, 2, shortestDouble(settings.laserWavelength));
        ++row;
    }
    // What was done to the values, which the y unit alone does not say.
    book.write(row, 1, CaptureStatement::fileKey(Setting::Processing));
    book.write(row, 2, stated(Setting::Processing));

    for (const SpectrumColumn &column : columns) {
        book.addSheet(column.name);
        book.write(QStringLiteral("A1"), QStringLiteral("x"));
        book.write(QStringLiteral("B1"), QStringLiteral("y"));
        book.write(QStringLiteral("C1"), column.name);
        const int points = qMax(column.x.size(), column.y.size());
        for (int i = 0; i < points; ++i) {
            if (i < column.x.size())
                book.write(i + 2, 1, column.x[i]);
            // A point without a value (a gap in the graph) has an empty cell.
            if (i < column.y.size() && std::isfinite(column.y[i]))
                book.write(i + 2, 2, column.y[i]);
        }
    }

    book.selectSheet(settingsSheet);
    book.autosizeColumnWidth();
    return book;
}

} // namespace SpectrumWorkbook
