#pragma once

#include <QString>

class QWidget;

// Base of every module tab. Modules fill the members inline; the only
// virtual operation is the destructor.
class IModule
{
public:
    virtual ~IModule() = 0;

    QString title;       // the tab title; set by the main window after construction
    bool active = false; // true while the module's tab is current; written only by the tab host
};

inline IModule::~IModule() = default;

// The part of a module that the tab host handles. Module classes derive
// QWidget first and IModuleGui second; inside them a bare `parent` is
// ambiguous with QObject::parent(), so write IModuleGui::parent or
// QObject::parent().
class IModuleGui : public IModule
{
public:
    QWidget *parent = nullptr; // the widget given to the module's constructor; not owned
    QWidget *page = nullptr;   // the widget the tab shows: the module itself
};
