#include "RamanCalibrationEngine.h"

RamanCalibrationEngine::RamanCalibrationEngine(QObject *parent) : QObject(parent)
{
}

RamanCalibrationEngine::~RamanCalibrationEngine() = default;

void RamanCalibrationEngine::onDevParamsChanged(OrlaParams)
{
}

void RamanCalibrationEngine::onNewCapture(const Spectrum::SpectrumBaseObject &)
{
}
