#pragma once

#include <QCoreApplication>
#include <QString>

// The names main() gives the application, so that the code under test and
// the test itself open the same default QSettings store. Including this
// header sets them as soon as the test's application object exists, before
// initTestCase and before anything reads settings.
inline void useApplicationSettingsNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brevant"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltranova"));
}
Q_COREAPP_STARTUP_FUNCTION(useApplicationSettingsNames)
