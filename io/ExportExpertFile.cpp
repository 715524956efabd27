#include "ExportExpertFile.h"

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

QByteArray fileContent(const ExportExpertData &data, const ExportExpertFields &fields)
{
    const QLatin1Char semicolon(';');
    QString text = QStringLiteral("spectra_id;product_code;batch;");
    if (!data.graphs.isEmpty()) {
        for (double x : data.graphs.first().x)
            text += number(x, 2) + semicolon;
    }
    text += QStringLiteral("Instrument Serial Number;Temperature;Notes;Timestamp\n");

    const QString serial = underscoredBlanks(fields.instrumentSerialNumber);
    const QString note = fields.note.isEmpty() ? QStringLiteral("zero") : underscoredBlanks(fields.note);
    const QString stamp = data.timestamp.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    for (int i = 0; i < data.graphs.size(); ++i) {
        const QString name = i < data.names.size() ? data.names[i] : data.graphs[i].name;
        text += underscoredBlanks(name) + semicolon + fields.productCode + semicolon + fields.batch + semicolon;
        for (double y : data.graphs[i].y)
            text += number(y, 3) + semicolon;
        text += serial + semicolon + QStringLiteral("zero;") + note + semicolon + stamp + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace ExportExpertFile
