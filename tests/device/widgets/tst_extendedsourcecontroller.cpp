// The light-source panel as a widget: what reaches the board from a drag, a
// switch and the interlock, and what the panel shows.

#include "../support/ModalResponder.h"
#include "EepromRecords.h"
#include "ExtendedSourceController.h"
#include "Interlock.h"
#include "TestWaits.h"
#include "TypedValueSpinBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <cstring>

namespace
{
EEPROM_SOURCE_STRUCT_V4 record(const char *name, int maxPwm, int maxDac)
{
    EEPROM_SOURCE_STRUCT_V4 r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.minPWMValuePercent = 0;
    r.maxPWMValuePercent = uint8_t(maxPwm);
    r.defaultPWMValuePercent = uint8_t(maxPwm);
    r.minPWMPeriodUs = 1;
    r.maxPWMPeriodUs = 10000;
    r.defaultPWMPeriodUs = 500;
    r.minDACValuePercent = 0;
    r.maxDACValuePercent = uint8_t(maxDac);
    r.defaultDACValuePercent = uint8_t(maxDac);
    return r;
}

// The module of the report: period up to 5000 us, PWM up to 90 %, DAC up to 80 %.
EEPROM_SOURCE_STRUCT_V4 limitedRecord()
{
    EEPROM_SOURCE_STRUCT_V4 r = record("LED", 90, 80);
    r.maxPWMPeriodUs = 5000;
    r.defaultPWMPeriodUs = 500;
    r.defaultPWMValuePercent = 40;
    r.defaultDACValuePercent = 60;
    return r;
}
} // namespace

class TstExtendedSourceController : public QObject
{
    Q_OBJECT

    ExtendedSourceController *panel = nullptr;
    std::unique_ptr<QWidget> host; // owns the panel, as the window's form does

    Switch *channelSwitch(int k) { return panel->sourceChannels().at(k)->toggleSwitch(); }
    QSlider *slider(int index) { return panel->findChildren<QSlider *>().at(index); } // 0 PWM, 1 DAC

private Q_SLOTS:
    void init()
    {
        host = std::make_unique<QWidget>();
        panel = ExtendedSourceController::instance();
        panel->setParent(host.get());
        panel->setAdvancedAccess(true);
    }

    void cleanup()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void visibility()
    {
        host->show();
        panel->setSourceCount(0);
        panel->setChannelCount(0);
        QVERIFY(!panel->isVisible());
        panel->setChannelCount(4);
        QVERIFY(panel->isVisible());
        QVERIFY(!slider(0)->isVisible()); // the PWM frame stays hidden
        panel->setAdvancedAccess(false);
        QVERIFY(!panel->isVisible());
    }

    // A drag of the DAC slider sends one request, with its last value, 250 ms on.
    void dacDragSendsOnce()
    {
        panel->onNewSourceArray({record("LED", 100, 100)});
        QSignalSpy dac(panel, &ExtendedSourceController::sourceDACChangeRequested);
        channelSwitch(0)->setChecked(true);
        QCOMPARE(dac.count(), 1);                                          // the switch-on sends the controls at once
        QTRY_COMPARE_WITH_TIMEOUT(dac.count(), 2, TestWaits::conditionMs); // then the source's own DAC, debounced
        dac.clear();
        for (int v = 10; v <= 60; v += 5)
            slider(1)->setValue(v);
        QCOMPARE(dac.count(), 0);
        QTest::qWait(300);
        QCOMPARE(dac.count(), 1);
        QCOMPARE(dac.at(0), (QList<QVariant>{0, 60}));
    }

    // A source whose record allows 100 % still has 99 sent.
    void hundredPercentGoesOutAs99()
    {
        panel->onNewSourceArray({record("A", 100, 100), record("B", 100, 100)});
        QSignalSpy pwm(panel, &ExtendedSourceController::sourcePWMChangeRequested);
        QSignalSpy dac(panel, &ExtendedSourceController::sourceDACChangeRequested);
        channelSwitch(1)->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(!dac.isEmpty() && dac.last() == (QList<QVariant>{1, 99}), TestWaits::conditionMs);
        QCOMPARE(pwm.last(), (QList<QVariant>{1, 99}));
        QCOMPARE(panel->currentSourceName(), QStringLiteral("B"));
    }

