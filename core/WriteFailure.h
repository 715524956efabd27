#pragma once

#include <QString>

// Why a file cannot be written at a path, told to the user beside "not
// saved": the folder is missing or closed to this user, the file is
// read-only or not a file, the disk is full.
namespace WriteFailure
{

// The reason, as a sentence, looked up at path as it is now; empty when
// none of them holds (the failure then says no more than that).
QString reason(const QString &path);

} // namespace WriteFailure
