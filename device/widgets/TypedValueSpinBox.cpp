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
    const int target = qBound(lower, value() + steps * singleStep(), upper);
    if (target != value())
        setValue(target);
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
