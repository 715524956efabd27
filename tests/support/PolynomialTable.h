#pragma once

#include "MainWindow.h"
#include "ui_mainwindow.h"

#include <QTableWidget>

// The wavelength calibration page set to the polynomial method with two
// points, 350 + 0.1 x: pixel 100 at 360 nm, pixel 200 at 370 nm.
inline void fillTwoPolynomialRows(MainWindow &window)
{
    window.ui->CALRB2->setChecked(true);
    window.ui->WVCALCB->setCurrentIndex(1);
    window.ui->WVCALTB1->item(0, 0)->setText("1");
    while (window.ui->WVCALTB2->rowCount() < 2)
        window.addCalValue(-1);
    const char *cells[2][2] = {{"100", "360"}, {"200", "370"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            window.ui->WVCALTB2->item(row, column)->setText(cells[row][column]);
}
