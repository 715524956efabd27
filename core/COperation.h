#pragma once

#include <QString>

class QLabel;
class QPushButton;
class Switch;

// One math operation of the chart: a binary operation between two spectra,
// a derivative of one spectrum, or a custom pipeline of the math engine.
// The widget pointers belong to the row of the math dialog that edits the
// record; copies held by the chart's computed spectra leave them empty.
// Core never dereferences them.
struct COperation {
    enum Kind : int {
        Derivative = 0,
        Binary = 1,
        CustomPipeline = 2,
    };

    QLabel *label = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *settingsButton = nullptr;
    Switch *enableSwitch = nullptr;

    QString name; // binary "A+B", derivative "d/dx[A]", custom: the pipeline name
    bool enabled = false;
    int kind = Binary;    // a new record starts as binary
    QString operandA;     // binary only
    QString operandB;     // binary only
    QString operatorText; // binary only: "+", "-", "*" or "/"
    QString unaryOperand; // derivative only
    QString derivative;   // derivative only: "d/dx" or "d²/dx²"
};
