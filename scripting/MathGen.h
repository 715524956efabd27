#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The user's pipeline description "math-gen.json" and the Python program
// "internalMath.py" generated from it and the templates. No widgets.

// The two files in the math folder (which is created when missing).
QString mathGenPath();
QString internalMathPath();

// Past this size a pipelines file or a template is refused unread (a few
// KiB are usual).
constexpr qint64 maxMathGenBytes = 4 * 1024 * 1024;

// A null document (empty root) when the file is missing, empty or broken;
// then "Parse failed" is logged. A folder, a pipe, a device or a file
// larger than maxMathGenBytes is logged as not read, and never waited for.
QJsonDocument loadJsonDocument(const QString &path);
// Root of the user's "math-gen.json".
QJsonObject readMathGen();
// Root of the template folder's "math-gen.json".
QJsonObject readTemplateCatalogue();
// "pipeName" of every generator of the user's file, in order.
QStringList pipelineNames();
// Replace the user's file; false (and logged) when it cannot be written whole.
bool writeMathGen(const QJsonObject &root);
// Rewrites the user's file without the generators of that exact "pipeName".
bool removeMathGenPipeline(const QString &name);

// Pieces of the program generator, kept apart so each rule can be checked.
namespace MathProgram
{

// The text of a Python string literal's body: backslash, both quotes and
// control characters escaped, anything beyond ASCII as \u or \U.
QString pythonStringContent(const QString &text);
// A name usable as a Python identifier (ASCII) that is not a keyword.
bool isPipelineIdentifier(const QString &name);
// A file name without any folder part ("..", "/" and "\" refused).
bool isBareFileName(const QString &name);

// "code" with "%1" replaced by the parameter's value: float in general
// format with six significant digits, int in decimal, bool as 1 or 0, str as
// string-literal content. Nothing for another type.
std::optional<QString> filledParameter(const QJsonObject &parameter);
// One function's "functor" with every parameter placeholder replaced.
QString expandFunctor(const QJsonObject &argument);
// The functions of a pipeline ordered by "pos" (0 .. n-1), joined by ",".
QString functorList(const QJsonArray &arguments);
// ["p1",p1],["p2",p2]
QString dictionaryText(const QStringList &names);

// The whole program from the user's description and the templates in
// templateFolder (ending with "/"). Nothing when the main template cannot be
// read; a generator whose template is missing, or whose name is not a usable
// identifier, is skipped with a log line.
std::optional<QByteArray> generate(const QJsonObject &root, const QString &templateFolder);

} // namespace MathProgram
