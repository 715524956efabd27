/*
 * Data-driven Qt tests for the ConnectionRules free functions: how a RALL dump is judged, which
 * firmware versions need a warning or change the handshake's commands, which exposure and gain the
 * handshake sends, what each supervision tick does, the status and mode label texts and styles,
 * and when the physio poll may run. Each check is a pair of slots. The _data slot builds a table
 * of rows, and the slot of the same name fetches one row's columns and compares the result of a
 * single call with them.
 */
#include "AnswerParsers.h"
#include "ConnectionRules.h"
#include "DeviceCommandSet.h"

#include <QtTest>

using namespace ConnectionRules;

// QTest columns hold their values in QVariant, so each enum used as a column type has to be
// declared as a metatype first.
Q_DECLARE_METATYPE(ConnectionState)
Q_DECLARE_METATYPE(RallOutcome)
Q_DECLARE_METATYPE(SupervisionAction)

namespace
{

// Builds a dump of n identical lines, each "1000" unless text is given; n of zero or less gives an
// empty list. For example, lines(20) + lines(1, "BAT 3.9") is 21 lines whose last one is the BAT
// line.
QList<QByteArray> lines(int n, const QByteArray &text = "1000")
{
    QList<QByteArray> list;
    for (int i = 0; i < n; ++i)
        list << text;
    return list;
}

} // namespace

// Needed for the recordSensor column, where an empty optional means the record names no sensor.
Q_DECLARE_METATYPE(std::optional<int>)

class TstConnectionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rallCollection_data();
    void rallCollection();
    void firmwareRules_data();
    void firmwareRules();
    void firmwareWarningText();
    void exposureAndGainOfTheHandshake_data();
    void exposureAndGainOfTheHandshake();
    void supervision_data();
    void supervision();
    void statusLabel_data();
    void statusLabel();
    void modeLabel_data();
    void modeLabel();
    void physioPoll_data();
    void physioPoll();
};

// The rows fix the rules. With ANSWER seen, 19 or 20 lines are parsed and 18 are retried, while a
// timeout is retried even with 20 lines. A dump is accepted without parameters when its first line
// is "recu ..." or its last line is a BAT line, even after ANSWER with 21 lines. A BAT line that
// comes only first does not count.
void TstConnectionRules::rallCollection_data()
{
    QTest::addColumn<bool>("endedWithAnswer");
    QTest::addColumn<QList<QByteArray>>("dump");
    QTest::addColumn<RallOutcome>("outcome");

    QTest::newRow("19 lines and ANSWER") << true << lines(19) << RallOutcome::Parse;
    QTest::newRow("20 lines and ANSWER") << true << lines(20) << RallOutcome::Parse;
    QTest::newRow("18 lines") << true << lines(18) << RallOutcome::Retry;
    QTest::newRow("20 lines, timed out") << false << lines(20) << RallOutcome::Retry;
    QTest::newRow("nothing at all") << false << QList<QByteArray>() << RallOutcome::Retry;
    QTest::newRow("BAT lines only") << false << lines(4, "BAT 4.00") << RallOutcome::AcceptWithoutParameters;
    QTest::newRow("first line recu") << false << QList<QByteArray>{"recu RALL", "x"}
                                     << RallOutcome::AcceptWithoutParameters;
    QTest::newRow("BAT last of 21 lines")
        << true << lines(20) + lines(1, "BAT 3.9") << RallOutcome::AcceptWithoutParameters;
    QTest::newRow("BAT only first") << false << QList<QByteArray>{"BAT 4.00", "x"} << RallOutcome::Retry;
}

void TstConnectionRules::rallCollection()
{
    QFETCH(bool, endedWithAnswer);
    QFETCH(QList<QByteArray>, dump);
    QFETCH(RallOutcome, outcome);
    QCOMPARE(judgeRallCollection(endedWithAnswer, dump), outcome);
}

// Version thresholds as the rows show them: 20 allows captures without GADV but 24 does not; the
// gain goes out as WVA7 up to 41 and as SGDB from 42; the separator before GADV is LF up to 59 and
// CR LF from 60; the warning holds through 117 and stops at 118. The neighbouring rows 41/42,
// 59/60 and 117/118 each sit on one boundary.
void TstConnectionRules::firmwareRules_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("capturesAllowed");
    QTest::addColumn<QByteArray>("gainWord");
    QTest::addColumn<QByteArray>("separator");

    QTest::newRow("20: warned, captures without GADV") << 20 << true << true << QByteArray("WVA7") << QByteArray("\n");
    QTest::newRow("24: waits for GADV") << 24 << true << false << QByteArray("WVA7") << QByteArray("\n");
    QTest::newRow("41: WVA7") << 41 << true << false << QByteArray("WVA7") << QByteArray("\n");
    QTest::newRow("42: SGDB") << 42 << true << false << QByteArray("SGDB") << QByteArray("\n");
    QTest::newRow("59: answers end in LF") << 59 << true << false << QByteArray("SGDB") << QByteArray("\n");
    QTest::newRow("60: CR LF") << 60 << true << false << QByteArray("SGDB") << QByteArray("\r\n");
    QTest::newRow("117: still warned") << 117 << true << false << QByteArray("SGDB") << QByteArray("\r\n");
    QTest::newRow("118: no warning") << 118 << false << false << QByteArray("SGDB") << QByteArray("\r\n");
}

