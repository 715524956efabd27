/*
 * Turns the capture settings of spectrum columns into text for file headers and for the report.
 * valueOf decides, for each column, whether a setting comes from the capture request, the measured
 * conditions or what a read file stated. agreementOf then classifies the values of all the
 * columns. combinedText writes either one value or a "per graph in order: " list, which
 * statementsOfColumn splits back into one value per column when a file is read. reportText gives
 * translated summaries instead, and the any* helpers test whether any column used a Smart Source,
 * was cyclic or was stopped.
 */
#include "CaptureStatement.h"

#include "HeaderKeys.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace CaptureStatement
{

namespace
{

// The report shows the main window's texts.
struct ReportText {
    // The macro gives the struct a static tr with the "MainWindow" context, so the report's
    // strings share the main window's translations.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

QString number(float value)
{
    // This keeps six significant digits: 12.5 gives "12.5" and 1234567 gives "1.23457e+06".
    return QString::number(double(value), 'g', 6);
}

const QString none = QStringLiteral("none");

bool stopped(const CaptureRequest &request)
{
    // For example, a cyclic series of 10 that held 7 counts as stopped.
    return request.seriesMode == SeriesMode::Cyclic && request.seriesHeld < request.seriesLength;
}

QString seriesText(const CaptureRequest &request)
{
    // For example, length 10, rest 500 and held 7 give "cyclic 10 shots 500ms rest, stopped after
    // 7 shots".
    const QString series = QStringLiteral("cyclic %1 shots %2ms rest").arg(request.seriesLength).arg(request.restMs);
    // The mean of a stopped series holds fewer captures than were asked for.
    return stopped(request) ? series + QStringLiteral(", stopped after %1 shots").arg(request.seriesHeld) : series;
}

QString requestText(const CaptureRequest &request, Setting setting)
{
    const SmartSourceSetting &smart = request.smartSource;
    // A negative Smart Source index means none was lit.
    const bool lit = smart.index >= 0;
    const bool cyclic = request.seriesMode == SeriesMode::Cyclic;
    switch (setting) {
    case Setting::Exposure:
    case Setting::Gain:
    case Setting::Processing:
        // valueOf answers Exposure, Gain and Processing before it gets here, so they fall through
        // to the empty string.
        break;
    case Setting::Excitation:
        return lit ? QStringLiteral("Smart Source") : requestText(request, Setting::BoardSource);
    case Setting::BoardSource:
        // A negative board source id is written "None", not the lowercase none used for absent
        // values.
        return request.sourceId >= 0 ? request.sourceName : QStringLiteral("None");
    case Setting::SourceName:
        return lit ? smart.name : none;
    case Setting::PwmPercent:
        return lit ? QString::number(smart.pwmPercent) : none;
    case Setting::PwmPeriod:
        return lit ? QString::number(smart.pwmPeriodUs) : none;
    case Setting::CaptureMode:
        // A live-feed capture is a single shot too.
        return cyclic ? seriesText(request) : QStringLiteral("single shot");
    case Setting::SeriesMode:
        return cyclic ? QStringLiteral("cyclic") : QStringLiteral("single shot");
    case Setting::Cycles:
        return cyclic ? QString::number(request.seriesLength) : none;
    case Setting::Rest:
        return cyclic ? QString::number(request.restMs) : none;
    case Setting::StoppedAfter:
        return !cyclic           ? none
               : stopped(request) ? QStringLiteral("stopped after %1 shots").arg(request.seriesHeld)
                                  : QStringLiteral("whole");
    }
    return QString();
}

QString processingText(const SpectrumColumn &column)
{
    // Width 5 with normalising gives "normalised and smoothed over 5 points"; width 0 without
    // normalising gives "none".
    const QString smoothed = QStringLiteral("smoothed over %1 points").arg(column.smoothingWidth);
    if (column.normalised)
        return column.smoothingWidth > 0 ? QStringLiteral("normalised and ") + smoothed : QStringLiteral("normalised");
    return column.smoothingWidth > 0 ? smoothed : none;
}

// What the file the column was read from stated of it; none when it stated
// nothing of that setting.
std::optional<QString> statedInFile(const SpectrumColumn &column, Setting setting)
{
    const QString key = fileKey(setting);
    // A setting without a file key never comes from a file.
    if (key.isEmpty() || !column.statedInFile.contains(key))
        return std::nullopt;
    return column.statedInFile.value(key);
}

// What the column states; none when it was neither measured here nor stated
// by the file it was read from.
std::optional<QString> valueOf(const SpectrumColumn &column, Setting setting)
{
    if (setting == Setting::Processing) {
        // Values read back as a file wrote them: what was done to them then,
        // and what the chart did since.
        const QString now = processingText(column);
        const QString before = statedInFile(column, setting).value_or(none);
        // For example, a file that said "normalised", then smoothing over 3 points in the chart,
        // gives "normalised, then smoothed over 3 points". If the chart did nothing, the file's
        // text stands.
        if (before == none)
            return now;
        return now == none ? before : before + QStringLiteral(", then ") + now;
    }
    if (setting == Setting::Exposure || setting == Setting::Gain) {
        // Measured conditions win over the file; the file is used only when there are none.
        if (!column.conditions)
            return statedInFile(column, setting);
        return number(setting == Setting::Exposure ? column.conditions->exposureMs : column.conditions->gain);
    }
    // A request answers every other setting, giving none for those it does not apply to, so the
    // file is not consulted.
    if (column.request)
        return requestText(*column.request, setting);
    // The board source a file stated: its excitation, unless that was a Smart Source.
    if (setting == Setting::BoardSource) {
        const std::optional<QString> excitation = statedInFile(column, Setting::Excitation);
        // A file that stated "Smart Source" leaves the board source unknown.
        return excitation && *excitation != QLatin1String("Smart Source") ? excitation : std::nullopt;
    }
    return statedInFile(column, setting);
}

enum class Agreement { Same, NoneKnown, Differ, SomeUnknown };

Agreement agreementOf(const QList<std::optional<QString>> &values)
{
    const auto known = [](const std::optional<QString> &value) { return value.has_value(); };
    // An empty list and a list with no value both count as NoneKnown. SomeUnknown is checked
    // before the comparison, so the comparison dereferences only values that are set.
    if (values.isEmpty() || std::none_of(values.cbegin(), values.cend(), known))
        return Agreement::NoneKnown;
    if (!std::all_of(values.cbegin(), values.cend(), known))
        return Agreement::SomeUnknown;
    const bool same = std::all_of(values.cbegin(), values.cend(),
                                  [&values](const std::optional<QString> &value) { return *value == *values.first(); });
    return same ? Agreement::Same : Agreement::Differ;
}

QList<std::optional<QString>> valuesOf(const QList<SpectrumColumn> &columns, Setting setting)
{
    QList<std::optional<QString>> values;
    for (const SpectrumColumn &column : columns)
        values << valueOf(column, setting);
    return values;
}

template<typename Predicate>
bool anyRequest(const QList<SpectrumColumn> &columns, Predicate predicate)
{
    // Columns without a request never count.
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const SpectrumColumn &column) { return column.request && predicate(*column.request); });
}

} // namespace

