/*
 * Drives the laser interlock gate through its arming calls, its key dialog and the wrong-key
 * message, using a responder that answers each modal window with the next queued step and records
 * what it saw. A gate armed by setActive(true) is locked. tryUnlock then shows a parentless dialog
 * with a fresh five-character key, and only the exact key typed back unlocks it and emits unlock.
 * A wrong key shows a message and emits lock again, while cancelling or accepting an empty field
 * leaves it locked with no signal. Guarded actions call tryUnlock only when the gate is locked,
 * and go on only if it ends unlocked.
 */
#include "Interlock.h"

#include "../support/ModalResponder.h"

#include <QInputDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// The dialog label is this text followed by the key and a newline, which is why warningDialog
// checks both the prefix and a length six characters longer.
const QString warningText = QStringLiteral("You are about to shoot a laser beam.\n"
                                           "Avoid eye or skin exposure to direct or scattered radiation.\n"
                                           "Wear the appropriate Personal Protective Equipment (PPE)\n\n"
                                           "To continue, please copy the following key in the field below:\n\n");
const QString wrongKeyText = QStringLiteral("Wrong key - capture is locked.");
const char noWindowLog[] = "[INTERLOCK] laser gate locked and no window to show the key: action refused";

// The key is the line before the label's final newline.
QString keyIn(const QString &label)
{
    // The label ends in a newline, so section -1 is empty and section -2 is the key line; for a
    // label ending "below:\n\nAB12C\n" this returns "AB12C".
    return label.section(QLatin1Char('\n'), -2, -2);
}

bool hasLetter(const QString &key)
{
    // Only upper-case letters are checked, since keys match [A-Z0-9]; a key without a letter reads
    // the same in lower case.
    return key.contains(QRegularExpression(QStringLiteral("[A-Z]")));
}

// The calling pattern of every guarded action: true when it may go on.
bool guardedActionRuns(Interlock &interlock)
{
    // An unlocked gate is never asked, so no window opens once the key was confirmed or when no
    // laser armed the gate.
    if (interlock.isLocked())
        interlock.tryUnlock();
    return !interlock.isLocked();
}

// A gate as the main window leaves it after start-up, then armed by a laser.
void arm(Interlock &interlock)
{
    // The false call is the start-up step and emits unlock on a fresh gate; the true call then
    // locks it and emits lock, so spies made after arm start counting from zero.
    interlock.setActive(false);
    interlock.setActive(true);
}

} // namespace

class TstInterlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neverArmedAsksNothing();
    void armingSignals_data();
    void armingSignals();
    void warningDialog();
    void answers_data();
    void answers();
    void keyOfAnEarlierWarningIsRefused();
    void reArmedOnEveryActivation();
    void cancelledWarningDrawsANewKeyNextTime();
    void callingPattern_data();
    void callingPattern();
    void withoutWindowRefusesWithLogLine();
    void guardedActionWhileWarningIsOpenIsRefused();
};

void TstInterlock::neverArmedAsksNothing()
{
    ModalResponder user;
    Interlock fresh;
    QVERIFY(!fresh.isLocked());
    // A gate never set active, or only set inactive, is not locked, so tryUnlock opens nothing for
    // the responder to see.
    fresh.tryUnlock();

    Interlock started;
    started.setActive(false);
    QVERIFY(!started.isLocked());
    started.tryUnlock();

    QVERIFY(user.seen().isEmpty());
}

void TstInterlock::armingSignals_data()
{
    // Each character of the string is one setActive call, made in order, and the counts are of
    // signals over the whole sequence.
    QTest::addColumn<QString>("calls"); // T setActive(true), F setActive(false)
    QTest::addColumn<int>("locks");
    QTest::addColumn<int>("unlocks");
    QTest::addColumn<bool>("locked");

    QTest::newRow("start-up opens the fresh gate") << "F" << 0 << 1 << false;
    // A second setActive(true) on an already locked gate emits nothing more, so the count stays at
    // one lock.
    QTest::newRow("armed twice: one lock") << "FTT" << 1 << 1 << true;
    QTest::newRow("disarmed while locked") << "FTF" << 1 << 2 << false;
    QTest::newRow("disarmed while inert") << "FF" << 0 << 1 << false;
    // A fresh gate becomes locked without a lock signal; lock is emitted only when a gate that had
    // been opened is armed.
    QTest::newRow("fresh gate armed: already locked") << "T" << 0 << 0 << true;
}