void TstConnectionRules::firmwareRules()
{
    QFETCH(int, firmware);
    QFETCH(bool, warning);
    QFETCH(bool, capturesAllowed);
    QFETCH(QByteArray, gainWord);
    QFETCH(QByteArray, separator);

    QCOMPARE(needsFirmwareWarning(firmware), warning);
    QCOMPARE(handshakeAllowsCaptures(firmware), capturesAllowed);
    // The first value, 100, is the exposure. Whatever the firmware, the first command is the plain
    // SINT encoding of 100, and only the gain command's word changes.
    const QVector<QByteArray> commands = handshakeExposureGainCommands({100, 2.0f}, firmware);
    QCOMPARE(commands.size(), 2);
    QCOMPARE(commands[0], DeviceCommandSet::encodeSINT(100));
    // Only the four-character prefix is checked. On failure the line is printed in hex, because
    // the gain bytes that follow the word may not be printable.
    QVERIFY2(commands[1].startsWith(gainWord), commands[1].toHex().constData());
    QCOMPARE(separatorBeforeGadv(firmware), separator);
}

void TstConnectionRules::firmwareWarningText()
{
    QCOMPARE(ConnectionRules::firmwareWarningText(),
             QStringLiteral("The device has a firmware version that is too old \nfor this version of Veltranova. "
                            "Please update to V118 or later"));
    // parameterRequests() is checked in this slot too: four requests in this order, each ending in
    // CR LF.
    QCOMPARE(parameterRequests(), (QVector<QByteArray>{"GBLV\r\n", "GSWC\r\n", "GSOC\r\n", "GADE\r\n"}));
}

void TstConnectionRules::exposureAndGainOfTheHandshake_data()
{
    QTest::addColumn<bool>("keepUserSettings");
    QTest::addColumn<float>("recordGain");
    QTest::addColumn<QString>("userGain");
    QTest::addColumn<std::optional<int>>("recordSensor");
    QTest::addColumn<int>("knownSensor");
    QTest::addColumn<quint32>("exposure");
    QTest::addColumn<float>("gain");

    const std::optional<int> none;
    QTest::newRow("the record's values") << false << 2.0f << "3.5" << none << 0 << 100u << 2.0f;
    QTest::newRow("the user's edits") << true << 2.0f << "3.5" << none << 0 << 250u << 3.5f;
    // Save holds the gain to 2..15 (0..30 for sensors 2 and 3): so does the handshake.
    QTest::newRow("record's gain 1 raised to 2") << false << 1.0f << "3.5" << none << 0 << 100u << 2.0f;
    QTest::newRow("user's gain 20 lowered to 15") << true << 2.0f << "20" << none << 0 << 250u << 15.0f;
    QTest::newRow("user's gain 20 on sensor 2") << true << 2.0f << "20" << std::optional<int>(2) << 0 << 250u << 20.0f;
    QTest::newRow("gain 1 on sensor 3 stays") << false << 1.0f << "3.5" << std::optional<int>(3) << 0 << 100u << 1.0f;
    QTest::newRow("record names its sensor: it wins") << false << 1.0f << "3.5" << std::optional<int>(1) << 2 << 100u
                                                      << 2.0f;
    QTest::newRow("record names none: the known sensor") << true << 2.0f << "20" << none << 2 << 250u << 20.0f;
}

void TstConnectionRules::exposureAndGainOfTheHandshake()
{
    QFETCH(bool, keepUserSettings);
    QFETCH(float, recordGain);
    QFETCH(QString, userGain);
    QFETCH(std::optional<int>, recordSensor);
    QFETCH(int, knownSensor);
    QFETCH(quint32, exposure);
    QFETCH(float, gain);

    AnswerParsers::GinfRecord record;
    record.firmwareVersion = 118;
    record.integrationTimeMs = 100;
    record.gain = recordGain;
    record.sensorType = recordSensor;
    // The user's exposure and gain are passed as text; the rows show them used only when
    // keepUserSettings is true.
    const ExposureGain values =
        handshakeExposureGain(record, keepUserSettings, userGain, QStringLiteral("250"), knownSensor);
    QCOMPARE(values.exposureMs, exposure);
    QCOMPARE(values.gain, gain);
}

