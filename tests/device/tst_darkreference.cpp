/*
 * Drives a DarkReferenceState through scripted button presses, captures, lost requests, aborts and
 * save/restore steps. Every returned effect set or latch result is turned into a short text, so a
 * whole sequence can be compared in one QCOMPARE. The session's capture queue is modelled as a
 * list of CaptureRequest values, oldest first, numbered by a counter. A press that asks for a
 * capture registers its request with the state through asked() before any capture answers it.
 * After the script, the six state flags and subtractsDark() are checked too, and a second test
 * checks the RGB of each button light.
 */
#include "DarkReference.h"

#include <QtTest>

namespace
{

// Maps a light to the colour word used in the expected texts. Off, and any value outside the enum,
// fall through to "grey".
QString lightName(ButtonLight light)
{
    switch (light) {
    case ButtonLight::Valid:
        return QStringLiteral("green");
    case ButtonLight::Outdated:
        return QStringLiteral("red");
    case ButtonLight::Waiting:
        return QStringLiteral("amber");
    case ButtonLight::Off:
        break;
    }
    return QStringLiteral("grey");
}

// The effects in the order the main window carries them out.
QString describe(const DarkReferenceEffects &e)
{
    // Each optional effect is printed only when it is set, together with its value. An empty
    // effect set gives an empty string, which is what the rows expect for actions that change
    // nothing.
    QStringList parts;
    if (e.intensityCorrectionOff)
        parts << QStringLiteral("ICCB off");
    if (e.darkValid)
        parts << QStringLiteral("darkValid(%1)").arg(*e.darkValid ? "true" : "false");
    if (e.referenceValid)
        parts << QStringLiteral("referenceValid(%1)").arg(*e.referenceValid ? "true" : "false");
    if (e.darkButton)
        parts << QStringLiteral("BGBT ") + lightName(*e.darkButton);
    if (e.referenceButton)
        parts << QStringLiteral("REFBT ") + lightName(*e.referenceButton);
    if (e.rawUnitOnly)
        parts << QStringLiteral("raw only");
    if (e.relativeUnits)
        parts << QStringLiteral("relative units");
    if (e.startCapture)
        parts << QStringLiteral("capture ") + (e.captureOwner == CaptureOwner::Dark        ? QStringLiteral("dark")
                                               : e.captureOwner == CaptureOwner::Reference ? QStringLiteral("reference")
                                                                                           : QStringLiteral("other"));
    return parts.join(QLatin1Char(' '));
}

QString describe(const DarkReferenceState::Latch &latch)
{
    // One word per set flag, in a fixed order. For example, "latch dark reference outdated" means
    // the capture became the dark and outdated the reference.
    QStringList parts;
    if (latch.asDark)
        parts << QStringLiteral("latch dark");
    if (latch.asReference)
        parts << QStringLiteral("latch reference");
    if (latch.emitCapture)
        parts << QStringLiteral("newCapture");
    if (latch.referenceOutdated)
        parts << QStringLiteral("reference outdated");
    if (latch.outdated)
        parts << QStringLiteral("outdated");
    return parts.join(QLatin1Char(' '));
}

// differentialMode, hasValidDark, darkRequested, referenceMode,
// hasValidReference, referenceRequested as six digits.
QString flags(const DarkReferenceState &s)
{
    // Example: "110110" means differential mode on with a valid dark and reference mode on with a
    // valid reference, with nothing requested.
    QString text;
    for (bool f : {s.differentialMode(), s.hasValidDark(), s.darkRequested(), s.referenceMode(), s.hasValidReference(),
                   s.referenceRequested()})
        text += f ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

class TstDarkReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void buttonColours_data();
    void buttonColours();
};

// Each row gives a script of space-separated actions, one expected text per action, the six flags
// at the end, and whether the dark is then subtracted.
void TstDarkReference::sequences_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("finalFlags");
    QTest::addColumn<bool>("subtracts");

