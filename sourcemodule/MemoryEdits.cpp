#include "MemoryEdits.h"

#include "MemoryDocument.h"

#include <QJsonDocument>

namespace MemoryEdits
{

namespace
{

const QLatin1String sourcesKey("Sources");
const QLatin1String countKey("nbSources");

QString sourceKey(int index)
{
    return QStringLiteral("Source_%1").arg(index);
}

} // namespace

int sourceCount(const QJsonObject &document)
{
    return document.value(sourcesKey).toObject().value(countKey).toInt();
}

QJsonObject sourceObject(const QJsonObject &document, int index)
{
    return document.value(sourcesKey).toObject().value(sourceKey(index)).toObject();
}

bool hasSource(const QJsonObject &document, int index)
{
    return document.value(sourcesKey).toObject().contains(sourceKey(index));
}

QJsonObject withSource(QJsonObject document, int index, const QJsonObject &source)
{
    QJsonObject table = document.value(sourcesKey).toObject();
    table.insert(sourceKey(index), source);
    document.insert(sourcesKey, table);
    return document;
}

QJsonObject withSourceCount(QJsonObject document, int count)
{
    QJsonObject table = document.value(sourcesKey).toObject();
    table.insert(countKey, count);
    document.insert(sourcesKey, table);
    return document;
}

QJsonObject withSourceKeysReplaced(QJsonObject document, int index, const QJsonObject &partial)
{
    if (index < 0 || index >= sourceCount(document))
        return document;
    QJsonObject source = sourceObject(document, index);
    for (auto it = partial.constBegin(); it != partial.constEnd(); ++it) {
        if (source.contains(it.key()))
            source.insert(it.key(), it.value());
    }
    return withSource(document, index, source);
}

bool applyDocument(QByteArray &image, const QJsonObject &document)
{
    const QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    return applyDecodedImage(image, jsonToMemory(text));
}

} // namespace MemoryEdits
