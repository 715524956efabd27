/*
 * Maps a module type to the window's setup. Types outside 0..9 keep every default. Types 3 and up
 * read their memory and take the selector from its table, while types 1 and 2 fix their own source
 * count and selector.
 */
#include "ModuleSetup.h"

ModuleSetup ModuleSetup::forType(int type)
{
    ModuleSetup s;
    if (type < 0 || type > 9)
        return s;
    s.known = true;
    s.laser = type == 1 || type == 5 || type == 9;
    const bool withMemory = type >= 3;
    s.readDescriptor = withMemory;
    s.readSources = withMemory;
    // Type 8 skips the references and gets the auto-calibration tab.
    s.readReferences = withMemory && type != 8;
    s.autoCalibrationTab = type == 8;
    switch (type) {
    case 1:
        s.panelSources = 1;
        s.selector = Selector::Laser;
        break;
    case 2:
        s.panelSources = 2;
        s.selector = Selector::AskUV;
        break;
    case 3:
    case 7:
        // Placeholders until the module's source table arrives.
        s.panelSources = 8;
        s.readoutChannels = 4;
        break;
    default:
        break;
    }
    if (withMemory)
        s.selector = Selector::FromTable;
    return s;
}
