/*
 * Encodes math operations as saved text and reads them back, and stores that text in the
 * application settings. entry builds one record and join links records into one text. parse turns
 * one record back into a COperation and then recovers the operands from its name with
 * splitBinaryName or splitDerivativeName. readSaved and writeSaved move the whole joined text in
 * and out of QSettings under one key.
 */
#include "MathOperationText.h"

#include <QSettings>

namespace MathOperationText
{

const QStringList mathOperators{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")};
const QStringList mathDerivatives{QStringLiteral("d/dx"), QStringLiteral("d²/dx²")};

QString entry(bool enabled, int kind, const QString &name)
{
    // The kind is stored as one UTF-16 code unit. parse reads 0 as derivative, 1 as binary and any
    // other code as custom.
    return QString(enabled ? QLatin1Char('1') : QLatin1Char('0')) + QChar(char16_t(kind)) + name;
}

QString join(const QStringList &entries)
{
    return entries.join(QLatin1Char(';'));
}

std::optional<COperation> parse(const QString &entry)
{
    if (entry.isEmpty())
        return std::nullopt;
    COperation op;
    op.enabled = entry.at(0) == QLatin1Char('1');
    // An entry with only the switch character has no kind character, so the default 2 makes it
    // custom.
    const ushort kindChar = entry.size() > 1 ? entry.at(1).unicode() : 2;
    op.kind = kindChar == 0 ? COperation::Derivative : kindChar == 1 ? COperation::Binary : COperation::CustomPipeline;
    op.name = entry.mid(2);
    if (op.kind == COperation::Binary)
        splitBinaryName(op);
    else if (op.kind == COperation::Derivative)
        splitDerivativeName(op);
    else
        op.enabled = true;
    return op;
}

void splitBinaryName(COperation &op)
{
    for (const QString &operatorText : mathOperators) {
        const QStringList parts = op.name.split(operatorText);
        // A name that holds one operator twice, such as "a-b-c", gives three parts and is skipped,
        // so a later operator may still cut it. With no match, the operands stay empty.
        if (parts.size() == 2) {
            op.operandA = parts.at(0);
            op.operandB = parts.at(1);
            op.operatorText = operatorText;
            return;
        }
    }
}

void splitDerivativeName(COperation &op)
{
    for (const QString &derivative : mathDerivatives) {
        const int at = op.name.indexOf(derivative);
        if (at < 0)
            continue;
        op.derivative = derivative;
        const int start = at + derivative.size() + 1; // after "["
        // Example "d/dx[y]": at is 0, start is 0+4+1 = 5, and the length is 7-1-5 = 1, giving "y".
        // The last character, taken as "]", is dropped, and qMax keeps the length from going
        // negative.
        op.unaryOperand = op.name.mid(start, qMax(0, op.name.size() - 1 - start));
        return;
    }
}

namespace
{

const QString savedKey = QStringLiteral("Transform/Math/savedOperations");

} // namespace

QString readSaved()
{
    return QSettings().value(savedKey).toString();
}

bool writeSaved(const QString &text)
{
    QSettings settings;
    settings.setValue(savedKey, text);
    // sync writes now, so status() can report a store that failed.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace MathOperationText
