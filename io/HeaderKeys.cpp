/*
 * Keeps one static list of spellings per header key, English first, then French and German.
 * written takes the first entry, and lineHas searches a line for any entry.
 */
#include "HeaderKeys.h"

namespace HeaderKeys
{

const QStringList &spellings(Key key)
{
    // What the French and German versions wrote; fixed, as those files are.
    static const QStringList excitation{QStringLiteral("Excitation mode"), QStringLiteral("Mode d'excitation"),
                                        QStringLiteral("Anregungsart")};
    static const QStringList xUnit{QStringLiteral("X unit"), QStringLiteral("Unit\u00e9 X"),
                                   QStringLiteral("X-Einheit")};
    static const QStringList yUnit{QStringLiteral("Y unit"), QStringLiteral("Unit\u00e9 Y"),
                                   QStringLiteral("Y-Einheit")};
    static const QStringList raman{QStringLiteral("Raman Wavelength (nm)"),
                                   QStringLiteral("Longueur d'onde Raman (nm)"),
                                   QStringLiteral("Raman-Wellenl\u00e4nge (nm)")};
    // RamanWavelength breaks out to the return below the switch, which also answers any value
    // outside the enum.
    switch (key) {
    case Key::ExcitationMode:
        return excitation;
    case Key::XUnit:
        return xUnit;
    case Key::YUnit:
        return yUnit;
    case Key::RamanWavelength:
        break;
    }
    return raman;
}

QString written(Key key)
{
    return spellings(key).first();
}

bool lineHas(const QString &line, Key key)
{
    // A plain case-sensitive substring search, so the key may stand anywhere in the line, for
    // example after a comment sign or before a value.
    for (const QString &spelling : spellings(key)) {
        if (line.contains(spelling))
            return true;
    }
    return false;
}

} // namespace HeaderKeys