void TstInterlock::armingSignals()
{
    QFETCH(QString, calls);
    QFETCH(int, locks);
    QFETCH(int, unlocks);
    QFETCH(bool, locked);

    Interlock interlock;
    QSignalSpy lockSpy(&interlock, &Interlock::lock);
    QSignalSpy unlockSpy(&interlock, &Interlock::unlock);
    for (const QChar call : calls)
        interlock.setActive(call == QLatin1Char('T'));

    QCOMPARE(lockSpy.count(), locks);
    QCOMPARE(unlockSpy.count(), unlocks);
    QCOMPARE(interlock.isLocked(), locked);
}

void TstInterlock::warningDialog()
{
    Interlock interlock;
    arm(interlock);

    QLineEdit::EchoMode echo = QLineEdit::NoEcho;
    QString initialText = QStringLiteral("unset");
    ModalResponder user;
    // The inspect step reads the dialog's echo mode and field while it is open, then rejects it,
    // so the gate stays locked.
    user.then(ModalResponder::inspect(
        [&](QWidget *window) {
            auto *dialog = qobject_cast<QInputDialog *>(window);
            QVERIFY(dialog);
            echo = dialog->textEchoMode();
            initialText = dialog->textValue();
        },
        ModalResponder::reject()));
    interlock.tryUnlock();

    QCOMPARE(user.seen().size(), 1);
    const ModalResponder::Seen &seen = user.seen().first();
    QCOMPARE(seen.className, QStringLiteral("QInputDialog"));
    QCOMPARE(seen.title, QStringLiteral("DANGER LASER"));
    QVERIFY(!seen.hasParent);
    QCOMPARE(echo, QLineEdit::Normal);
    QCOMPARE(initialText, QString());
    QVERIFY(seen.text.startsWith(warningText));
    QVERIFY(seen.text.endsWith(QLatin1Char('\n')));
    // The six extra characters are the five of the key and the final newline.
    QCOMPARE(seen.text.size(), warningText.size() + 6);
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{5}$")).match(keyIn(seen.text)).hasMatch(),
             qPrintable(keyIn(seen.text)));
}

void TstInterlock::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("toldWrong");
    QTest::addColumn<int>("locks");
    QTest::addColumn<int>("unlocks");

    QTest::newRow("exact key") << "exact" << false << false << 0 << 1;
    QTest::newRow("lower case") << "lower" << true << true << 1 << 0;
    QTest::newRow("trailing blank") << "trailing blank" << true << true << 1 << 0;
    QTest::newRow("leading blank") << "leading blank" << true << true << 1 << 0;
    QTest::newRow("last character changed") << "near" << true << true << 1 << 0;
    QTest::newRow("first four characters") << "prefix" << true << true << 1 << 0;
    QTest::newRow("cancelled") << "cancel" << true << false << 0 << 0;
    QTest::newRow("accepted empty") << "empty" << true << false << 0 << 0;
}

