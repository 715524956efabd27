#pragma once

#include <QSpinBox>

// A spin box for a value the board takes. A typed value is reported once the
// user finishes it (Enter, or the focus leaving), never digit by digit on its
// way nor on a pause in typing; the arrows report each step. Any number up to
// the typing bound can be typed, so that the owner can refuse one past the
// limits and say so instead of the box silently dropping the last digit. The
// arrows stop at the limits.
class TypedValueSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit TypedValueSpinBox(int typingBound, QWidget *parent = nullptr);

    void setLimits(int min, int max);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int lower = 0;
    int upper = 0;
};
