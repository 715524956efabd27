/*
 * Reads and rewrites the user's pipeline JSON and builds the Python program from it and the
 * templates. generate reads the main template, then for each generator checks its pipeName and
 * template file name. It fills that template's #pipeName# and #pipes# markers; functorList
 * supplies #pipes#, ordering arguments by pos and expanding each functor through filledParameter.
 * The names that are kept fill #pipeDictionnary#, and the blocks fill #generators#. Values from
 * the JSON reach the program only as text formatted from JSON numbers or as escaped string
 * content.
 */
#include "MathGen.h"

#include "FileReplacement.h"
#include "ReadableFile.h"
#include "ScriptPaths.h"

#include "LogLimits.h"
#include "ScriptingLogging.h"

#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

QString mathGenPath()
{
    return ScriptPaths::mathFolder() + QStringLiteral("/math-gen.json");
}

QString internalMathPath()
{
    return ScriptPaths::mathFolder() + QStringLiteral("/internalMath.py");
}

QJsonDocument loadJsonDocument(const QString &path)
{
    // Only a refusal flagged odd is logged. Whatever bytes were read still go to the parser, and
    // empty or broken input gives a null document.
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxMathGenBytes, QIODevice::ReadOnly | QIODevice::Text);
    if (read.refusal.isOdd())
        qCWarning(lcScripting).noquote() << "[MATH]" << path << "not read:" << read.refusal.why;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
    // object() of a null document, or of one whose root is an array, is an empty object, so
    // readers see an empty root.
    if (document.isNull())
        qCDebug(lcScripting) << "Parse failed";
    return document;
}

QJsonObject readMathGen()
{
    return loadJsonDocument(mathGenPath()).object();
}

QJsonObject readTemplateCatalogue()
{
    // No separator is added, so the path is right only when templateFolder ends with a slash.
    return loadJsonDocument(ScriptPaths::templateFolder() + QStringLiteral("math-gen.json")).object();
}

QStringList pipelineNames()
{
    QStringList names;
    // A generator without a pipeName adds an empty string, so the list keeps one entry per
    // generator.
    for (const QJsonValue &generator : readMathGen().value(QStringLiteral("generators")).toArray())
        names.append(generator.toObject().value(QStringLiteral("pipeName")).toString());
    return names;
}

bool writeMathGen(const QJsonObject &root)
{
    // Written beside and renamed over the old file once whole: a failed or
    // cut write (a full disk) never leaves the user's pipelines half written.
    const QString path = mathGenPath();
    if (FileReplacement::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), true) !=
        FileReplacement::Result::Written) {
        qWarning().noquote() << "[InternalPython] cannot write" << path;
        return false;
    }
    return true;
}

bool removeMathGenPipeline(const QString &name)
{
    // When the file is missing or broken, root is empty, and the rewrite holds only an empty
    // "generators" array. Other keys of a readable file are kept.
    QJsonObject root = readMathGen();
    QJsonArray kept;
    for (const QJsonValue &generator : root.value(QStringLiteral("generators")).toArray()) {
        // Every generator with exactly that name is dropped, duplicates included.
        if (generator.toObject().value(QStringLiteral("pipeName")).toString() != name)
            kept.append(generator);
    }
    root.insert(QStringLiteral("generators"), kept);
    return writeMathGen(root);
}

namespace MathProgram
{

namespace
{

std::optional<QString> readTemplate(const QString &path)
{
    const ReadableFile::Contents read = ReadableFile::readAll(path, maxMathGenBytes);
    // Any refusal gives nothing, but only odd ones are logged. Unlike loadJsonDocument, this read
    // is not in text mode, so line endings stay as they are in the file.
    if (read.refusal) {
        if (read.refusal.isOdd())
            qCWarning(lcScripting).noquote() << "[MATH]" << path << "not read:" << read.refusal.why;
        return std::nullopt;
    }
    return QString::fromUtf8(read.bytes);
}

bool isTrue(const QJsonValue &value)
{
    // Only a JSON true or a nonzero number counts. For example, 0.5 gives true, while the string
    // "1" or "true" gives false.
    return value.isBool() ? value.toBool() : (value.isDouble() && value.toDouble() != 0.0);
}

} // namespace

QString pythonStringContent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // UCS-4 makes a character beyond U+FFFF one value, so U+1F600 becomes \U0001f600 rather than
    // two surrogate escapes.
    for (const uint c : text.toUcs4()) {
        switch (c) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            else if (c > 0xFFFF)
                out += QStringLiteral("\\U%1").arg(c, 8, 16, QLatin1Char('0'));
            else if (c > 0x7E)
                out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
            else
                out += QChar(char16_t(c));
        }
    }
    return out;
}

bool isPipelineIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The keyword match is case sensitive: "none" passes, while "None" is refused.
    static const QStringList keywords{"False",  "None",   "True",    "and",      "as",       "assert", "async",
                                      "await",  "break",  "class",   "continue", "def",      "del",    "elif",
                                      "else",   "except", "finally", "for",      "from",     "global", "if",
                                      "import", "in",     "is",      "lambda",   "nonlocal", "not",    "or",
                                      "pass",   "raise",  "return",  "try",      "while",    "with",   "yield"};
    return identifier.match(name).hasMatch() && !keywords.contains(name);
}