    void onlyOneChannelOn()
    {
        panel->setSourceCount(3);
        channelSwitch(0)->setChecked(true);
        QSignalSpy state(panel, &ExtendedSourceController::sourceStateChangeRequested);
        QSignalSpy period(panel, &ExtendedSourceController::sourcePWMPeriodUsChangeRequested);
        channelSwitch(2)->setChecked(true);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0), (QList<QVariant>{2, true}));
        QVERIFY(!channelSwitch(0)->isChecked());
        QCOMPARE(period.first().at(0).toInt(), 2);
        QCOMPARE(panel->currentSourceIndex(), 2);

        // A republished table rebuilds every channel off, without a request.
        state.clear();
        panel->onNewSourceArray({record("A", 90, 90)});
        QCOMPARE(state.count(), 0);
        QCOMPARE(panel->currentSourceIndex(), -1);
        QCOMPARE(panel->currentSourceName(), QString());
    }

    // The laser gate locked and its dialog cancelled: the switch goes back
    // off and only the off request goes out.
    void lockedInterlockAsksForTheKey()
    {
        Interlock gate;
        gate.setActive(true);
        panel->setInterlock(&gate);
        panel->setSourceCount(1);
        QSignalSpy state(panel, &ExtendedSourceController::sourceStateChangeRequested);
        QSignalSpy pwm(panel, &ExtendedSourceController::sourcePWMChangeRequested);
        ModalResponder user;
        user.then(ModalResponder::reject());
        channelSwitch(0)->setChecked(true);
        QCOMPARE(user.seen().size(), 1);
        QVERIFY(!channelSwitch(0)->isChecked());
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0), (QList<QVariant>{0, false}));
        QVERIFY(pwm.isEmpty());
        panel->setInterlock(nullptr);
    }

    void saveSendsTheStoredValues()
    {
        panel->onNewSourceArray({record("A", 80, 70)});
        QSignalSpy change(panel, &ExtendedSourceController::memoryParameterChangeRequested);
        QSignalSpy save(panel, &ExtendedSourceController::memoryParameterSaveRequested);
        QMetaObject::invokeMethod(panel, "saveValuesToMemory");
        QVERIFY(change.isEmpty() && save.isEmpty());

        channelSwitch(0)->setChecked(true);
        slider(0)->setValue(33);
        QMetaObject::invokeMethod(panel, "saveValuesToMemory");
        QCOMPARE(change.count(), 1);
        QCOMPARE(save.count(), 1);
        const QJsonObject request = change.at(0).at(1).value<QJsonObject>();
        QCOMPARE(request.value(QStringLiteral("defaultPWMValuePercent")).toInt(), 33);
        QCOMPARE(request.value(QStringLiteral("defaultDACValuePercent")).toInt(), 70);
        QCOMPARE(request.value(QStringLiteral("defaultPWMPeriodUs")).toInt(), 500);
    }

    // Stored values outside the source's own limits: the boxes show (and the
    // source gets) the nearest limit, but Save writes back only what the user
    // set; every other field keeps the value the module holds.
    void untouchedFieldsKeepTheirStoredValues_data()
    {
        QTest::addColumn<int>("control"); // 0 PWM slider, 1 period box, 2 DAC slider
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("saved"); // period, PWM, DAC
        QTest::newRow("PWM only") << 0 << 33 << QList<int>{30, 33, 20};
        QTest::newRow("period only") << 1 << 700 << QList<int>{700, 5, 20};
        QTest::newRow("DAC only") << 2 << 45 << QList<int>{30, 5, 45};
    }
    void untouchedFieldsKeepTheirStoredValues()
    {
        QFETCH(int, control);
        QFETCH(int, value);
        QFETCH(QList<int>, saved);
        EEPROM_SOURCE_STRUCT_V4 r = record("LED", 90, 100);
        r.minPWMValuePercent = 10;
        r.defaultPWMValuePercent = 5;
        r.minPWMPeriodUs = 50;
        r.defaultPWMPeriodUs = 30;
        r.minDACValuePercent = 30;
        r.defaultDACValuePercent = 20;
        panel->onNewSourceArray({r});
        QSignalSpy period(panel, &ExtendedSourceController::sourcePWMPeriodUsChangeRequested);
        channelSwitch(0)->setChecked(true);
        // The source runs at its limit meanwhile.
        QCOMPARE(period.last(), (QList<QVariant>{0, 50}));

        if (control == 1)
            panel->findChildren<TypedValueSpinBox *>().at(1)->setValue(value);
        else
            slider(control == 0 ? 0 : 1)->setValue(value);
        QSignalSpy change(panel, &ExtendedSourceController::memoryParameterChangeRequested);
        QMetaObject::invokeMethod(panel, "saveValuesToMemory");
        QCOMPARE(change.count(), 1);
        const QJsonObject request = change.at(0).at(1).value<QJsonObject>();
        QCOMPARE((QList<int>{request.value(QStringLiteral("defaultPWMPeriodUs")).toInt(),
                             request.value(QStringLiteral("defaultPWMValuePercent")).toInt(),
                             request.value(QStringLiteral("defaultDACValuePercent")).toInt()}),
                 saved);
    }

    // A typed value goes out when the user finishes it (Enter, leaving the
    // box), never digit by digit nor on a pause in typing; one past the
    // source's limits is refused with a message naming them, nothing is sent
    // and the box keeps the board's value, so Save cannot store it either.
    void typedValuesGoOutWhenComplete_data()
    {
        QTest::addColumn<int>("box");        // 0 PWM, 1 period, 2 DAC
        QTest::addColumn<QStringList>("typed"); // pieces typed with a pause between them
        QTest::addColumn<int>("finish");     // 0 Enter, 1 the focus leaves, 2 nothing
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QString>("refusalNames");
        QTest::addColumn<int>("shown");

        QTest::newRow("period on Enter") << 1 << QStringList{"2500"} << 0 << QList<int>{2500} << QString() << 2500;
        QTest::newRow("period when the box is left")
            << 1 << QStringList{"2500"} << 1 << QList<int>{2500} << QString() << 2500;
        QTest::newRow("period typed slowly") << 1 << QStringList{"2", "5", "0", "0"} << 0 << QList<int>{2500}
                                             << QString() << 2500;
        QTest::newRow("period left unfinished") << 1 << QStringList{"2500"} << 2 << QList<int>{} << QString() << 500;
        QTest::newRow("DAC typed slowly") << 2 << QStringList{"7", "5"} << 0 << QList<int>{75} << QString() << 75;
        QTest::newRow("DAC past 80 typed slowly")
            << 2 << QStringList{"8", "5"} << 0 << QList<int>{} << "0 to 80" << 60;
        QTest::newRow("period past 5000") << 1 << QStringList{"6000"} << 1 << QList<int>{} << "1 to 5000" << 500;
        QTest::newRow("period 0 under 1") << 1 << QStringList{"0"} << 0 << QList<int>{} << "1 to 5000" << 500;
        QTest::newRow("PWM past 90") << 0 << QStringList{"95"} << 0 << QList<int>{} << "0 to 90" << 40;
    }

    void typedValuesGoOutWhenComplete()
    {
        QFETCH(int, box);
        QFETCH(QStringList, typed);
        QFETCH(int, finish);
        QFETCH(QList<int>, sent);
        QFETCH(QString, refusalNames);
        QFETCH(int, shown);

        panel->onNewSourceArray({limitedRecord()});
        channelSwitch(0)->setChecked(true);
        QSignalSpy dacSettled(panel, &ExtendedSourceController::sourceDACChangeRequested);
        QTRY_COMPARE_WITH_TIMEOUT(dacSettled.count(), 1, TestWaits::conditionMs); // the source's own DAC

        QList<int> requests;
        const auto record = [&requests](int, int v) { requests << v; };
        if (box == 0)
            connect(panel, &ExtendedSourceController::sourcePWMChangeRequested, this, record);
        else if (box == 1)
            connect(panel, &ExtendedSourceController::sourcePWMPeriodUsChangeRequested, this, record);
        else
            connect(panel, &ExtendedSourceController::sourceDACChangeRequested, this, record);
        QSignalSpy refused(panel, &ExtendedSourceController::valueRefused);

        TypedValueSpinBox *field = panel->findChildren<TypedValueSpinBox *>().at(box);
        field->selectAll();
        // Longer than a user's pause over a digit, and than the DAC's
        // debounce: what a pause would send has gone out by then.
        const int pauseMs = 1200;
        for (const QString &piece : typed) {
            QTest::keyClicks(field, piece);
            QTest::qWait(pauseMs);
            QCOMPARE(requests, QList<int>{});
        }
        if (finish == 0) {
            QTest::keyClick(field, Qt::Key_Return);
        } else if (finish == 1) {
            QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(field, &leaving);
        }
        if (sent.isEmpty())
            QTest::qWait(pauseMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(requests, sent, TestWaits::conditionMs);
        QCOMPARE(requests, sent);
        if (refusalNames.isEmpty()) {
            QCOMPARE(refused.count(), 0);
        } else {
            QCOMPARE(refused.count(), 1);
            QVERIFY2(refused.at(0).at(0).toString().contains(refusalNames), qPrintable(refused.at(0).at(0).toString()));
        }
        QCOMPARE(field->value(), shown);
        disconnect(panel, nullptr, this, nullptr);
    }

    // The arrows stop at the source's limits and leave the value selected,
    // ready to be typed over, as any spin box does after a step.
    void arrowsStopAtTheLimitsAndSelectTheValue()
    {
        TypedValueSpinBox box(999);
        box.setLimits(0, 90);
        box.setValue(88);
        box.stepBy(5);
        QCOMPARE(box.value(), 90);
        QCOMPARE(box.findChild<QLineEdit *>()->selectedText(), QStringLiteral("90"));
        box.stepBy(-100);
        QCOMPARE(box.value(), 0);
        QCOMPARE(box.findChild<QLineEdit *>()->selectedText(), QStringLiteral("0"));
    }

    void adcValuesFillTheReadouts()
    {
        const auto readouts = [this] {
            QList<QLineEdit *> fields;
            for (QLineEdit *field : panel->findChildren<QLineEdit *>()) {
                if (field->isReadOnly()) // the spin boxes' own fields are not
                    fields << field;
            }
            return fields;
        };
        panel->setChannelCount(2);
        panel->showAdcValues({1.5, 1234567.0, 3.0, 4.0});
        QList<QLineEdit *> fields = readouts();
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0)->text(), QStringLiteral("1.5"));
        QCOMPARE(fields.at(1)->text(), QStringLiteral("1.23457e+06"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel->setChannelCount(4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel->showAdcValues({7.0, 8.0});
        fields = readouts();
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(1)->text(), QStringLiteral("8"));
        QCOMPARE(fields.at(3)->text(), QString());
    }
};

QTEST_MAIN(TstExtendedSourceController)
#include "tst_extendedsourcecontroller.moc"
