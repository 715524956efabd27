#include "DialogQueue.h"
#include "TestWaits.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>

// Dialogs a queue opens: one at a time, never over another modal window,
// and only those still wanted when their turn comes.
class TstDialogQueue : public QObject
{
    Q_OBJECT

    QWidget window;

    // A dialog of the window whose opening and closing the test records.
    QDialog *made(const QString &name, QStringList &events)
    {
        auto *dialog = new QDialog(&window);
        dialog->setObjectName(name);
        events << name + QLatin1String(" made");
        connect(dialog, &QDialog::finished, this, [&events, name] { events << name + QLatin1String(" closed"); });
        return dialog;
    }

    static QDialog *shownDialog()
    {
        return qobject_cast<QDialog *>(QApplication::activeModalWidget());
    }

private Q_SLOTS:
    void initTestCase()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void waitsForTheOpenDialog_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::newRow("dialog opened") << false;
        QTest::newRow("dialog run in its own loop") << true;
    }

    // The window's own dialog is open when the queue is asked: the queued
    // one opens only once that dialog has closed, from the event loop.
    void waitsForTheOpenDialog()
    {
        QFETCH(bool, blocking);
        QStringList events;
        DialogQueue queue;
        QDialog other(&window);
        bool asked = false;
        const auto ask = [&] {
            queue.ask([&] { return made(QStringLiteral("question"), events); }, [] { return true; });
            asked = true;
        };
        if (blocking) {
            // Asked and checked from inside the other dialog's loop.
            QTimer::singleShot(0, &other, [&] {
                ask();
                QTimer::singleShot(0, &other, [&] {
                    QCoreApplication::processEvents();
                    events << (shownDialog() == &other ? QStringLiteral("other still on top")
                                                       : QStringLiteral("covered"));
                    other.accept();
                });
            });
            other.exec();
        } else {
            other.open();
            ask();
            QCoreApplication::processEvents();
            events << (shownDialog() == &other ? QStringLiteral("other still on top") : QStringLiteral("covered"));
            other.accept();
        }
        QVERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog() && shownDialog()->objectName() == QLatin1String("question"),
                                 TestWaits::conditionMs);
        QCOMPARE(events, (QStringList{"other still on top", "question made"}));
        QCOMPARE(queue.waiting(), 0);
        shownDialog()->accept();
    }

    // Queued together, they come one after the other; the one no longer
    // wanted when its turn comes is never made.
    void oneAtATimeAndOnlyWhileWanted()
    {
        QStringList events;
        DialogQueue queue;
        bool secondWanted = true;
        queue.ask([&] { return made(QStringLiteral("first"), events); }, [] { return true; });
        queue.ask([&] { return made(QStringLiteral("second"), events); }, [&] { return secondWanted; });
        queue.ask([&] { return made(QStringLiteral("third"), events); }, [] { return true; });
        QCOMPARE(events, QStringList());

        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), TestWaits::conditionMs);
        QCOMPARE(queue.waiting(), 2);
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{"first made"});
        secondWanted = false;
        shownDialog()->accept();

        QTRY_VERIFY_WITH_TIMEOUT(shownDialog() && shownDialog()->objectName() == QLatin1String("third"),
                                 TestWaits::conditionMs);
        QCOMPARE(events, (QStringList{"first made", "first closed", "third made"}));
        shownDialog()->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!shownDialog(), TestWaits::conditionMs);
        QCOMPARE(queue.waiting(), 0);
    }
};

QTEST_MAIN(TstDialogQueue)
#include "tst_dialogqueue.moc"
