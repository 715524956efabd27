#pragma once

#include "FileDialogs.h"

#include <QString>

#include <utility>

// File dialogs whose open dialog always "chooses" one name (empty: cancelled).
class FixedFileDialogs : public FileDialogs
{
public:
    explicit FixedFileDialogs(QString name) : name(std::move(name)) {}
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return name; }

private:
    QString name;
};
