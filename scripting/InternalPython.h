#pragma once
// Placeholder: interface used by the shell; replaced by the full internal math engine.

#include "BaseSpectrum.h"

#include <QString>
#include <QWidget>

// The internal math engine: runs the user's math pipelines as a background
// Python script and hands each processed spectrum back. Never shown; created
// without a parent and never deleted.
class InternalPython : public QWidget
{
    Q_OBJECT

public:
    InternalPython();
    ~InternalPython() override;

public Q_SLOTS:
    // Every pipeline gets a copy of the two arrays.
    void onNewCapture(BaseSpectrum spectrum);
    // Regenerates and restarts the engine script from the user's pipelines.
    void reload();

Q_SIGNALS:
    void newProcessedSpectrum(QString name, BaseSpectrum spectrum);
};