    // D DARK, R REFERENCE, d requestNewDark, r requestNewReference (each
    // press that asks for a capture queues a request of its owner),
    // x set_BGBT_disabled, y reference off (CLEAR ALL), a ABORT (the queue
    // is emptied), i set_BGBT_invalid, j set_REFBT_invalid, J the same with
    // an IMX334 and intensity correction on, c the oldest queued request's
    // capture ends it (a plain capture when none waits), u a plain capture
    // of the user's, l the oldest queued request is lost, s remember the
    // state, S restore it, o the oldest queued request's capture ends it
    // after its conditions (exposure, gain, mode) were changed.
    const QString dark = QStringLiteral("darkValid(false) BGBT amber capture dark");
    const QString reference = QStringLiteral("referenceValid(false) REFBT amber capture reference");
    QTest::newRow("DARK requests a dark, its button waits") << "D" << QStringList{dark} << "101000" << false;
    // A second press while the request still waits switches the mode off: the button is grey and
    // every flag is clear.
    QTest::newRow("DARK pressed twice ends grey")
        << "D D" << QStringList{dark, "darkValid(false) BGBT grey"} << "000000" << false;
    // The queued request's capture is latched as the dark instead of being emitted as newCapture.
    // Differential mode on with a valid dark is what makes subtractsDark true.
    QTest::newRow("its capture becomes the dark, no newCapture")
        << "D c" << QStringList{dark, "latch dark"} << "110000" << true;
    // 'i' outdates the dark: the button turns red and hasValidDark is cleared, but differential
    // mode stays on (100000), and subtraction stops.
    QTest::newRow("changed setting outdates the dark and stops subtraction")
        << "D c i" << QStringList{dark, "latch dark", "darkValid(false) BGBT red"} << "100000" << false;
    QTest::newRow("changed setting with differential mode off changes nothing")
        << "i" << QStringList{""} << "000000" << false;
    // From red, the first press turns the mode off (grey), and only the second asks for a new
    // dark.
    QTest::newRow("outdated dark: one press turns it off, the next requests")
        << "D c i D D"
        << QStringList{dark, "latch dark", "darkValid(false) BGBT red", "darkValid(false) BGBT grey", dark}
        << "101000" << false;
    QTest::newRow("requestNewDark while on requests again")
        << "D c d" << QStringList{dark, "latch dark", dark} << "101000" << false;
    QTest::newRow("plain capture emits newCapture") << "c" << QStringList{"newCapture"} << "000000" << false;
    // 'u' is a capture with no owner while the dark request still waits in the queue. It yields
    // newCapture, and the following 'c' still latches the dark.
    QTest::newRow("a plain capture while the dark waits is not the dark")
        << "D u c" << QStringList{dark, "newCapture", "latch dark"} << "110000" << true;
    QTest::newRow("a plain capture while the reference waits is not the reference")
        << "R u c" << QStringList{reference, "newCapture", "latch reference"} << "000110" << false;
    // The capture of a withdrawn request latches nothing and emits nothing, so its text is empty.
    QTest::newRow("dark pressed off while its capture is out: the answer is nobody's")
        << "D D c" << QStringList{dark, "darkValid(false) BGBT grey", ""} << "000000" << false;
    // The first 'c' takes the first press's request, which was withdrawn, and gives nothing. The
    // second takes the third press's request and latches the dark.
    QTest::newRow("dark off and on again: only the second request is the dark")
        << "D D D c c" << QStringList{dark, "darkValid(false) BGBT grey", dark, "", "latch dark"} << "110000" << true;
    QTest::newRow("lost dark request: mode off, grey")
        << "D l" << QStringList{dark, "darkValid(false) BGBT grey"} << "000000" << false;
    QTest::newRow("lost request of an undone press changes nothing")
        << "D D D l c" << QStringList{dark, "darkValid(false) BGBT grey", dark, "", "latch dark"} << "110000"
        << true;
    QTest::newRow("lost reference request: mode off, grey, raw unit")
        << "R l" << QStringList{reference, "referenceValid(false) REFBT grey raw only"} << "000000" << false;
    // Disabling leaves the request in the queue, and its capture still becomes a valid dark
    // (010000). With differential mode off, nothing is subtracted.
    QTest::newRow("disabled dark keeps its pending request")
        << "D x c" << QStringList{dark, "darkValid(false) BGBT grey", "latch dark"} << "010000" << false;

