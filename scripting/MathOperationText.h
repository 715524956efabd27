#pragma once

#include "COperation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The saved form of the chart's math operations: entries joined by ";", each
// "1" or "0" (switch on or off), one character whose code is the kind
// (U+0000 derivative, U+0001 binary, U+0002 custom), then the name. No widgets.
namespace MathOperationText
{

extern const QStringList mathOperators;   // "+", "-", "*", "/"
extern const QStringList mathDerivatives; // "d/dx", "d²/dx²"

QString entry(bool enabled, int kind, const QString &name);
QString join(const QStringList &entries);

// A record from one saved entry: switch, kind, name and the operands found
// again from the name. Nothing for an empty entry. A custom operation always
// comes back switched on.
std::optional<COperation> parse(const QString &entry);

// Binary: the first operator that cuts the name into exactly two parts.
void splitBinaryName(COperation &op);
// Derivative: the first derivative found in the name and the text inside
// its brackets.
void splitDerivativeName(COperation &op);

// The saved text in the application's settings ("Transform", "Math",
// "savedOperations"); empty when missing. False when it could not be stored.
QString readSaved();
bool writeSaved(const QString &text);

} // namespace MathOperationText