QString fileKey(Setting setting)
{
    switch (setting) {
    case Setting::Excitation:
        return HeaderKeys::written(HeaderKeys::Key::ExcitationMode);
    case Setting::SourceName:
        return QStringLiteral("Source name");
    case Setting::PwmPercent:
        return QStringLiteral("Source PWM intensity (%)");
    case Setting::PwmPeriod:
        return QStringLiteral("Source PWM period (\u00B5s)");
    case Setting::Exposure:
        return QStringLiteral("Exposure (ms)");
    case Setting::Gain:
        return QStringLiteral("Gain");
    case Setting::CaptureMode:
        return QStringLiteral("Capture mode");
    case Setting::Processing:
        return QStringLiteral("Processing");
    // The remaining settings, such as BoardSource, Cycles or Rest, have no key, so they are never
    // written to or read from a header.
    default:
        return QString();
    }
}

const QList<Setting> &statedSettings()
{
    // These are exactly the settings that fileKey gives a key. The list is built once and shared.
    static const QList<Setting> settings{Setting::Excitation, Setting::SourceName, Setting::PwmPercent,
                                         Setting::PwmPeriod,  Setting::Exposure,   Setting::Gain,
                                         Setting::CaptureMode, Setting::Processing};
    return settings;
}

QMap<QString, QString> statementsOfColumn(const QMap<QString, QString> &header, int column, int columnCount)
{
    const QString perGraph = QStringLiteral("per graph in order: ");
    QMap<QString, QString> stated;
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        QString value = it.value();
        if (value.startsWith(perGraph)) {
            const QStringList each = value.mid(perGraph.size()).split(QStringLiteral("; "));
            // A list whose length does not match the column count is skipped, so the key stays
            // unstated. For example, "per graph in order: 10; 20; unknown" with 3 columns gives
            // column 2 "unknown", which is then dropped.
            if (each.size() != columnCount)
                continue;
            value = each[column];
        }
        // "unknown" marks a value that was never stated, so the key is left out and statedInFile
        // returns nothing for it.
        if (value != QLatin1String("unknown"))
            stated.insert(it.key(), value);
    }
    return stated;
}