    QTest::newRow("REFERENCE requests a reference, latched instead of newCapture")
        << "R c" << QStringList{reference, "latch reference"} << "000110" << false;
    QTest::newRow("REFERENCE pressed again: grey, raw unit only")
        << "R c R" << QStringList{reference, "latch reference", "referenceValid(false) REFBT grey raw only"}
        << "000000" << false;
    // 'j' keeps reference mode on but drops the reference's validity, so the unit falls back to
    // raw until a new reference arrives.
    QTest::newRow("outdated reference turns red, relative units wait for a new one")
        << "R c j" << QStringList{reference, "latch reference", "referenceValid(false) REFBT red raw only"}
        << "000100" << false;
    // Only the 'J' call, which passes 2 instead of 1 as the first argument, adds "ICCB off" ahead
    // of the other effects.
    QTest::newRow("IMX334 with intensity correction: switched off first")
        << "R c J"
        << QStringList{reference, "latch reference", "ICCB off referenceValid(false) REFBT red raw only"}
        << "000100" << false;
    QTest::newRow("reference mode off: invalidation changes nothing") << "J" << QStringList{""} << "000000" << false;
    QTest::newRow("requestNewReference") << "r" << QStringList{reference} << "000101" << false;
    // Both presses queue a request, and the captures answer them in queue order: the first latches
    // the dark and the second the reference.
    QTest::newRow("dark and reference asked together: each its own capture")
        << "D R c c" << QStringList{dark, reference, "latch dark", "latch reference"} << "110110" << true;
    // 'x' clears both validities and turns the reference red, since the reference was taken with
    // that dark; 'y' then turns the reference grey.
    QTest::newRow("CLEAR ALL with both: both grey")
        << "D c R c x y"
        << QStringList{dark,
                       "latch dark",
                       reference,
                       "latch reference",
                       "darkValid(false) referenceValid(false) BGBT grey REFBT red raw only",
                       "referenceValid(false) REFBT grey"}
        << "000000" << false;
    // A procedure's own settings outdate both; the user's settings back, so is their validity.
    QTest::newRow("restored: both valid again")
        << "D c R c s i j S"
        << QStringList{dark,
                       "latch dark",
                       reference,
                       "latch reference",
                       "",
                       "darkValid(false) referenceValid(false) BGBT red REFBT red raw only",
                       "referenceValid(false) REFBT red raw only",
                       "darkValid(true) referenceValid(true) BGBT green REFBT green relative units"}
        << "110110" << true;
    // A reference holds only with the dark it was taken against.
    QTest::newRow("reference taken before the dark is outdated by it")
        << "R c D c" << QStringList{reference, "latch reference", dark, "latch dark reference outdated"} << "110100"
        << true;
    // A plain capture after both are valid outdates nothing and is emitted as newCapture.
    QTest::newRow("reference taken with the dark holds through later captures")
        << "D c R c c" << QStringList{dark, "latch dark", reference, "latch reference", "newCapture"} << "110110"
        << true;
    // Switching the dark off also clears the reference's validity, leaving reference mode on but
    // red (000100).
    QTest::newRow("dark switched off outdates the reference taken with it")
        << "D c R c D"
        << QStringList{dark, "latch dark", reference, "latch reference",
                       "darkValid(false) referenceValid(false) BGBT grey REFBT red raw only"}
        << "000100" << false;
    // requestNewDark outdates the reference at the press itself, before the new dark has been
    // captured.
    QTest::newRow("new dark asked for outdates the reference at once")
        << "D c R c d"
        << QStringList{dark, "latch dark", reference, "latch reference",
                       "darkValid(false) referenceValid(false) BGBT amber REFBT red raw only capture dark"}
        << "101100" << false;
    // ABORT drops what waits for a capture and keeps what is valid.
    QTest::newRow("ABORT keeps a valid dark and reference")
        << "D c R c a" << QStringList{dark, "latch dark", reference, "latch reference", ""} << "110110" << true;
    // ABORT empties the queue, so 'c' falls back to a plain capture, which only gives newCapture.
    QTest::newRow("ABORT drops a requested dark: no later capture becomes it")
        << "D a c" << QStringList{dark, "darkValid(false) BGBT grey", "newCapture"} << "000000" << false;
    QTest::newRow("ABORT drops a requested reference")
        << "R a c" << QStringList{reference, "referenceValid(false) REFBT grey raw only", "newCapture"} << "000000"
        << false;
    // A dark or reference taken at conditions no longer in force serves no capture.
    QTest::newRow("dark whose conditions changed while it waited: latched outdated")
        << "D o" << QStringList{dark, "latch dark outdated"} << "100000" << false;
    // 'o' latches the capture with a second argument of false. The capture still becomes the dark
    // or the reference, but outdated, so the mode stays on without validity.
    QTest::newRow("reference whose conditions changed while it waited: latched outdated")
        << "R o" << QStringList{reference, "latch reference outdated"} << "000100" << false;
    // An outdated latch behaves like a red button: one press turns it off, and the next asks
    // again.
    QTest::newRow("outdated dark: the next press turns it off, the one after asks again")
        << "D o D D" << QStringList{dark, "latch dark outdated", "darkValid(false) BGBT grey", dark} << "101000"
        << false;
    // The reference was taken with the old dark, and the new dark arrives outdated, so both end
    // invalid (100100).
    QTest::newRow("a new outdated dark outdates the reference of the old one")
        << "D c R c d o"
        << QStringList{dark,
                       "latch dark",
                       reference,
                       "latch reference",
                       "darkValid(false) referenceValid(false) BGBT amber REFBT red raw only capture dark",
                       "latch dark outdated"}
        << "100100" << false;
    // 'S' hands back the saved state. A dark that was outdated when saved comes back red, and a
    // reference that was off comes back grey, rather than valid. In the other restore row the
    // saved state was valid, so both come back green with relative units.
    QTest::newRow("restored: outdated stays outdated, off stays off")
        << "D c i s D D S"
        << QStringList{dark, "latch dark", "darkValid(false) BGBT red", "", "darkValid(false) BGBT grey", dark,
                       "darkValid(false) referenceValid(false) BGBT red REFBT grey"}
        << "100000" << false;
}

