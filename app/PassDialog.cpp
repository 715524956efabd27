#include "PassDialog.h"

#include "AdminPassword.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace
{
int triesLeft = 4;
}

PassDialog::PassDialog(QWidget *parent) : QDialog(parent), ui(new Form)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PassDialog"));
    resize(300, 100);
    ui->gridLayout = new QGridLayout(this);
    ui->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui->label = new QLabel(QCoreApplication::translate("PassDialog", "Password :"), this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->gridLayout->addWidget(ui->label, 0, 0);
    ui->input_pass = new QLineEdit(this);
    ui->input_pass->setObjectName(QStringLiteral("input_pass"));
    ui->input_pass->setMaxLength(99);
    ui->input_pass->setEchoMode(QLineEdit::Password);
    ui->input_pass->setClearButtonEnabled(true);
    ui->gridLayout->addWidget(ui->input_pass, 0, 1);
    ui->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->gridLayout->addWidget(ui->buttonBox, 1, 0, 1, 2);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PassDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The title is not translated.
    setWindowTitle(QStringLiteral("Enter password : "));
}

PassDialog::~PassDialog()
{
    delete ui;
}

int PassDialog::remainingTries()
{
    return triesLeft;
}

bool PassDialog::checkPassword()
{
    return AdminPassword::matches(AdminPassword::storedCheckValue(), ui->input_pass->text());
}

void PassDialog::accept()
{
    if (checkPassword()) {
        QMessageBox::information(this, QStringLiteral("Password OK"), QStringLiteral("Unlock superadmin mode"),
                                 QMessageBox::Ok);
        emit pass(true);
        setResult(QDialog::Accepted);
        hide();
        return;
    }
    if (triesLeft < 2) {
        QMessageBox::warning(this, QStringLiteral("Incorrect password"), QStringLiteral("No retry left !"),
                             QMessageBox::Ok);
        triesLeft = 4;
        emit pass(false);
        reject();
        return;
    }
    --triesLeft;
    QMessageBox::warning(this, QStringLiteral("Incorrect password"),
                         QStringLiteral("Please retry ! \n ") + QString::number(triesLeft) +
                             QStringLiteral(" retry left. "),
                         QMessageBox::Ok);
}
