#include "ExportExpertFile.h"

#include "CommonGrid.h"

#include <QCoreApplication>
#include <QPair>

namespace ExportExpertFile
{

namespace
{

QString underscoredBlanks(QString text)
{
    return text.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Messages are the window's.
struct WindowText {
    Q_DECLARE_TR_FUNCTIONS(ModExport)
};

// What a field must not hold, named for the message; empty when it may
// stand as it is. A semicolon splits the field, a line break the row, and
// a double quote makes spreadsheet programs read on to the next one.
QString forbiddenIn(const QString &field)
{
    for (const QChar c : field) {
        if (c == QLatin1Char(';'))
            return WindowText::tr("a semicolon (;)");
        if (c == QLatin1Char('"'))
            return WindowText::tr("a double quote (\")");
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return WindowText::tr("a line break");
    }
    return QString();
}

// The name a graph's row and messages give it.
QString graphName(const ExportExpertData &data, int i)
{
    return i < data.names.size() ? data.names[i] : data.graphs[i].name;
}

} // namespace

QString fileNamePart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    return part;
}

int countBatchFiles(const QStringList &entryNames, const QString &batch)
{
    // The batch as it stands in the names this window writes.
    const QString written = fileNamePart(batch);
    int count = 0;
    for (const QString &entry : entryNames) {
        if (!entry.contains(QLatin1Char('_')))
            continue;
        const QStringList parts = entry.split(QLatin1Char('_'));
        if (parts.size() > 2 && parts[1] == written)
            ++count;
    }
    return count;
}

QString fileName(const ExportExpertFields &fields, int batchCount, const QDateTime &now)
{
    if (fields.productCode.isEmpty() || fields.batch.isEmpty() || fields.productName.isEmpty())
        return QString();
    QStringList parts{fileNamePart(fields.productCode), fileNamePart(fields.batch)};
    if (batchCount > 0)
        parts << QString::number(batchCount);
    parts << fileNamePart(fields.productName) << now.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    return parts.join(QLatin1Char('_'));
}

QString refusal(const ExportExpertData &data, const ExportExpertFields &fields)
{
    QList<QPair<QString, QString>> written; // what the message calls it, its text
    for (int i = 0; i < data.graphs.size(); ++i) {
        const QString name = graphName(data, i);
        written << qMakePair(WindowText::tr("The graph name \"%1\"").arg(name), name);
    }
    written << qMakePair(WindowText::tr("Product Code"), fields.productCode)
            << qMakePair(WindowText::tr("Batch"), fields.batch)
            << qMakePair(WindowText::tr("Instrument Serial Number"), fields.instrumentSerialNumber)
            << qMakePair(WindowText::tr("Note"), fields.note);
    for (const auto &[label, text] : qAsConst(written)) {
        const QString character = forbiddenIn(text);
        if (!character.isEmpty())
            return WindowText::tr("%1 holds %2, which would shift the columns of the file: nothing was written.")
                .arg(label, character);
    }
    return QString();
}

QByteArray fileContent(const ExportExpertData &data, const ExportExpertFields &fields)
{
    const QLatin1Char semicolon(';');
    QString text = QStringLiteral("spectra_id;product_code;batch;");
    const QVector<double> wavelengths = data.graphs.isEmpty() ? QVector<double>() : data.graphs.first().x;
    for (double x : wavelengths)
        text += number(x, 2) + semicolon;
    text += QStringLiteral("Instrument Serial Number;Temperature;Notes;Timestamp\n");

    const QString serial = underscoredBlanks(fields.instrumentSerialNumber);
    const QString note = fields.note.isEmpty() ? QStringLiteral("zero") : underscoredBlanks(fields.note);
    const QString stamp = data.timestamp.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    for (int i = 0; i < data.graphs.size(); ++i) {
        text += underscoredBlanks(graphName(data, i)) + semicolon + fields.productCode + semicolon + fields.batch + semicolon;
        // One value under each wavelength of the header: a graph on another
        // grid is resampled onto it, blank outside its range.
        for (const std::optional<double> &y : CommonGrid::valuesAt(data.graphs[i], wavelengths))
            text += (y ? number(*y, 3) : QString()) + semicolon;
        text += serial + semicolon + QStringLiteral("zero;") + note + semicolon + stamp + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace ExportExpertFile