// Only a lost port on a Ready link reports the loss. A lost port while Busy or NotConnected
// reopens without a report, and a port that is still present starts a connection only from
// NotConnected.
void TstConnectionRules::supervision_data()
{
    QTest::addColumn<bool>("portLost");
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<SupervisionAction>("action");

    QTest::newRow("plugged in") << false << ConnectionState::NotConnected << SupervisionAction::StartConnection;
    QTest::newRow("connected") << false << ConnectionState::Ready << SupervisionAction::None;
    QTest::newRow("handshake running") << false << ConnectionState::Busy << SupervisionAction::None;
    QTest::newRow("unplugged while idle") << true << ConnectionState::Ready << SupervisionAction::ReportLossAndReopen;
    QTest::newRow("unplugged while busy: no reset") << true << ConnectionState::Busy << SupervisionAction::Reopen;
    QTest::newRow("still unplugged") << true << ConnectionState::NotConnected << SupervisionAction::Reopen;
}

void TstConnectionRules::supervision()
{
    QFETCH(bool, portLost);
    QFETCH(ConnectionState, state);
    QFETCH(SupervisionAction, action);
    QCOMPARE(superviseTick(portLost, state), action);
}

// Each row checks the text and the colours of both themes. The connecting flag turns Ready and
// Busy into an orange "connecting" but gives way to NotConnected. The updating flag turns Ready
// into an orange "updating firmware". The light theme's shades (#c00000, green, #b35900) stand
// where the dark theme has brighter ones.
void TstConnectionRules::statusLabel_data()
{
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<bool>("updating");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("darkColour");
    QTest::addColumn<QString>("lightColour");

    QTest::newRow("disconnected") << ConnectionState::NotConnected << false << false << "disconnected"
                                  << "#ff6060"
                                  << "#c00000";
    QTest::newRow("connected") << ConnectionState::Ready << false << false << "connected"
                               << "#40d050"
                               << "green";
    QTest::newRow("busy") << ConnectionState::Busy << false << false << "busy"
                          << "orange"
                          << "#b35900";
    // The link is ready for the handshake's own requests long before the
    // board is: never green until the handshake has completed.
    QTest::newRow("identity in, handshake still running") << ConnectionState::Ready << true << false << "connecting"
                                                          << "orange"
                                                          << "#b35900";
    QTest::newRow("handshake starting") << ConnectionState::Busy << true << false << "connecting"
                                        << "orange"
                                        << "#b35900";
    QTest::newRow("port gone while connecting") << ConnectionState::NotConnected << true << false << "disconnected"
                                                << "#ff6060"
                                                << "#c00000";
    // The link stays "ready" while the board is away in its update mode.
    QTest::newRow("updating firmware") << ConnectionState::Ready << false << true << "updating firmware"
                                       << "orange"
                                       << "#b35900";
}

void TstConnectionRules::statusLabel()
{
    QFETCH(ConnectionState, state);
    QFETCH(bool, connecting);
    QFETCH(bool, updating);
    QFETCH(QString, text);
    QFETCH(QString, darkColour);
    QFETCH(QString, lightColour);
    // The whole style sheet is compared, so the font family, the 9pt size passed below and the
    // trailing space must all match exactly; %1 is the only part a row changes.
    const QString style = QStringLiteral("QLabel { color: %1; font: 9pt 'Futura Lt BT';} ");
    QCOMPARE(statusText(state, connecting, updating), text);
    QCOMPARE(statusStyleSheet(state, connecting, updating, 9, THEME_DARK), style.arg(darkColour));
    QCOMPARE(statusStyleSheet(state, connecting, updating, 9, THEME_LIGHT), style.arg(lightColour));
}

// The last row shows that cyclic takes precedence over live when both are set.
void TstConnectionRules::modeLabel_data()
{
    QTest::addColumn<bool>("cyclic");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("text");

    QTest::newRow("single shot") << false << false << "single shot";
    QTest::newRow("live feed") << false << true << "live feed";
    QTest::newRow("cyclic wins") << true << true << "cyclic";
}

void TstConnectionRules::modeLabel()
{
    QFETCH(bool, cyclic);
    QFETCH(bool, live);
    QFETCH(QString, text);
    QCOMPARE(acquisitionModeText(cyclic, live), text);
}

// Polling is allowed only in the idle row: Ready, no captures left and no firmware update. Each
// other row breaks exactly one of these conditions.
void TstConnectionRules::physioPoll_data()
{
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<int>("capturesRemaining");
    QTest::addColumn<bool>("firmwareUpdating");
    QTest::addColumn<bool>("poll");

    QTest::newRow("idle") << ConnectionState::Ready << 0 << false << true;
    QTest::newRow("capture pending") << ConnectionState::Ready << 1 << false << false;
    QTest::newRow("firmware update") << ConnectionState::Ready << 0 << true << false;
    QTest::newRow("busy") << ConnectionState::Busy << 0 << false << false;
    QTest::newRow("not connected") << ConnectionState::NotConnected << 0 << false << false;
}

void TstConnectionRules::physioPoll()
{
    QFETCH(ConnectionState, state);
    QFETCH(int, capturesRemaining);
    QFETCH(bool, firmwareUpdating);
    QFETCH(bool, poll);
    QCOMPARE(shouldPollPhysio(state, capturesRemaining, firmwareUpdating), poll);
}

// Generates main() with a QCoreApplication, so the tests run without a GUI. The .moc include below
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstConnectionRules)
#include "tst_connectionrules.moc"
