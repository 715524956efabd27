#include "PassDialog.h"

#include "AdminPassword.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace
{
int triesLeft = 4;

// The title bar's icon and buttons take about this much beside the title.
constexpr int titleBarButtonsWidth = 120;

// A message box sizes itself to its text: a title longer than that would be
// cut in the title bar, so the box is made wide enough for the title and the
// title bar's buttons.
void warnWithWholeTitle(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(title) + titleBarButtonsWidth;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
}
} // namespace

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
    if (triesLeft > 0 && checkPassword()) {
        QMessageBox::information(this, QStringLiteral("Password OK"), QStringLiteral("Unlock superadmin mode"),
                                 QMessageBox::Ok);
        emit pass(true);
        setResult(QDialog::Accepted);
        hide();
        return;
    }
    // A refused entry is not left in the field for the next try.
    ui->input_pass->clear();
    if (triesLeft < 2) {
        // The last try of the run: no new round of guesses until the program starts again.
        warnWithWholeTitle(this, QStringLiteral("Incorrect password"), QStringLiteral("No retry left !"));
        triesLeft = 0;
        emit pass(false);
        reject();
        return;
    }
    --triesLeft;
    warnWithWholeTitle(this, QStringLiteral("Incorrect password"),
                       QStringLiteral("Please retry ! \n ") + QString::number(triesLeft) +
                           QStringLiteral(" retry left. "));
}

void PassDialog::startNewRun()
{
    triesLeft = 4;
}
