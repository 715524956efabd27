#pragma once

#include <QMessageBox>

class QDialog;

// Shows a message without waiting for it to be read: the caller returns at
// once, so no event loop runs under a read or completion handler that tells
// the user something. The window deletes itself when closed.
namespace OpenMessage
{

// Window-modal to parent when there is one; returns the window, owned by itself.
QMessageBox *show(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent);
// The same for a dialog made by the caller (parentless or not).
void show(QDialog *dialog);

} // namespace OpenMessage
