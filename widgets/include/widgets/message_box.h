#pragma once
// Every question, notice and error box of the program goes through here, so that they all carry
// the application title and the same buttons, and so that tests can answer them.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace mivo {

// Title of every box and the single-instance identity.
QString appTitle(); // "◇mivo_DuzIdor"

class MessageBox {
public:
    enum class Kind { Question, Notice, Error };
    // Which answer Enter gives to a question.
    enum class Default { Yes, No };
    struct Shown {
        Kind kind;
        QString text;
        Default answerOnEnter = Default::Yes;
    };

    // Question without icon, buttons "はい(&Y)" and "いいえ(&N)". True only for "はい(&Y)".
    static bool ask(QWidget* parent, const QString& text, Default answerOnEnter = Default::Yes);
    // Notice without icon, button "OK".
    static void inform(QWidget* parent, const QString& text);
    // Error with the stop icon, button "OK".
    static void error(QWidget* parent, const QString& text);

    // The program is being ended from outside (the session ends): from now on no box is shown
    // that could hold it up. Questions are answered "いいえ(&N)"; notices and errors go to
    // standard error.
    static void stopShowing();

    // Test hooks. While scripted, no box is shown: each question takes the next queued answer
    // (No when the queue is empty) and every box is recorded.
    static void setScripted(bool on);
    static bool scripted();
    static void queueAnswer(bool yes);
    static QList<Shown>& shown();
    static void clearScript();
};

// Runs one event reaction; a failure ends it there and is shown in the error box.
// Qt must never unwind an exception through its own frames, so every slot goes through this.
void guarded(QWidget* parent, const std::function<void()>& reaction);

// The text shown for a caught exception.
QString errorText(const std::exception& e);

} // namespace mivo
