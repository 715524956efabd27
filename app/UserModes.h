#pragma once

// What a user mode grants, decided in one place. superAdmin opens the laser
// interlock, so it counts only once its password was given in this run: a
// mode read back from the user's own settings never unlocks it. No widgets.
namespace UserModes
{

enum : int {
    Normal = 0,
    Administrator = 1,
    SuperAdmin = 2,
};

// The mode a start restores from the stored value: superAdmin comes back as
// administrator, so that the password is asked for again. Other values are
// kept as they are (an unknown value grants nothing).
int restored(int stored);

// The mode actually in force: superAdmin without an unlock in this run is
// administrator.
int inForce(int mode, bool superAdminUnlocked);

// Only a superAdmin unlocked in this run works without the laser interlock.
bool bypassesLaserInterlock(int mode, bool superAdminUnlocked);

// The mode after the settings dialog asked for `requested`:
// administrator needs the warning confirmed when coming from normal,
// superAdmin needs the unlock; a refused request keeps the current mode.
int chosen(int current, int requested, bool superAdminUnlocked, bool administratorConfirmed);

} // namespace UserModes
