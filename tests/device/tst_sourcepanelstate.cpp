// The light-source panel's rules without widgets: send ranges, one source on
// at a time, what each control sends and stores, and the Save request.

#include "EepromRecords.h"
#include "SourcePanelState.h"

#include <QtTest>

#include <cstring>

// Drives SourcePanelState through plain calls, without widgets, and checks the SourceRequest lists
// it returns. Each test builds the channels with rebuild or adopt. It then switches them with
// channelToggled, moves the controls with pwmChanged, periodChanged, dacChanged and dacSend, and
// reads back settings and the Save request. The metatype declarations let request lists and toggle
// steps be columns of data-driven tests, and the toString specialization makes a failed list
// compare print every request.
Q_DECLARE_METATYPE(SourceRequest)
Q_DECLARE_METATYPE(QList<SourceRequest>)

using Steps = QList<QPair<int, bool>>; // (channel, on)

namespace
{
// Builders for expected requests. The state request carries 1 for on and 0 for off in its value
// field.
SourceRequest state(int id, bool on)
{
    return {SourceRequest::State, id, on ? 1 : 0};
}
SourceRequest pwm(int id, int v)
{
    return {SourceRequest::Pwm, id, v};
}
SourceRequest period(int id, int v)
{
    return {SourceRequest::Period, id, v};
}
SourceRequest dac(int id, int v)
{
    return {SourceRequest::Dac, id, v};
}
} // namespace

namespace QTest
{
// QCOMPARE calls this on a mismatch. Each request prints as the character of "SPTD" at the index
// of its kind, followed by (sourceId,value). qstrdup hands QTest a heap copy that it frees.
template <> char *toString(const QList<SourceRequest> &requests)
{
    QStringList parts;
    for (const SourceRequest &r : requests)
        parts << QStringLiteral("%1(%2,%3)").arg("SPTD"[r.kind]).arg(r.sourceId).arg(r.value);
    return qstrdup(parts.join(QLatin1Char(' ')).toLatin1().constData());
}
} // namespace QTest

