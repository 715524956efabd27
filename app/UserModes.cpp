/*
 * Maps a stored or requested user mode to the mode actually granted, using whether superAdmin was
 * unlocked in this run and whether the administrator warning was confirmed.
 */
#include "UserModes.h"

namespace UserModes
{

int restored(int stored)
{
    return stored == SuperAdmin ? Administrator : stored;
}

int inForce(int mode, bool superAdminUnlocked)
{
    return mode == SuperAdmin && !superAdminUnlocked ? Administrator : mode;
}

bool bypassesLaserInterlock(int mode, bool superAdminUnlocked)
{
    return mode == SuperAdmin && superAdminUnlocked;
}

int chosen(int current, int requested, bool superAdminUnlocked, bool administratorConfirmed)
{
    switch (requested) {
    case Normal:
        return Normal;
    case Administrator:
        // From administrator or superAdmin no confirmation is needed; from normal, an unconfirmed
        // request keeps normal.
        return current != Normal || administratorConfirmed ? Administrator : current;
    case SuperAdmin:
        return superAdminUnlocked ? SuperAdmin : current;
    default:
        return current;
    }
}

} // namespace UserModes
