/*
 * Each method hands its arguments straight to the matching static QFileDialog function or to
 * QDialog::exec and returns its result. Because every method is virtual, a derived class can
 * return answers without opening a window.
 */
#include "FileDialogs.h"

#include <QDialog>
#include <QFileDialog>

FileDialogs::~FileDialogs() = default;

QString FileDialogs::openFileName(QWidget *parent, const QString &title, const QString &directory,
                                  const QString &filters)
{
    return QFileDialog::getOpenFileName(parent, title, directory, filters);
}

QString FileDialogs::saveFileName(QWidget *parent, const QString &title, const QString &proposed,
                                  const QString &filters, QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, title, proposed, filters, selectedFilter);
}

QString FileDialogs::existingDirectory(QWidget *parent, const QString &title)
{
    // Opens with no starting folder and lists folders only.
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

int FileDialogs::exec(QDialog &dialog)
{
    return dialog.exec();
}
