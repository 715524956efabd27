#include "BeerLambertFile.h"

#include "CaptureStatement.h"
#include "SaturatingCast.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <limits>

namespace BeerLambertFile
{

namespace
{

// The keys belong to the module's translations.
struct Keys {
    Q_DECLARE_TR_FUNCTIONS(ModBeerLambert)
};

// The shortest text of six significant digits or more that reads back as
// value. Six suffice for most values; a count, a typed concentration or a
// wavelength from 10000 nm may need more.
template <typename Number> QString wholeText(Number value)
{
    constexpr int enough = std::numeric_limits<Number>::max_digits10;
    for (int digits = 6; digits < enough; ++digits) {
        const QString text = QString::number(double(value), 'g', digits);
        if (Number(QLocale::c().toDouble(text)) == value)
            return text;
    }
    return QString::number(double(value), 'g', enough);
}

// The field at index, empty when the line is shorter.
QString fieldAt(const QStringList &fields, int index)
{
    return index < fields.size() ? fields.at(index) : QString();
}

// A header number; one that does not read is 1.
double headerNumber(const QString &field)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(field.trimmed(), &ok);
    return ok ? value : 1.0;
}

float rowNumber(const QString &field)
{
    bool ok = false;
    const float value = QLocale::c().toFloat(field.trimmed(), &ok);
    return ok ? value : 0.0f;
}

using CaptureStatement::Setting;

QString statementKey(Setting setting)
{
    return CaptureStatement::fileKey(setting);
}

// A line of the header: its value, then what the standards state of it
// when the value alone does not say it.
QString headerLine(const QString &keyAndSeparator, const QString &value, const Document &d, Setting setting)
{
    const QString stated = d.statements.value(statementKey(setting));
    // The block's first line says "Smart Source" in the file's language.
    const bool lit = setting == Setting::Excitation && d.lightSource && stated == QLatin1String("Smart Source");
    if (stated.isEmpty() || stated == value || lit)
        return keyAndSeparator + value;
    return keyAndSeparator + value + QLatin1Char(',') + stated;
}

// The first value a standard states of the setting, other than without.
std::optional<QString> firstStated(const QList<SpectrumColumn> &standards, Setting setting,
                                   const QString &without = QString())
{
    for (const SpectrumColumn &standard : standards) {
        const std::optional<QString> value = CaptureStatement::columnText(standard, setting);
        if (value && !value->isEmpty() && *value != without)
            return value;
    }
    return std::nullopt;
}

int pwmNumber(const std::optional<QString> &stated)
{
    return stated ? saturatingCast<int>(headerNumber(*stated)) : 0;
}

// What a header line states: its third field where it has one, its value otherwise.
void takeStatement(const QStringList &fields, Setting setting, Document &d)
{
    const QString third = fieldAt(fields, 2).trimmed();
    const QString stated = third.isEmpty() ? fieldAt(fields, 1).trimmed() : third;
    if (!stated.isEmpty())
        d.statements.insert(statementKey(setting), stated);
}

bool isNumberLike(const QString &field)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+.\\d+)"));
    static const QRegularExpression nonDigits(QStringLiteral("(\\D+.\\D+)"));
    return digits.match(field).hasMatch() && !nonDigits.match(field).hasMatch();
}

} // namespace

QString number(float value)
{
    return wholeText(value);
}

void stateTakenWith(Document &d, const QList<SpectrumColumn> &standards)
{
    const QString none = QStringLiteral("none");
    for (Setting setting : {Setting::Excitation, Setting::SourceName, Setting::PwmPercent, Setting::PwmPeriod,
                            Setting::Exposure, Setting::Gain})
        d.statements.insert(statementKey(setting), CaptureStatement::fileText(standards, setting));

    if (const std::optional<QString> exposure = firstStated(standards, Setting::Exposure))
        d.integrationTime = float(headerNumber(*exposure));
    if (const std::optional<QString> gain = firstStated(standards, Setting::Gain))
        d.gain = float(headerNumber(*gain));
    if (CaptureStatement::anySmartSource(standards)) {
        // The block's lines hold the first lit standard's source.
        d.lightSource = LightSource{firstStated(standards, Setting::SourceName, none).value_or(QString()),
                                    pwmNumber(firstStated(standards, Setting::PwmPercent, none)),
                                    pwmNumber(firstStated(standards, Setting::PwmPeriod, none))};
    } else if (const std::optional<QString> excitation = firstStated(standards, Setting::Excitation)) {
        d.lightSource.reset();
        d.sourceName = *excitation;
    }
}

QMap<QString, QString> statementsOfStandard(const Document &document, int standard)
{
    return CaptureStatement::statementsOfColumn(document.statements, standard, document.standards.size());
}

