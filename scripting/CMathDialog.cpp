#include "CMathDialog.h"

#include "COperation.h"

CMathDialog::CMathDialog(QWidget *parent, int) : QWidget(parent)
{
}

CMathDialog::~CMathDialog()
{
    qDeleteAll(operations);
}

void CMathDialog::setOperations(QStringList)
{
}

void CMathDialog::setSpectrumNames(QStringList)
{
}

QList<COperation *> CMathDialog::getOperations()
{
    return operations;
}

QString CMathDialog::operationsToString() const
{
    return QString();
}
