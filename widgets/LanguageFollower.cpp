/*
 * Keeps texts set in code in the current interface language. The first overload runs the
 * retranslate callback once. It then creates a LanguageFollower, a child QObject of owner that
 * filters owner's events and reruns the callback on each LanguageChange. The other overloads only
 * build such a callback. One translates a source string into each listed widget. The other saves
 * the listed widgets' "text" before retranslate and puts it back after. All widgets are held by
 * QPointer, so one destroyed before its owner is skipped.
 */
#include "LanguageFollower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace
{

// A child of the owner, so it goes with it.
class LanguageFollower final : public QObject
{
public:
    LanguageFollower(QWidget *owner, std::function<void()> retranslate)
        : QObject(owner), retranslate(std::move(retranslate))
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the owner's own LanguageChange reruns the callback; returning false still lets the
        // owner handle the event itself.
        if (event->type() == QEvent::LanguageChange && watched == parent())
            retranslate();
        return false;
    }

private:
    std::function<void()> retranslate;
};

} // namespace

void followLanguage(QWidget *owner, std::function<void()> retranslate)
{
    // Runs once now, so the texts are right before any language change arrives.
    retranslate();
    new LanguageFollower(owner, std::move(retranslate));
}

void followLanguage(QWidget *owner, const char *context, const TranslatedTexts &texts)
{
    // A widget may go before its owner.
    QList<std::pair<QPointer<QWidget>, const char *>> watched;
    for (const auto &[widget, source] : texts)
        watched.append({widget, source});
    // context and each source are captured as bare pointers, not string copies, so they must stay
    // valid as long as owner lives.
    followLanguage(owner, [context, watched] {
        for (const auto &[widget, source] : watched) {
            if (!widget)
                continue;
            const QString text = QCoreApplication::translate(context, source);
            if (auto *box = qobject_cast<QGroupBox *>(widget.data()))
                box->setTitle(text);
            else
                widget->setProperty("text", text);
        }
    });
}

void followLanguage(QWidget *owner, const QList<QWidget *> &shownValues, std::function<void()> retranslate)
{
    QList<QPointer<QWidget>> kept;
    for (QWidget *widget : shownValues)
        kept.append(widget);
    followLanguage(owner, [kept, retranslate] {
        QStringList values;
        for (const QPointer<QWidget> &widget : kept)
            values << (widget ? widget->property("text").toString() : QString());
        retranslate();
        for (int i = 0; i < kept.size(); ++i) {
            if (kept.at(i))
                kept.at(i)->setProperty("text", values.at(i));
        }
    });
}
