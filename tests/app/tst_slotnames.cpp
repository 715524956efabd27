// Every MainWindow slot named on_<object>_<signal> must meet a form object of
// that name with that signal: the form connects them by name, so a
// misspelled slot would silently never run.

#include "MainWindow.h"
#include "PrivateHome.h"
#include "SettingsNames.h"

#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

class TstSlotNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNamedSlotMeetsItsSignal()
    {
        QTemporaryDir home;
        usePrivateHome(home);
        MainWindow window;
        const QList<QObject *> objects = window.findChildren<QObject *>();
        // Slots the design names in this pattern although the window
        // connects them itself (their objects lack such a signal).
        const QStringList connectedByHand{QStringLiteral("on_xmode_changed()"), QStringLiteral("on_ymode_changed()"),
                                          QStringLiteral("on_actionAbout_pressed()")};

        QStringList unmatched;
        int matched = 0;
        const QMetaObject &meta = MainWindow::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod slot = meta.method(i);
            const QByteArray signature = slot.methodSignature();
            if (slot.methodType() != QMetaMethod::Slot || !signature.startsWith("on_"))
                continue;
            if (connectedByHand.contains(QString::fromLatin1(signature)))
                continue;
            bool found = false;
            for (const QObject *object : objects) {
                const QByteArray prefix = "on_" + object->objectName().toLatin1() + '_';
                if (object->objectName().isEmpty() || !signature.startsWith(prefix))
                    continue;
                const QByteArray signal = signature.mid(prefix.size());
                const int index = object->metaObject()->indexOfSignal(signal.constData());
                if (index >= 0 && QMetaObject::checkConnectArgs(object->metaObject()->method(index), slot)) {
                    found = true;
                    break;
                }
            }
            if (found)
                ++matched;
            else
                unmatched << QString::fromLatin1(signature);
        }
        QVERIFY2(unmatched.isEmpty(), qPrintable(unmatched.join(QStringLiteral(", "))));
        QVERIFY(matched > 20);
    }
};

QTEST_MAIN(TstSlotNames)
#include "tst_slotnames.moc"
