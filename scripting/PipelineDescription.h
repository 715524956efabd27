#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The JSON side of the pipeline editor: look-ups in the template catalogue
// and the user's file, and the edits of one pipeline description. Texts are
// compared exactly; when several entries match, the last one wins; no match
// gives an empty object. No widgets.

// The user's root, or {"templateName": "math-template.tpt", "generators": []}
// when there is none yet.
QJsonObject readUserMathGen();
QStringList templateNames(const QJsonObject &catalogue);
QJsonObject findTemplate(const QString &name, const QJsonObject &catalogue);
// "arg_name" of every entry of "arguments", in order.
QStringList argumentNames(const QJsonObject &object);
QJsonObject findTemplateArgument(const QString &argName, const QJsonObject &object);
QJsonObject findUserPipeline(const QString &pipeName);

namespace PipelineDescription
{

// {"templateName": "", "pipeName": "", "arguments": []}
QJsonObject empty();
// Appends the template's function of that name with "pos" := the number of
// functions before it; false when the template has no such function.
bool addArgument(QJsonObject &description, const QJsonObject &templateObject, const QString &argName);
// Drops every function of that name and renumbers the others 0 .. n-1 in
// their pipeline order, so none falls out of the generated program.
void removeArgument(QJsonObject &description, const QString &argName);
// Every function of that name becomes function, each keeping its own "pos".
void replaceArgument(QJsonObject &description, const QString &argName, const QJsonObject &function);
// The description named name (or "default" when empty) merged into root:
// replaces every generator of that name, or is appended.
QJsonObject merged(QJsonObject root, QJsonObject description, const QString &name);

} // namespace PipelineDescription
