#pragma once

#include <QSpinBox>
#include <QTimer>

// A spin box for a value the board takes. A typed value is reported once it
// is complete (Enter, the focus leaving, or a pause in typing), never digit
// by digit on its way; any number up to the typing bound can be typed, so
// that the owner can refuse one past the limits and say so instead of the
// box silently dropping the last digit. The arrows stop at the limits.
class TypedValueSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    static constexpr int pauseMs = 800;

    explicit TypedValueSpinBox(int typingBound, QWidget *parent = nullptr);

    void setLimits(int min, int max);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    QTimer pause;
    int lower = 0;
    int upper = 0;
};