class TstSourcePanelState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row feeds one value to all three clamps. PWM and DAC stay within 0 to 99, so 100 goes
    // out as 99. The period stays within 1 to 1000000 us, so -5 and 0 become 1, and 1000001
    // becomes 1000000.
    void sendRanges_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pwm");
        QTest::addColumn<int>("periodUs");
        QTest::addColumn<int>("dac");
        QTest::newRow("negative") << -5 << 0 << 1 << 0;
        QTest::newRow("zero: no period of 0 us") << 0 << 0 << 1 << 0;
        QTest::newRow("99 passes") << 99 << 99 << 99 << 99;
        QTest::newRow("100 goes out as 99") << 100 << 99 << 100 << 99;
        QTest::newRow("period upper bound") << 1000000 << 99 << 1000000 << 99;
        QTest::newRow("past the period bound") << 1000001 << 99 << 1000000 << 99;
    }

    void sendRanges()
    {
        QFETCH(int, value);
        // QTEST compares each clamp with the column of the given name in the current row.
        QTEST(SourceSendRanges::clampPwm(value), "pwm");
        QTEST(SourceSendRanges::clampPeriod(value), "periodUs");
        QTEST(SourceSendRanges::clampDac(value), "dac");
    }

    // Each step is (channel k, on) with the controls standing at PWM 100,
    // period 0 and DAC 120: the source that goes on receives them clamped at once.
    void toggles_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QList<SourceRequest>>("lastRequests");
        QTest::addColumn<int>("current");

        QTest::newRow("on sends state then clamped PWM, period, DAC")
            << Steps{{1, true}} << QList<SourceRequest>{state(1, true), pwm(1, 99), period(1, 1), dac(1, 99)} << 1;
        QTest::newRow("off sends the state alone")
            << Steps{{1, true}, {1, false}} << QList<SourceRequest>{state(1, false)} << -1;
        // Turning on channel 2 while 0 is on disables 0 silently: the list holds only channel 2's
        // requests, and the at-most-one check in toggles confirms 0 is off.
        QTest::newRow("another on: the first goes off without a request")
            << Steps{{0, true}, {2, true}} << QList<SourceRequest>{state(2, true), pwm(2, 99), period(2, 1), dac(2, 99)}
            << 2;
        // Channel 5 is out of range for the three channels built in toggles, so the call returns
        // nothing and no source becomes current.
        QTest::newRow("unknown channel: nothing") << Steps{{5, true}} << QList<SourceRequest>{} << -1;
    }

    void toggles()
    {
        QFETCH(QList<SourceRequest>, lastRequests);
        QFETCH(Steps, steps);
        SourcePanelState s;
        // Three channels, numbered 0 to 2, all off, with current index -1.
        s.rebuild(3, QStringLiteral("Source"));
        QList<SourceRequest> requests;
        // Each call replaces the list, so after the loop it holds only the final step's requests.
        for (const auto &step : steps)
            requests = s.channelToggled(step.first, step.second, 100, 0, 120);
        QCOMPARE(requests, lastRequests);
        QTEST(s.currentIndex(), "current");
        // Whatever the steps, at most one channel may be left enabled.
        int on = 0;
        for (int k = 0; k < s.count(); ++k)
            on += s.channel(k).enabled ? 1 : 0;
        QVERIFY(on <= 1);
    }

    void controlsActOnTheSourceThatIsOn()
    {
        SourcePanelState s;
        s.rebuild(2, QStringLiteral("Source"));
        // Starting at -1 shows that pwmChanged writes the clamped value even while no source is
        // on.
        int clamped = -1;
        // Nothing on: the controls move, nothing goes out or is stored.
        QVERIFY(s.pwmChanged(120, &clamped).isEmpty());
        QCOMPARE(clamped, 99);
        QVERIFY(s.periodChanged(500).isEmpty());
        s.dacChanged(70);
        QVERIFY(s.dacSend(70).isEmpty());
        // After rebuild, the channel defaults are PWM 10 and DAC 50. The control moves above left
        // them untouched.
        QCOMPARE(s.channel(1).defaultPwm, 10);
        QCOMPARE(s.channel(1).defaultDac, 50);

        // The trailing arguments are the PWM, period and DAC sent along with the on state. Later
        // control calls target source 1.
        s.channelToggled(1, true, 0, 1, 0);
        QCOMPARE(s.pwmChanged(100, &clamped), QList<SourceRequest>{pwm(1, 99)});
        // 2000000 us is past the period bound and goes out as 1000000.
        QCOMPARE(s.periodChanged(2000000), QList<SourceRequest>{period(1, 1000000)});
        s.dacChanged(100);
        // dacChanged only records the control value. dacSend produces the request, clamped here
        // from 100 to 99.
        QCOMPARE(s.dacSend(100), QList<SourceRequest>{dac(1, 99)});
        // What Save writes back: the values as sent, the DAC as set.
        int id = -1;
        QJsonObject request;
        QVERIFY(s.saveRequest(&id, &request));
        QCOMPARE(id, 1);
        QCOMPARE(request.value(QStringLiteral("defaultPWMValuePercent")).toInt(), 99);
        QCOMPARE(request.value(QStringLiteral("defaultPWMPeriodUs")).toInt(), 1000000);
        QCOMPARE(request.value(QStringLiteral("defaultDACValuePercent")).toInt(), 100);
        // Only these three keys are present. The source id comes back through the first argument,
        // not in the object.
        QCOMPARE(request.size(), 3);
        // Saving for channel 1 leaves channel 0's stored default at 10.
        QCOMPARE(s.channel(0).defaultPwm, 10);

        s.channelToggled(1, false, 0, 1, 0);
        // With no source on there is nothing to save, and the current name is empty.
        QVERIFY(!s.saveRequest(&id, &request));
        QCOMPARE(s.currentName(), QString());
    }

    void recordsGiveTheChannels()
    {
        EEPROM_SOURCE_STRUCT_V4 a{};
        EEPROM_SOURCE_STRUCT_V4 b{};
        // A single non-ASCII byte is expected back as the same Latin-1 character, which the UTF-8
        // literal in the compare spells as two bytes.
        std::strcpy(a.name, "\xB5LED 365");
        std::memset(b.name, 'W', sizeof b.name); // all 14 bytes, no NUL
        a.minPWMValuePercent = 5;
        a.maxPWMValuePercent = 100;
        a.defaultPWMValuePercent = 40;
        a.minPWMPeriodUs = 10;
        a.maxPWMPeriodUs = 5000;
        a.defaultPWMPeriodUs = 250;
        a.minDACValuePercent = 1;
        a.maxDACValuePercent = 80;
        a.defaultDACValuePercent = 60;

        SourcePanelState s;
        // Records are taken in order. Each channel's sourceId is its position in the list.
        s.adopt({a, b});
        QCOMPARE(s.count(), 2);
        const SourceChannelSettings &first = s.channel(0);
        QCOMPARE(first.name, QString::fromUtf8("\xC2\xB5LED 365"));
        QCOMPARE(first.sourceId, 0);
        QCOMPARE(QList<int>({first.minPwm, first.maxPwm, first.defaultPwm}), QList<int>({5, 100, 40}));
        QCOMPARE(QList<int>({first.minPeriodUs, first.maxPeriodUs, first.defaultPeriodUs}),
                 QList<int>({10, 5000, 250}));
        QCOMPARE(QList<int>({first.minDac, first.maxDac, first.defaultDac}), QList<int>({1, 80, 60}));
        // A name that fills the field without a terminator is read for exactly the field's 14
        // bytes.
        QCOMPARE(s.channel(1).name, QString(14, QLatin1Char('W')));
        QCOMPARE(s.channel(1).sourceId, 1);

        // rebuild replaces the adopted records with numbered defaults. Channel k is named with the
        // base text plus k+1, and its period default is 30 us.
        s.rebuild(2, QStringLiteral("Quelle"));
        QCOMPARE(s.channel(1).name, QStringLiteral("Quelle 2"));
        QCOMPARE(s.channel(1).defaultPeriodUs, 30);
    }
};

// The .moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TstSourcePanelState)
#include "tst_sourcepanelstate.moc"
