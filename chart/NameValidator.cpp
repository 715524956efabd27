/*
 * Refuses any text in which the stored pattern finds a match and accepts all other text unchanged.
 */
#include "NameValidator.h"

NameValidator::NameValidator(const QRegularExpression &pattern, QObject *parent) : QValidator(parent), pattern(pattern)
{
}

QValidator::State NameValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    return pattern.match(input).hasMatch() ? Invalid : Acceptable;
}
