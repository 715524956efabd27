#pragma once

#include <QString>
#include <QStringList>

// The keys of the spectrum file headers that readers look for. Files are
// written with the English key; earlier versions wrote the key in the
// interface language, so a reader accepts the key of every shipped language
// whatever the current one.
namespace HeaderKeys
{

enum class Key { ExcitationMode, XUnit, YUnit, RamanWavelength };

// The key as files are written: English.
QString written(Key key);
// The key in English, French and German.
const QStringList &spellings(Key key);
// True when the line holds the key in any of its spellings (case matters).
bool lineHas(const QString &line, Key key);

} // namespace HeaderKeys