void TstInterlock::answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, locked);
    QFETCH(bool, toldWrong);
    QFETCH(int, locks);
    QFETCH(int, unlocks);

    Interlock interlock;
    arm(interlock);
    QSignalSpy lockSpy(&interlock, &Interlock::lock);
    QSignalSpy unlockSpy(&interlock, &Interlock::unlock);

    // A key of digits only has no lower case: such warnings are cancelled
    // (silently) until one with a letter comes up.
    bool answered = false;
    ModalResponder user;
    const ModalResponder::Step reply = [&](QWidget *window) {
        const QString key = keyIn(static_cast<QInputDialog *>(window)->labelText());
        // The lower case of a digit-only key is the key itself and would unlock the gate, so that
        // warning is rejected with answered still false, and the loop opens another.
        if (answer == QLatin1String("lower") && !hasLetter(key)) {
            ModalResponder::reject()(window);
            return;
        }
        answered = true;
        if (answer == QLatin1String("cancel"))
            return ModalResponder::reject()(window);
        QString text;
        if (answer == QLatin1String("exact"))
            text = key;
        else if (answer == QLatin1String("lower"))
            text = key.toLower();
        else if (answer == QLatin1String("trailing blank"))
            text = key + QLatin1Char(' ');
        else if (answer == QLatin1String("leading blank"))
            text = QLatin1Char(' ') + key;
        else if (answer == QLatin1String("near"))
            text = key.left(4) + (key.endsWith(QLatin1Char('A')) ? QLatin1Char('B') : QLatin1Char('A'));
        else if (answer == QLatin1String("prefix"))
            text = key.left(4);
        // The wrong-key message opens while this step is still typing, so its accept has to be
        // queued before the text goes in.
        if (toldWrong)
            user.then(ModalResponder::accept());
        // For "empty" no branch above matched, so an empty text is accepted; the gate treats it
        // like a cancel, with no message and no signal.
        ModalResponder::enterText(text)(window);
    };
    // Each round queues one reply and opens one dialog; 50 rounds bound the search for a key that
    // has a letter.
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        user.then(reply);
        interlock.tryUnlock();
    }
    QVERIFY(answered);

    QCOMPARE(interlock.isLocked(), locked);
    QCOMPARE(lockSpy.count(), locks);
    QCOMPARE(unlockSpy.count(), unlocks);
    QCOMPARE(user.unexpected(), 0);
    QCOMPARE(user.pending(), 0);
    const ModalResponder::Seen &last = user.seen().last();
    if (toldWrong) {
        QCOMPARE(last.className, QStringLiteral("QMessageBox"));
        QCOMPARE(last.text, wrongKeyText);
        QVERIFY(!last.hasParent);
    } else {
        QCOMPARE(last.className, QStringLiteral("QInputDialog"));
    }
}

// Each warning draws its own key; the one shown before is forgotten.
void TstInterlock::keyOfAnEarlierWarningIsRefused()
{
    Interlock interlock;
    arm(interlock);
    QString firstKey;
    QString secondKey;
    ModalResponder user;
    // Four steps serve three tryUnlock calls. The first dialog is cancelled after its key is
    // noted. The second is given that old key and brings the wrong-key message, which the third
    // step accepts. The third dialog gets its own key.
    user.then([&](QWidget *window) {
            firstKey = keyIn(static_cast<QInputDialog *>(window)->labelText());
            ModalResponder::reject()(window);
        })
        .then(ModalResponder::enterText([&](const QString &label) {
            secondKey = keyIn(label);
            return firstKey;
        }))
        .then(ModalResponder::accept())
        .then(ModalResponder::enterText([](const QString &label) { return keyIn(label); }));

    interlock.tryUnlock();
    interlock.tryUnlock();
    QVERIFY(firstKey != secondKey);
    QVERIFY(interlock.isLocked());
    // Index 2 is the message box shown after the second dialog.
    QCOMPARE(user.seen().at(2).text, wrongKeyText);

    interlock.tryUnlock();
    QVERIFY(!interlock.isLocked());
    QCOMPARE(user.pending(), 0);
    QCOMPARE(user.unexpected(), 0);
}

void TstInterlock::reArmedOnEveryActivation()
{
    Interlock interlock;
    arm(interlock);
    QSignalSpy lockSpy(&interlock, &Interlock::lock);
    ModalResponder user;
    const ModalResponder::Step typeKey = ModalResponder::enterText([](const QString &label) { return keyIn(label); });

    // Each round unlocks with the shown key, then setActive(true) on the opened gate locks it
    // again and emits one more lock, so the lock count equals the round number.
    for (int activation = 1; activation <= 3; ++activation) {
        user.then(typeKey);
        interlock.tryUnlock();
        QVERIFY(!interlock.isLocked());
        // An unlocked gate asks nothing until it is armed again.
        interlock.tryUnlock();
        QCOMPARE(user.seen().size(), activation);

        interlock.setActive(true);
        QVERIFY(interlock.isLocked());
        QCOMPARE(lockSpy.count(), activation);
    }
    QCOMPARE(user.unexpected(), 0);
}

void TstInterlock::cancelledWarningDrawsANewKeyNextTime()
{
    Interlock interlock;
    arm(interlock);
    QSignalSpy lockSpy(&interlock, &Interlock::lock);
    QSignalSpy unlockSpy(&interlock, &Interlock::unlock);
    ModalResponder user;
    user.then(ModalResponder::reject()).then(ModalResponder::reject());

    // Two cancelled warnings show different keys but emit neither lock nor unlock, because a
    // cancel does not count as a wrong answer.
    interlock.tryUnlock();
    interlock.tryUnlock();

    QCOMPARE(user.seen().size(), 2);
    QVERIFY(keyIn(user.seen().at(0).text) != keyIn(user.seen().at(1).text));
    QVERIFY(interlock.isLocked());
    QCOMPARE(lockSpy.count(), 0);
    QCOMPARE(unlockSpy.count(), 0);
}

