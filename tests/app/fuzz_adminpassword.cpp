// Feeds the superAdmin check value parser arbitrary text, as a hand-edited
// system settings file may hold. Whatever it accepts must be within its
// limits and read back the same from its own text; no password is derived
// (an accepted value may ask for millions of iterations).
#include "AdminPassword.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const std::optional<AdminPassword::CheckValue> parsed = AdminPassword::parse(text);
    if (!parsed)
        return 0;
    check(parsed->iterations >= 1 && parsed->iterations <= 10000000);
    check(!parsed->salt.isEmpty());
    check(parsed->digest.size() == 32);
    const std::optional<AdminPassword::CheckValue> again = AdminPassword::parse(AdminPassword::format(*parsed));
    check(again && again->iterations == parsed->iterations && again->salt == parsed->salt &&
          again->digest == parsed->digest);
    return 0;
}