QByteArray compose(const Document &d)
{
    QStringList lines;
    if (d.lightSource) {
        const QString separator = QStringLiteral(", ");
        lines << headerLine(Keys::tr("Excitation mode") + separator, Keys::tr("Smart Source"), d, Setting::Excitation);
        lines << headerLine(Keys::tr("Source name") + separator, d.lightSource->name, d, Setting::SourceName);
        lines << headerLine(Keys::tr("Source PWM intensity") + QStringLiteral(" (%)") + separator,
                            QString::number(d.lightSource->pwmPercent), d, Setting::PwmPercent);
        lines << headerLine(Keys::tr("Source PWM perdiod") + QStringLiteral(" (µs)") + separator,
                            QString::number(d.lightSource->pwmPeriodUs), d, Setting::PwmPeriod);
    } else {
        lines << headerLine(Keys::tr("Excitation mode") + QLatin1Char(','), d.sourceName, d, Setting::Excitation);
    }
    lines << headerLine(Keys::tr("Exposure (ms)") + QLatin1Char(','), number(d.integrationTime), d, Setting::Exposure);
    lines << headerLine(Keys::tr("Gain") + QLatin1Char(','), number(d.gain), d, Setting::Gain);
    lines << Keys::tr("Reference wavelength (nm)") + QLatin1Char(',') + wholeText(d.wavelength);
    lines << Keys::tr("X unit") + QLatin1Char(',') + d.unit;
    lines << Keys::tr("Y unit") + QLatin1Char(',') + Keys::tr("Absolute (a.u.)");
    lines << Keys::tr("Equation:,") + QStringLiteral("A = a + b.C");
    lines << Keys::tr("Y-intersect") + QStringLiteral(" a,") + number(d.intercept);
    lines << Keys::tr("Slope") + QStringLiteral(" b,") + number(d.slope) + QStringLiteral(" (") + d.unit +
                 QStringLiteral(")^-1");
    lines << Keys::tr("R^2,") + d.rSquaredText;
    lines << QString();
    lines << d.concentrationTitle + QLatin1Char(',') + d.absorbanceTitle;
    for (const Standard &s : d.standards)
        lines << number(s.concentration) + QLatin1Char(',') + number(s.absorbance);

    QByteArray bytes;
    for (const QString &line : qAsConst(lines))
        bytes += line.toUtf8() + '\n';
    return bytes;
}

QStringList csvFields(const QByteArray &line)
{
    QByteArray bare = line;
    bare.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QString::fromUtf8(bare).split(QLatin1Char(','));
}

bool isDataRow(const QStringList &fields)
{
    return fields.size() >= 2 && (isNumberLike(fields.at(0)) || isNumberLike(fields.at(1)));
}

ReadResult parse(const QByteArray &content)
{
    ReadResult result;
    if (content.isEmpty())
        return result;
    if (content.size() > maxFileBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }

    QList<QByteArray> lines = content.split('\n');
    // Every line this program writes ends in a line feed: text after the last
    // one is the end of a file cut while it was written, whose last number
    // may be cut short (0.6173 to 0.6), so it is left out and said. (The
    // line feed that ends the last line opens no further line.)
    result.lastLineCut = !lines.constLast().trimmed().isEmpty();
    lines.removeLast();
    result.lineCount = lines.size();
    QList<QStringList> fields;
    for (const QByteArray &line : qAsConst(lines))
        fields << csvFields(line);

    // Written while a light source was on, the source block has four lines
    // instead of one; the source name then sits on the second.
    const bool sourceBlock = fields.size() >= 2 && fieldAt(fields.at(0), 0) == Keys::tr("Excitation mode") &&
                             fieldAt(fields.at(0), 1).trimmed() == Keys::tr("Smart Source") &&
                             fieldAt(fields.at(1), 0) == Keys::tr("Source name");
    const int skipped = sourceBlock ? 3 : 0;
    // Five key lines, five further header lines and the empty separator.
    const int headerLines = 11 + skipped;
    if (fields.size() < headerLines) {
        result.status = ReadStatus::Truncated;
        return result;
    }

    Document &d = result.document;
    if (sourceBlock) {
        d.lightSource = LightSource{fieldAt(fields.at(1), 1).trimmed(), 0, 0};
        d.lightSource->pwmPercent = saturatingCast<int>(headerNumber(fieldAt(fields.at(2), 1)));
        d.lightSource->pwmPeriodUs = saturatingCast<int>(headerNumber(fieldAt(fields.at(3), 1)));
        d.sourceName = d.lightSource->name;
        takeStatement(fields.at(1), Setting::SourceName, d);
        takeStatement(fields.at(2), Setting::PwmPercent, d);
        takeStatement(fields.at(3), Setting::PwmPeriod, d);
    } else {
        d.sourceName = fieldAt(fields.at(0), 1);
    }
    takeStatement(fields.at(0), Setting::Excitation, d);
    takeStatement(fields.at(1 + skipped), Setting::Exposure, d);
    takeStatement(fields.at(2 + skipped), Setting::Gain, d);
    d.integrationTime = float(headerNumber(fieldAt(fields.at(1 + skipped), 1)));
    d.gain = float(headerNumber(fieldAt(fields.at(2 + skipped), 1)));
    d.wavelength = double(float(headerNumber(fieldAt(fields.at(3 + skipped), 1))));
    d.unit = fieldAt(fields.at(4 + skipped), 1);

    for (int i = headerLines; i < fields.size(); ++i) {
        const QStringList &row = fields.at(i);
        if (!isDataRow(row))
            continue;
        if (d.standards.size() == maxStandards) {
            result.status = ReadStatus::TooLarge;
            d.standards.clear();
            return result;
        }
        d.standards << Standard{rowNumber(row.at(0)), rowNumber(row.at(1))};
    }
    result.status = ReadStatus::Ok;
    return result;
}

} // namespace BeerLambertFile
