#include "TypedValueSpinBox.h"

TypedValueSpinBox::TypedValueSpinBox(int typingBound, QWidget *parent) : QSpinBox(parent), upper(typingBound)
{
    setRange(0, typingBound);
    setKeyboardTracking(false);
}

void TypedValueSpinBox::setLimits(int min, int max)
{
    lower = min;
    upper = max;
}

void TypedValueSpinBox::stepBy(int steps)
{
    // The arrows stop at the source's limits, inside the wider typing range;
    // the base class takes the steps that remain (and selects the value, as
    // after any step).
    const int target = qBound(lower, value() + steps * singleStep(), upper);
    const int allowed = (target - value()) / singleStep();
    if (allowed != 0)
        QSpinBox::stepBy(allowed);
}

QAbstractSpinBox::StepEnabled TypedValueSpinBox::stepEnabled() const
{
    if (!isEnabled() || isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value() > lower)
        enabled |= StepDownEnabled;
    if (value() < upper)
        enabled |= StepUpEnabled;
    return enabled;
}
