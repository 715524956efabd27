#pragma once

#include <QString>

// Why a file cannot be written at a path, told to the user beside "not
// saved": the folder is missing or closed to this user, the file is
// read-only or not a file, the disk is full, or the name is a link another
// user made in a shared folder, which a save does not follow.
namespace WriteFailure
{

// The reason, as a sentence, looked up at path as it is now; empty when
// none of them holds (the failure then says no more than that).
QString reason(const QString &path);

// failure (the usual "not saved" text), then on a line of its own the reason
// why the file at path could not be written, when one is known.
QString withReason(const QString &failure, const QString &path);

} // namespace WriteFailure
