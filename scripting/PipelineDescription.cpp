/*
 * Reads and edits the JSON of math pipelines: look-ups in a template catalogue and in the user's
 * file, and changes to one pipeline description before it is merged back. Every look-up goes
 * through lastWith, a linear scan that keeps the last object whose field equals the given text. A
 * description holds an "arguments" array whose entries carry "arg_name" and a "pos" that orders
 * them. addArgument, removeArgument and replaceArgument keep those positions consistent, and
 * merged puts the finished description into the user's root under its pipeName.
 */
#include "PipelineDescription.h"

#include "MathGen.h"

#include <algorithm>
#include <vector>

namespace
{

const QString argumentsKey = QStringLiteral("arguments");
const QString argNameKey = QStringLiteral("arg_name");
const QString posKey = QStringLiteral("pos");

// The whole array is scanned, so a later match replaces an earlier one. With no match, the default
// empty object is returned.
QJsonObject lastWith(const QJsonArray &array, const QString &key, const QString &value)
{
    QJsonObject found;
    for (const QJsonValue &v : array) {
        if (v.toObject().value(key).toString() == value)
            found = v.toObject();
    }
    return found;
}

} // namespace

QJsonObject readUserMathGen()
{
    const QJsonObject root = readMathGen();
    // Only an empty root from readMathGen falls back to the default below.
    if (!root.isEmpty())
        return root;
    return QJsonObject{{QStringLiteral("templateName"), QStringLiteral("math-template.tpt")},
                       {QStringLiteral("generators"), QJsonArray()}};
}

QStringList templateNames(const QJsonObject &catalogue)
{
    QStringList names;
    for (const QJsonValue &g : catalogue.value(QStringLiteral("generators")).toArray())
        names.append(g.toObject().value(QStringLiteral("templateName")).toString());
    return names;
}

QJsonObject findTemplate(const QString &name, const QJsonObject &catalogue)
{
    return lastWith(catalogue.value(QStringLiteral("generators")).toArray(), QStringLiteral("templateName"), name);
}

QStringList argumentNames(const QJsonObject &object)
{
    QStringList names;
    for (const QJsonValue &a : object.value(argumentsKey).toArray())
        names.append(a.toObject().value(argNameKey).toString());
    return names;
}

QJsonObject findTemplateArgument(const QString &argName, const QJsonObject &object)
{
    return lastWith(object.value(argumentsKey).toArray(), argNameKey, argName);
}

QJsonObject findUserPipeline(const QString &pipeName)
{
    // Each call reads the user root again through readUserMathGen.
    return lastWith(readUserMathGen().value(QStringLiteral("generators")).toArray(), QStringLiteral("pipeName"),
                    pipeName);
}

namespace PipelineDescription
{

QJsonObject empty()
{
    return QJsonObject{{QStringLiteral("templateName"), QString()},
                       {QStringLiteral("pipeName"), QString()},
                       {argumentsKey, QJsonArray()}};
}

bool addArgument(QJsonObject &description, const QJsonObject &templateObject, const QString &argName)
{
    // The catalogue is taken by const reference and this is a local copy, so inserting "pos"
    // leaves the template unchanged.
    QJsonObject function = findTemplateArgument(argName, templateObject);
    if (function.isEmpty())
        return false;
    QJsonArray arguments = description.value(argumentsKey).toArray();
    // The new entry goes last. With two functions already present it gets pos 2, which holds as
    // long as positions stay 0..n-1, as removeArgument keeps them.
    function.insert(posKey, arguments.size());
    arguments.append(function);
    description.insert(argumentsKey, arguments);
    return true;
}

void removeArgument(QJsonObject &description, const QString &argName)
{
    std::vector<QJsonObject> kept;
    for (const QJsonValue &a : description.value(argumentsKey).toArray()) {
        if (a.toObject().value(argNameKey).toString() != argName)
            kept.push_back(a.toObject());
    }
    // Positions stay in their old order, closed up from 0.
    std::vector<int> order(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        order[i] = int(i);
    // Stable sort: entries with equal pos keep their array order. An entry without pos reads as 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return kept[size_t(a)].value(posKey).toDouble() < kept[size_t(b)].value(posKey).toDouble();
    });
    for (size_t rank = 0; rank < order.size(); ++rank)
        kept[size_t(order[rank])].insert(posKey, int(rank));

    QJsonArray arguments;
    for (const QJsonObject &a : kept)
        arguments.append(a);
    description.insert(argumentsKey, arguments);
}

void replaceArgument(QJsonObject &description, const QString &argName, const QJsonObject &function)
{
    QJsonArray arguments = description.value(argumentsKey).toArray();
    for (int i = 0; i < arguments.size(); ++i) {
        const QJsonObject old = arguments.at(i).toObject();
        if (old.value(argNameKey).toString() != argName)
            continue;
        // Each copy keeps its own place in the pipeline.
        QJsonObject updated = function;
        // When the old entry had no pos, the replacement keeps whatever pos the given function
        // carries.
        if (old.contains(posKey))
            updated.insert(posKey, old.value(posKey));
        arguments[i] = updated;
    }
    description.insert(argumentsKey, arguments);
}

QJsonObject merged(QJsonObject root, QJsonObject description, const QString &name)
{
    // The given name overrides any pipeName the description already had.
    description.insert(QStringLiteral("pipeName"), name.isEmpty() ? QStringLiteral("default") : name);
    const QString pipeName = description.value(QStringLiteral("pipeName")).toString();
    QJsonArray generators;
    bool replaced = false;
    for (const QJsonValue &g : root.value(QStringLiteral("generators")).toArray()) {
        // Every generator with this pipeName is replaced, so duplicates all become copies of the
        // description. root and description arrive by value, so the caller's objects stay
        // unchanged.
        if (g.toObject().value(QStringLiteral("pipeName")).toString() == pipeName) {
            generators.append(description);
            replaced = true;
        } else {
            generators.append(g);
        }
    }
    if (!replaced)
        generators.append(description);
    root.insert(QStringLiteral("generators"), generators);
    return root;
}

} // namespace PipelineDescription