void TstDarkReference::sequences()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, effects);
    QFETCH(QString, finalFlags);
    QFETCH(bool, subtracts);

    // saved starts as a default state and is filled only by 's'.
    DarkReferenceState state;
    DarkReferenceState saved;
    QList<CaptureRequest> queued; // as the session queues them, oldest first
    // Ids start at 1, and each request, owned or plain, takes the next one, so no two requests
    // share an id.
    quint64 lastId = 0;
    // A request with only its id set keeps the default owner; the rows show such a capture emitted
    // as newCapture.
    const auto plainCapture = [&lastId] {
        CaptureRequest request;
        request.id = ++lastId;
        return request;
    };
    // A press that asks for a capture: the session makes its request.
    const auto press = [&](const DarkReferenceEffects &e) {
        // Only presses whose effects start a capture queue a request. asked() comes before
        // queueing, so the state knows the id before any capture can answer it.
        if (e.startCapture) {
            CaptureRequest request = plainCapture();
            request.owner = e.captureOwner;
            state.asked(request);
            queued << request;
        }
        return describe(e);
    };
    QStringList seen;
    // Actions are split on single spaces and chosen by their first character, so every action must
    // be one non-empty word.
    for (const QString &action : actions.split(QLatin1Char(' '))) {
        switch (action.at(0).toLatin1()) {
        case 's':
            // 's' records an empty text, so seen keeps one entry per action, aligned with the
            // expected list.
            saved = state;
            seen << QString();
            break;
        case 'S':
            seen << describe(state.restore(saved));
            break;
        case 'D':
            seen << press(state.pressDark());
            break;
        case 'R':
            seen << press(state.pressReference());
            break;
        case 'd':
            seen << press(state.requestNewDark());
            break;
        case 'r':
            seen << press(state.requestNewReference());
            break;
        case 'x':
            seen << describe(state.disableDark());
            break;
        case 'y':
            seen << describe(state.disableReference());
            break;
        case 'a':
            // The test's queue is emptied together with the state; otherwise the next 'c' would
            // hand an aborted request to latchCapture.
            queued.clear();
            seen << describe(state.cancelRequests());
            break;
        case 'i':
            seen << describe(state.invalidateDark());
            break;
        case 'j':
            seen << describe(state.invalidateReference(1, true));
            break;
        case 'J':
            seen << describe(state.invalidateReference(2, true));
            break;
        case 'c':
            // 'c' answers the oldest queued request, or makes a plain capture when none waits.
            seen << describe(state.latchCapture(queued.isEmpty() ? plainCapture() : queued.takeFirst()));
            break;
        case 'o':
            // QVERIFY returns from the test when the queue is empty, so takeFirst() is never
            // called on an empty list.
            QVERIFY(!queued.isEmpty());
            seen << describe(state.latchCapture(queued.takeFirst(), false));
            break;
        case 'u':
            seen << describe(state.latchCapture(plainCapture()));
            break;
        case 'l':
            QVERIFY(!queued.isEmpty());
            seen << describe(state.requestLost(queued.takeFirst()));
            break;
        default:
            QFAIL("unknown action");
        }
    }
    // All texts are compared at once, so a mismatch shows the whole sequence; the flags and
    // subtractsDark then check the end state.
    QCOMPARE(seen, effects);
    QCOMPARE(flags(state), finalFlags);
    QCOMPARE(state.subtractsDark(), subtracts);
}

// The light is kept in an int column, so ButtonLight needs no metatype declaration; the slot
// converts it back.
void TstDarkReference::buttonColours_data()
{
    QTest::addColumn<int>("light");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    QTest::newRow("off grey") << int(ButtonLight::Off) << 53 << 53 << 53;
    QTest::newRow("valid green") << int(ButtonLight::Valid) << 76 << 187 << 23;
    QTest::newRow("outdated red") << int(ButtonLight::Outdated) << 184 << 15 << 10;
    QTest::newRow("waiting amber") << int(ButtonLight::Waiting) << 230 << 150 << 0;
}

void TstDarkReference::buttonColours()
{
    QFETCH(int, light);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    const Rgb rgb = buttonRgb(ButtonLight(light));
    QCOMPARE(rgb.red, red);
    QCOMPARE(rgb.green, green);
    QCOMPARE(rgb.blue, blue);
}

QTEST_GUILESS_MAIN(TstDarkReference)
#include "tst_darkreference.moc"
