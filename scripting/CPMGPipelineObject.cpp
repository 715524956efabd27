/*
 * Builds one pipeline row widget: a wide name button, then narrow settings and remove buttons,
 * with icons picked by theme. The name and settings buttons both lead to requestSettingsChange,
 * and the remove button leads to requestDeletion. Each signal carries the name given at
 * construction, so a listener can tell rows apart without asking for the sender.
 */
#include "CPMGPipelineObject.h"

#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

CPMGPipelineObject::CPMGPipelineObject(QString name, int theme, QWidget *parent)
    : QWidget(parent), functionName(name), nameBtn(new QPushButton(name, this)), settingsBtn(new QPushButton(this)),
      removeBtn(new QPushButton(this))
{
    const bool light = theme == 1;
    settingsBtn->setIcon(QIcon(light ? QStringLiteral(":/img/img/icon_settings_light.ico")
                                     : QStringLiteral(":/img/img/icon_settings_dark.ico")));
    removeBtn->setIcon(QIcon(light ? QStringLiteral(":/img/img/icon_clear_light.png")
                                   : QStringLiteral(":/img/img/icon_clear_dark.png")));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    grid->addWidget(nameBtn, 0, 0);
    grid->addWidget(settingsBtn, 0, 1);
    grid->addWidget(removeBtn, 0, 2);
    // Stretch 4:1:1 gives the name button two thirds of the row's spare width.
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    // Connected to pressed rather than clicked, so the signal fires as soon as the button goes
    // down.
    connect(nameBtn, &QPushButton::pressed, this, &CPMGPipelineObject::requestSettingsChanged);
    connect(settingsBtn, &QPushButton::pressed, this, &CPMGPipelineObject::requestSettingsChanged);
    connect(removeBtn, &QPushButton::pressed, this, &CPMGPipelineObject::requestDelete);
}

CPMGPipelineObject::~CPMGPipelineObject() = default;

void CPMGPipelineObject::requestSettingsChanged()
{
    emit requestSettingsChange(functionName);
}

void CPMGPipelineObject::requestDelete()
{
    emit requestDeletion(functionName);
}