bool isNormalised(const SpectrumColumn &column)
{
    const std::optional<QString> processing = valueOf(column, Setting::Processing);
    // The prefix matches "normalised" alone, "normalised and …", and a file's earlier normalising
    // followed by ", then …".
    return processing && processing->startsWith(QLatin1String("normalised"));
}

std::optional<QString> columnText(const SpectrumColumn &column, Setting setting)
{
    return valueOf(column, setting);
}

QString fileText(const QList<SpectrumColumn> &columns, Setting setting)
{
    return combinedText(valuesOf(columns, setting));
}

QString combinedText(const QList<std::optional<QString>> &values)
{
    // A value shared by every column is written once, and all-unknown values become "unknown".
    // statementsOfColumn reads both forms back for each column.
    switch (agreementOf(values)) {
    case Agreement::Same:
        return *values.first();
    case Agreement::NoneKnown:
        return QStringLiteral("unknown");
    case Agreement::Differ:
    case Agreement::SomeUnknown:
        break;
    }
    QStringList each;
    for (const std::optional<QString> &value : values)
        each << value.value_or(QStringLiteral("unknown"));
    return QStringLiteral("per graph in order: ") + each.join(QStringLiteral("; "));
}

QString reportText(const QList<SpectrumColumn> &columns, Setting setting)
{
    const QList<std::optional<QString>> values = valuesOf(columns, setting);
    switch (agreementOf(values)) {
    case Agreement::Same:
        // Agreeing values are returned as they were stated, untranslated.
        return *values.first();
    case Agreement::NoneKnown:
        return ReportText::tr("unknown");
    case Agreement::Differ:
        return ReportText::tr("differs between graphs");
    case Agreement::SomeUnknown:
        return ReportText::tr("not known for every graph");
    }
    return QString();
}

bool anySmartSource(const QList<SpectrumColumn> &columns)
{
    // A file that stated a source name other than none also counts as lit, even without a request.
    const auto statedLit = [](const SpectrumColumn &column) {
        const std::optional<QString> name = statedInFile(column, Setting::SourceName);
        return name && *name != none;
    };
    return anyRequest(columns, [](const CaptureRequest &request) { return request.smartSource.index >= 0; }) ||
           std::any_of(columns.cbegin(), columns.cend(), statedLit);
}

bool anyCyclic(const QList<SpectrumColumn> &columns)
{
    return anyRequest(columns, [](const CaptureRequest &request) { return request.seriesMode == SeriesMode::Cyclic; });
}

bool anyStopped(const QList<SpectrumColumn> &columns)
{
    // stopped serves directly as the predicate, so only columns with a request can count.
    return anyRequest(columns, stopped);
}

} // namespace CaptureStatement