void TstInterlock::callingPattern_data()
{
    QTest::addColumn<bool>("laser");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("windows");

    QTest::newRow("no laser: runs, asks nothing") << false << "" << true << 0;
    QTest::newRow("laser, right key: runs") << true << "right" << true << 1;
    QTest::newRow("laser, cancelled: refused") << true << "cancel" << false << 1;
    QTest::newRow("laser, wrong key: refused after the message") << true << "wrong" << false << 2;
}

void TstInterlock::callingPattern()
{
    QFETCH(bool, laser);
    QFETCH(QString, user);
    QFETCH(bool, runs);
    QFETCH(int, windows);

    Interlock interlock;
    interlock.setActive(false);
    // With no laser the gate stays as start-up left it, open; with a laser it is armed exactly as
    // arm() does.
    interlock.setActive(laser);
    ModalResponder responder;
    if (user == QLatin1String("right"))
        responder.then(ModalResponder::enterText([](const QString &label) { return keyIn(label); }));
    else if (user == QLatin1String("cancel"))
        responder.then(ModalResponder::reject());
    else if (user == QLatin1String("wrong"))
        responder.then(ModalResponder::enterText(QStringLiteral("?????"))).then(ModalResponder::accept());

    QCOMPARE(guardedActionRuns(interlock), runs);
    QCOMPARE(responder.seen().size(), windows);
    QCOMPARE(responder.unexpected(), 0);
    // Once confirmed, the next guarded action runs without asking.
    if (laser && runs) {
        QVERIFY(guardedActionRuns(interlock));
        QCOMPARE(responder.seen().size(), windows);
    }
}

void TstInterlock::withoutWindowRefusesWithLogLine()
{
    Interlock interlock;
    arm(interlock);
    // With interactive turned off, a locked gate shows no dialog: the guarded action is refused,
    // the warning line is logged, and no signal is emitted.
    interlock.setInteractive(false);
    QSignalSpy lockSpy(&interlock, &Interlock::lock);
    QSignalSpy unlockSpy(&interlock, &Interlock::unlock);
    ModalResponder user;

    // QtTest now expects exactly this warning; the test fails if it is not logged, and it is not
    // reported as a failure when it is.
    QTest::ignoreMessage(QtWarningMsg, noWindowLog);
    QVERIFY(!guardedActionRuns(interlock));
    QVERIFY(user.seen().isEmpty());
    QCOMPARE(lockSpy.count(), 0);
    QCOMPARE(unlockSpy.count(), 0);

    // Without a laser nothing is refused.
    interlock.setActive(false);
    // setActive(false) opens the gate, so the action runs without any window.
    QVERIFY(guardedActionRuns(interlock));

    // With a window again, the key is asked for.
    interlock.setActive(true);
    interlock.setInteractive(true);
    user.then(ModalResponder::enterText([](const QString &label) { return keyIn(label); }));
    QVERIFY(guardedActionRuns(interlock));
    QCOMPARE(user.seen().size(), 1);
}

// Events run under the warning: a second guarded action meanwhile (a timer, a
// script) is refused instead of stacking a second warning.
void TstInterlock::guardedActionWhileWarningIsOpenIsRefused()
{
    Interlock interlock;
    arm(interlock);
    bool nestedRuns = true;
    ModalResponder user;
    // While the first warning is open, the inspect step runs a second guarded action. That action
    // must be refused without a second dialog, after which the key is typed and the outer call
    // unlocks the gate.
    user.then(ModalResponder::inspect([&](QWidget *) { nestedRuns = guardedActionRuns(interlock); },
                                      ModalResponder::enterText([](const QString &label) { return keyIn(label); })));

    interlock.tryUnlock();

    QVERIFY(!nestedRuns);
    QVERIFY(!interlock.isLocked());
    QCOMPARE(user.seen().size(), 1);
    QCOMPARE(user.unexpected(), 0);
}

// QTEST_MAIN creates a full QApplication, which the gate's dialogs and message boxes need.
QTEST_MAIN(TstInterlock)
#include "tst_interlock.moc"