bool isBareFileName(const QString &name)
{
    // Only the exact names "." and ".." are refused; "..." has no separator and passes. A NUL
    // character is refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> filledParameter(const QJsonObject &parameter)
{
    const QString type = parameter.value(QStringLiteral("type")).toString();
    const QJsonValue value = parameter.value(QStringLiteral("value"));
    QString filled;
    // Numbers come only from JSON numbers: a text in a number's place gives 0,
    // never program text.
    if (type == QLatin1String("float"))
        filled = QLocale::c().toString(value.toDouble(), 'g', 6);
    else if (type == QLatin1String("int"))
        filled = QString::number(value.toInt());
    else if (type == QLatin1String("bool"))
        filled = isTrue(value) ? QStringLiteral("1") : QStringLiteral("0");
    else if (type == QLatin1String("str"))
        filled = pythonStringContent(value.toString());
    else
        return std::nullopt;
    // Every "%1" in code is replaced. A parameter without "code" gives an empty string rather than
    // nothing.
    return parameter.value(QStringLiteral("code")).toString().replace(QLatin1String("%1"), filled);
}

QString expandFunctor(const QJsonObject &argument)
{
    QString text = argument.value(QStringLiteral("functor")).toString();
    for (const QJsonValue &p : argument.value(QStringLiteral("parameters")).toArray()) {
        const QJsonObject parameter = p.toObject();
        if (const std::optional<QString> filled = filledParameter(parameter)) {
            const QString key = parameter.value(QStringLiteral("key")).toString();
            // Parameters are applied in array order, so text inserted by an earlier one is
            // searched for the keys of the later ones.
            if (!key.isEmpty())
                text.replace(key, *filled, Qt::CaseSensitive);
        }
    }
    return text;
}

QString functorList(const QJsonArray &arguments)
{
    QStringList functors;
    const int n = arguments.size();
    // Each position from 0 to n-1 is searched across all arguments. With pos values 1, 0 and 5 (n
    // = 3), the result is the pos 0 functor, then the pos 1 functor; 5 is dropped. A missing or
    // non-integral pos is also dropped, and two arguments with the same pos are both kept in array
    // order.
    for (int pos = 0; pos < n; ++pos) {
        for (const QJsonValue &a : arguments) {
            const QJsonObject argument = a.toObject();
            const QJsonValue p = argument.value(QStringLiteral("pos"));
            if (p.isDouble() && p.toDouble() == pos)
                functors.append(expandFunctor(argument));
        }
    }
    return functors.join(QLatin1Char(','));
}

QString dictionaryText(const QStringList &names)
{
    QStringList entries;
    for (const QString &n : names)
        entries.append(QStringLiteral("[\"%1\",%1]").arg(n));
    return entries.join(QLatin1Char(','));
}

std::optional<QByteArray> generate(const QJsonObject &root, const QString &templateFolder)
{
    const QString mainName = root.value(QStringLiteral("templateName")).toString();
    // A description without a main template gives nothing, without a log line.
    if (mainName.isEmpty())
        return std::nullopt;
    if (!isBareFileName(mainName)) {
        qWarning().noquote() << "[InternalPython] main template name refused:" << LogLimits::printable(mainName);
        return std::nullopt;
    }
    const std::optional<QString> mainText = readTemplate(templateFolder + mainName);
    if (!mainText)
        return std::nullopt;
    QString program = *mainText;

    QStringList blocks;
    QStringList names;
    for (const QJsonValue &g : root.value(QStringLiteral("generators")).toArray()) {
        const QJsonObject generator = g.toObject();
        const QString pipeName = generator.value(QStringLiteral("pipeName")).toString();
        const QString templateName = generator.value(QStringLiteral("templateName")).toString();
        if (!isPipelineIdentifier(pipeName)) {
            qWarning().noquote() << "[InternalPython] pipeline skipped, its name is not a Python identifier:"
                                 << LogLimits::printable(pipeName);
            continue;
        }
        if (!isBareFileName(templateName)) {
            qWarning().noquote() << "[InternalPython] pipeline" << pipeName
                                 << "skipped, template name refused:" << LogLimits::printable(templateName);
            continue;
        }
        const std::optional<QString> text = readTemplate(templateFolder + templateName);
        if (!text) {
            qWarning().noquote() << "[InternalPython] pipeline" << pipeName
                                 << "skipped, template not found:" << LogLimits::printable(templateName);
            continue;
        }
        QString block = *text;
        // pipeName is inserted unescaped; only names that passed isPipelineIdentifier reach this
        // point.
        block.replace(QLatin1String("#pipeName#"), pipeName);
        block.replace(QLatin1String("#pipes#"), functorList(generator.value(QStringLiteral("arguments")).toArray()));
        blocks.append(block);
        names.append(pipeName);
    }

    QString generators;
    // Each block is followed by CRLF.
    for (const QString &block : blocks)
        generators += block + QLatin1String("\r\n");
    // The dictionary is filled before the blocks are inserted, so a #pipeDictionnary# marker
    // inside a generator template stays as it is.
    program.replace(QLatin1String("#pipeDictionnary#"), dictionaryText(names));
    program.replace(QLatin1String("#generators#"), generators);
    // The escaped values are ASCII, but template text beyond ASCII is written in the local 8-bit
    // encoding.
    return program.toLocal8Bit();
}

} // namespace MathProgram
