#pragma once

// What the window sets up for the light-source module type the board
// reports (0..9). Types 1, 5 and 9 carry a laser; 3 to 9 carry a memory
// whose source table fills the selector once read.
struct ModuleSetup {
    enum class Selector {
        Unchanged, // left as it is
        Laser,     // "None" and "Laser" (id 0)
        AskUV,     // the module-type dialog names the two sources
        FromTable, // the module's source table, once read
    };

    bool known = false; // 0..9; any other type changes nothing here
    bool laser = false; // the interlock applies
    int panelSources = 0;
    int readoutChannels = 0;
    Selector selector = Selector::Unchanged;
    bool readDescriptor = false;
    bool readSources = false;
    bool readReferences = false;
    bool autoCalibrationTab = false;

    static ModuleSetup forType(int type);
};
