#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Turns the module-type dialog's answer into the sources of a module without
// memory: the text is split at every "/" (empty parts kept), one leading blank
// of each part is dropped, and the parts get the ids 0, 1, ... in order.
namespace ModuleTypeChoice
{

// Empty for an empty text: the selector is then left as it was.
QList<QPair<int, QString>> sourcesFromText(const QString &text);

} // namespace ModuleTypeChoice
