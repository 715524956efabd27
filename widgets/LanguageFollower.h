#pragma once

#include <QList>

#include <functional>
#include <utility>

class QWidget;

// Texts set in code follow the interface language: retranslate runs now and
// again each time the owner receives a language change (which Qt hands to
// every widget after a translator is installed). A form's retranslateUi only
// covers the texts of the form.
void followLanguage(QWidget *owner, std::function<void()> retranslate);

// The same for plain texts: each widget shows its source text translated in
// context (a group box as its title, any other widget as its "text").
using TranslatedTexts = QList<std::pair<QWidget *, const char *>>;
void followLanguage(QWidget *owner, const char *context, const TranslatedTexts &texts);

// For a form: retranslate (its retranslateUi) resets every text of the form,
// so the widgets of shownValues, which show values set in code, keep their "text".
void followLanguage(QWidget *owner, const QList<QWidget *> &shownValues, std::function<void()> retranslate);
