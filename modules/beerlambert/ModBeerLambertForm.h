/*
 * Holds a pointer to each widget of the Beer-Lambert tab. Each pointer stays null until setupUi
 * builds the form, and forward declarations are enough because this header only stores pointers.
 */
#pragma once

class BeerLambertChart;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class Switch;

// The Beer-Lambert tab's form. Widgets belong to the form's widget; their
// object names connect the module's on_... slots.
class Ui_ModBeerLambert
{
public:
    // Must run before any member below is used, since every pointer is null until this call fills
    // it.
    void setupUi(QWidget *form);

    QGroupBox *groupBox_2 = nullptr;
    QLabel *label_3 = nullptr;
    QCheckBox *CBDARK = nullptr;
    QLabel *label_4 = nullptr;
    QCheckBox *CBREF = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *SPLAMBDA = nullptr;
    QPushButton *PBCAPTEST = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *LE_UNIT = nullptr;
    QTableWidget *TW1 = nullptr;
    QLabel *label = nullptr;
    QLabel *LBEQ = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *LBR2 = nullptr;
    QTableWidget *TW2 = nullptr;
    QTabWidget *R = nullptr;
    QWidget *tab_captures = nullptr;
    QWidget *tab_regression = nullptr;
    // A Switch, unlike the QCheckBox type of CBDARK and CBREF, so code that reads it cannot treat
    // it as one.
    Switch *CBSM = nullptr;
    QPushButton *CAP_PBCLEAR = nullptr;
    QPushButton *CAP_PBREPLOT = nullptr;
    BeerLambertChart *CAP_GV = nullptr;
    QPushButton *REG_PBCLEAR = nullptr;
    QPushButton *REG_PBREPLOT = nullptr;
    BeerLambertChart *REG_GV = nullptr;
};
