/*
 * Tests the user-mode rules as plain functions: restored turns a mode read from settings into the
 * one used at start, inForce gives the mode shown given whether this run was unlocked,
 * bypassesLaserInterlock decides the interlock, and chosen resolves a mode request from the
 * current mode, the unlock state and the user's confirmation. In the rows shown, only SuperAdmin
 * together with this run's unlock opens the interlock.
 */
#include "UserModes.h"

#include <QtTest>

using namespace UserModes;

class TstUserModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A mode read back at start, then what it grants before and after an
    // unlock in this run.
    void restoredMode_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("restoredMode");
        QTest::addColumn<bool>("bypassesLocked");
        QTest::addColumn<bool>("bypassesUnlocked");
        QTest::newRow("normal") << 0 << int(Normal) << false << false;
        QTest::newRow("administrator") << 1 << int(Administrator) << false << false;
        // The user's own file can write 2: it comes back as administrator,
        // and even an unlock later in the run needs superAdmin chosen again.
        QTest::newRow("superAdmin") << 2 << int(Administrator) << false << false;
        // Values outside the three named modes come back unchanged and grant no bypass, locked or
        // unlocked.
        QTest::newRow("hand-edited 3") << 3 << 3 << false << false;
        QTest::newRow("hand-edited -1") << -1 << -1 << false << false;
    }

    void restoredMode()
    {
        QFETCH(int, stored);
        QFETCH(int, restoredMode);
        QFETCH(bool, bypassesLocked);
        QFETCH(bool, bypassesUnlocked);
        // Both interlock checks take the restored mode, so a stored 2 is already demoted before
        // the unlock is considered.
        const int mode = restored(stored);
        QCOMPARE(mode, restoredMode);
        QCOMPARE(bypassesLaserInterlock(mode, false), bypassesLocked);
        QCOMPARE(bypassesLaserInterlock(mode, true), bypassesUnlocked);
    }

    // Wherever a mode 2 comes from, it opens the interlock only with the
    // unlock of this run, and shows as administrator without it.
    void modeInForce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("bypasses");
        QTest::newRow("normal") << int(Normal) << false << int(Normal) << false;
        QTest::newRow("normal, unlocked") << int(Normal) << true << int(Normal) << false;
        QTest::newRow("administrator, unlocked") << int(Administrator) << true << int(Administrator) << false;
        // Without the unlock, a SuperAdmin mode is reported as Administrator and does not bypass
        // the interlock.
        QTest::newRow("superAdmin, locked") << int(SuperAdmin) << false << int(Administrator) << false;
        QTest::newRow("superAdmin, unlocked") << int(SuperAdmin) << true << int(SuperAdmin) << true;
        // An unknown value is passed through by inForce even when unlocked, and still grants
        // nothing.
        QTest::newRow("unknown 3, unlocked") << 3 << true << 3 << false;
    }

    void modeInForce()
    {
        QFETCH(int, mode);
        QFETCH(bool, unlocked);
        QFETCH(int, expected);
        QFETCH(bool, bypasses);
        QCOMPARE(inForce(mode, unlocked), expected);
        QCOMPARE(bypassesLaserInterlock(mode, unlocked), bypasses);
    }

    void chosenMode_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("expected");
        // Going down to Normal is granted at once, with no unlock and no confirmation.
        QTest::newRow("to normal") << int(SuperAdmin) << int(Normal) << true << false << int(Normal);
        // Raising Normal to Administrator depends on the confirmation alone; when it is declined
        // the current mode stays.
        QTest::newRow("normal to administrator, confirmed") << int(Normal) << int(Administrator) << false << true
                                                            << int(Administrator);
        QTest::newRow("normal to administrator, declined") << int(Normal) << int(Administrator) << false << false
                                                           << int(Normal);
        // Stepping down from SuperAdmin to Administrator needs no confirmation.
        QTest::newRow("superAdmin to administrator, no warning") << int(SuperAdmin) << int(Administrator) << true
                                                                 << false << int(Administrator);
        // SuperAdmin asked for while locked leaves the current mode as it was: Administrator here,
        // and Normal in the next row even though that request was confirmed.
        QTest::newRow("superAdmin, locked") << int(Administrator) << int(SuperAdmin) << false << false
                                            << int(Administrator);
        QTest::newRow("superAdmin, locked, from normal") << int(Normal) << int(SuperAdmin) << false << true
                                                         << int(Normal);
        // With this run's unlock, SuperAdmin is granted without any confirmation.
        QTest::newRow("superAdmin, unlocked") << int(Normal) << int(SuperAdmin) << true << false << int(SuperAdmin);
        // A requested value of -1 means no choice was made, so the current mode is kept whatever
        // the other flags say.
        QTest::newRow("no choice") << int(Administrator) << -1 << true << true << int(Administrator);
    }

    void chosenMode()
    {
        QFETCH(int, current);
        QFETCH(int, requested);
        QFETCH(bool, unlocked);
        QFETCH(bool, confirmed);
        QFETCH(int, expected);
        QCOMPARE(chosen(current, requested, unlocked, confirmed), expected);
    }
};

QTEST_APPLESS_MAIN(TstUserModes)
#include "tst_usermodes.moc"
