#pragma once

#include "PdfReport.h"
#include "TestWaits.h"

#include <QSignalSpy>

// Waits for an export of the PDF report to end: true when it wrote its file;
// false when it failed, never began (null: the dialog was cancelled) or hung.
inline bool reportWritten(PdfReport *report)
{
    if (!report)
        return false;
    QSignalSpy finished(report, &PdfReport::finished);
    return finished.wait(TestWaits::endToEndMs) && finished.first().first().toBool();
}
