/*
 * Shows message boxes and dialogs without blocking through open(); each window deletes itself when
 * closed.
 */
#include "OpenMessage.h"

#include <QDialog>

namespace OpenMessage
{

QMessageBox *show(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    show(box);
    return box;
}

void show(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace OpenMessage
