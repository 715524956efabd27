#include "CaptureStatement.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace CaptureStatement
{

namespace
{

// The report shows the main window's texts.
struct ReportText {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

std::optional<float> valueOf(const SpectrumColumn &column, Setting setting)
{
    if (!column.conditions)
        return std::nullopt;
    return setting == Setting::Exposure ? column.conditions->exposureMs : column.conditions->gain;
}

QString number(float value)
{
    return QString::number(double(value), 'g', 6);
}

enum class Agreement { Same, NoneKnown, Differ, SomeUnknown };

Agreement agreementOf(const QList<SpectrumColumn> &columns, Setting setting)
{
    QList<std::optional<float>> values;
    for (const SpectrumColumn &column : columns)
        values << valueOf(column, setting);
    const auto known = [](const std::optional<float> &value) { return value.has_value(); };
    if (values.isEmpty() || std::none_of(values.cbegin(), values.cend(), known))
        return Agreement::NoneKnown;
    if (!std::all_of(values.cbegin(), values.cend(), known))
        return Agreement::SomeUnknown;
    const bool same = std::all_of(values.cbegin(), values.cend(),
                                  [&values](const std::optional<float> &value) { return *value == *values.first(); });
    return same ? Agreement::Same : Agreement::Differ;
}

} // namespace

QString fileText(const QList<SpectrumColumn> &columns, Setting setting)
{
    switch (agreementOf(columns, setting)) {
    case Agreement::Same:
        return number(*valueOf(columns.first(), setting));
    case Agreement::NoneKnown:
        return QStringLiteral("unknown");
    case Agreement::Differ:
    case Agreement::SomeUnknown:
        break;
    }
    QStringList each;
    for (const SpectrumColumn &column : columns) {
        const std::optional<float> value = valueOf(column, setting);
        each << (value ? number(*value) : QStringLiteral("unknown"));
    }
    return QStringLiteral("per graph in order: ") + each.join(QStringLiteral("; "));
}

QString reportText(const QList<SpectrumColumn> &columns, Setting setting)
{
    switch (agreementOf(columns, setting)) {
    case Agreement::Same:
        return number(*valueOf(columns.first(), setting));
    case Agreement::NoneKnown:
        return ReportText::tr("unknown");
    case Agreement::Differ:
        return ReportText::tr("differs between graphs");
    case Agreement::SomeUnknown:
        return ReportText::tr("not known for every graph");
    }
    return QString();
}

} // namespace CaptureStatement
