#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// Asks for the superAdmin password. Four attempts per run of the program,
// counted across every dialog; after the last one nothing more is tried
// until the program starts again. The outcome goes out through pass().
class PassDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PassDialog(QWidget *parent = nullptr);
    ~PassDialog() override;

    // Attempts left before the round ends; shared by every dialog of the run.
    static int remainingTries();
    // Four attempts again, as at the program's start (for tests of several runs).
    static void startNewRun();

public Q_SLOTS:
    void accept() override;

Q_SIGNALS:
    // true after a correct password, false after the last failed attempt.
    void pass(bool ok);

private Q_SLOTS:
    bool checkPassword();

private:
    struct Form {
        QGridLayout *gridLayout = nullptr;
        QLabel *label = nullptr;
        QLineEdit *input_pass = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    Form *ui = nullptr; // owned (the record only; its widgets belong to the dialog)
};
