#pragma once

// Holding and cancelling the file work that runs on a worker behind a
// progress dialog, so that a test sees what happens meanwhile.

#include "TimelapseFileTask.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

// Workers wait before they begin while this lives.
struct HeldFileWork {
    HeldFileWork() { TimelapseFileTask::holdWorkForTests(true); }
    ~HeldFileWork() { release(); }
    void release() { TimelapseFileTask::holdWorkForTests(false); }
};

// Clicks Cancel on the progress dialog of that name below parent, as a user
// would; false when there is no such dialog.
inline bool clickCancel(const QObject &parent, const char *dialogName)
{
    const auto *progress = parent.findChild<QProgressDialog *>(QLatin1String(dialogName));
    auto *button = progress ? progress->findChild<QPushButton *>() : nullptr;
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}
