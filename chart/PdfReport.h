#pragma once

#include "ParallelGraphs.h"

#include <QByteArray>
#include <QObject>
#include <QPicture>
#include <QString>
#include <QStringList>

class QThreadPool;

// The one-page A4 analysis report: a title over the logo, the chart, and a
// table of labels beside their texts. Painted and written on a worker
// thread, so that a slow disk or a loaded machine never holds the window.
class PdfReport : public QObject
{
    Q_OBJECT

public:
    struct Page {
        QString title;
        QStringList labels; // labels[i] beside texts[i]
        QStringList texts;
        QString logoFile; // read on the worker
        // The chart's drawing commands, scaled onto the page from its
        // bounding rect; a worker replays them, so nobody else may.
        QPicture chart;
    };

    // Its work runs on pool's threads; it deletes itself once finished.
    PdfReport(QThreadPool &pool, QObject *parent);
    ~PdfReport() override;

    // Paints page and writes it to fileName beside the file it replaces (a
    // failed write leaves a report already of that name whole).
    void write(Page page, QString fileName);
    // Ends the export as failed: there is nothing to write.
    void fail();
    // The file write() was asked to write; empty before.
    QString fileName() const { return target; }

    // The page as a PDF document; empty when it could not be painted.
    // Needs no GUI thread.
    static QByteArray pdf(const Page &page);

Q_SIGNALS:
    // From the event loop, once the file is written or could not be.
    void finished(bool written);

private:
    // Tells the outcome from the event loop, then goes; any thread.
    void finish(bool written);

    QString target;
    BackgroundTasks tasks; // waited for before it goes
};
