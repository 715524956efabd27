/*
 * Checks the three forms of followLanguage. With a callback alone, the callback runs once at once
 * and again at each LanguageChange the owner itself receives. With a context and widget-text
 * pairs, each widget's text is set again through the installed translators. With a list of labels
 * and a retranslate callback, those labels keep the values shown in them. MarkingTranslator
 * returns "fr:" plus the source for the Panel context, so a translated text is easy to tell apart
 * from its source.
 */
#include "LanguageFollower.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

namespace
{
// Every text of the "Panel" context, marked as translated.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means no translation, so texts of any other context fall back to their
        // source.
        return QLatin1String(context) == QLatin1String("Panel") ? QStringLiteral("fr:") + QLatin1String(source)
                                                                : QString();
    }
    // Without loaded data the base translator counts as empty, and Qt posts no LanguageChange for
    // installing or removing an empty translator.
    bool isEmpty() const override { return false; }
};

void sendLanguageChange(QWidget *widget)
{
    // sendEvent delivers at once, so the counts can be checked on the next line.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &change);
}
} // namespace

// Texts set in code follow a language change of their owner.
class TstLanguageFollower : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsNowAndAtEachChange()
    {
        QWidget owner;
        auto *child = new QWidget(&owner);
        int runs = 0;
        // The callback runs once during the call itself, before any change.
        followLanguage(&owner, [&runs] { ++runs; });
        QCOMPARE(runs, 1);
        sendLanguageChange(&owner); // Qt hands it on to the child too: still once
        QCOMPARE(runs, 2);
        // An event that reaches only the child does not run the owner's callback.
        sendLanguageChange(child);
        QCOMPARE(runs, 2);
        QEvent other(QEvent::FontChange);
        QCoreApplication::sendEvent(&owner, &other);
        QCOMPARE(runs, 2);
    }

    void textsFollowAnInstalledTranslator()
    {
        QWidget owner;
        auto *box = new QGroupBox(&owner);
        auto *label = new QLabel(box);
        auto *button = new QPushButton(box);
        auto *gone = new QLabel(box);
        // The texts are set at once; with no translator installed each shows its source.
        followLanguage(&owner, "Panel",
                       {{box, "Settings"}, {label, "Exposure"}, {button, "SEND"}, {gone, "Gone"}});
        QCOMPARE(box->title(), QStringLiteral("Settings"));
        QCOMPARE(label->text(), QStringLiteral("Exposure"));
        // The deleted label still has its pair registered, and the coming change must pass over it
        // while updating the rest.
        delete gone;

        MarkingTranslator french;
        QCoreApplication::installTranslator(&french);
        // The change is posted to the top-level widgets.
        QTRY_COMPARE(button->text(), QStringLiteral("fr:SEND"));
        QCOMPARE(box->title(), QStringLiteral("fr:Settings"));
        QCOMPARE(label->text(), QStringLiteral("fr:Exposure"));

        QCoreApplication::removeTranslator(&french);
        // Removing the translator posts another change, and each text goes back to its source.
        QTRY_COMPARE(button->text(), QStringLiteral("SEND"));
        QCOMPARE(box->title(), QStringLiteral("Settings"));
    }

    // A form's retranslation resets the values shown in its labels: they stay.
    void shownValuesStay()
    {
        QWidget owner;
        auto *caption = new QLabel(&owner);
        auto *value = new QLabel(&owner);
        QString language = QStringLiteral("en");
        const auto retranslateUi = [&] {
            caption->setText(language + QStringLiteral(" caption"));
            value->setText(QStringLiteral("-"));
        };
        // retranslateUi resets value to "-". Set after the follow, "42.5" must survive the change
        // while the caption still moves to the new language.
        followLanguage(&owner, {value}, retranslateUi);
        value->setText(QStringLiteral("42.5"));

        language = QStringLiteral("fr");
        sendLanguageChange(&owner);
        QCOMPARE(caption->text(), QStringLiteral("fr caption"));
        QCOMPARE(value->text(), QStringLiteral("42.5"));
    }
};

QTEST_MAIN(TstLanguageFollower)
#include "tst_languagefollower.moc"
