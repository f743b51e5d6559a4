/*
 * Implements MessageBox on top of QMessageBox, with one static Script shared by all calls.
 * Scripted mode is checked first: boxes are only recorded and questions take queued answers.
 * Otherwise, after stopShowing questions return false and notices and errors go to standard error;
 * if neither applies, a modal box with the application title runs. guarded turns any exception
 * from a reaction into an error box.
 */
#include "widgets/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

#include <cstdio>

namespace mivo {
namespace {

// on selects scripted mode, stopped is set by stopShowing, answers feed questions, and shown
// records every box.
struct Script {
    bool on = false;
    bool stopped = false;
    QQueue<bool> answers;
    QList<MessageBox::Shown> shown;
};

Script& script() {
    static Script s;
    return s;
}

} // namespace

QString appTitle() {
    return QStringLiteral("◇mivo_DuzIdor");
}

bool MessageBox::ask(QWidget* parent, const QString& text, Default answerOnEnter) {
    if (script().on) {
        script().shown.append({Kind::Question, text, answerOnEnter});
        // Answers come out in queue order; an empty queue gives false.
        return !script().answers.isEmpty() && script().answers.dequeue();
    }
    if (script().stopped)
        return false;
    QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(answerOnEnter == Default::Yes ? yes : no);
    // Escape and closing the box count as No, because any result other than the yes button returns
    // false.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

namespace {

// A box with the one button "OK": recorded while scripted, on standard error once the program
// is being ended from outside.
void showWithOk(QWidget* parent, MessageBox::Kind kind, QMessageBox::Icon icon,
                const QString& text) {
    if (script().on) {
        script().shown.append({kind, text});
        return;
    }
    if (script().stopped) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(icon, appTitle(), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

void MessageBox::inform(QWidget* parent, const QString& text) {
    showWithOk(parent, Kind::Notice, QMessageBox::NoIcon, text);
}

void MessageBox::error(QWidget* parent, const QString& text) {
    showWithOk(parent, Kind::Error, QMessageBox::Critical, text);
}

void MessageBox::stopShowing() {
    script().stopped = true;
}

void MessageBox::setScripted(bool on) {
    script().on = on;
}
bool MessageBox::scripted() {
    return script().on;
}
void MessageBox::queueAnswer(bool yes) {
    script().answers.enqueue(yes);
}
QList<MessageBox::Shown>& MessageBox::shown() {
    return script().shown;
}
// Leaves the scripted and stopped flags unchanged.
void MessageBox::clearScript() {
    script().answers.clear();
    script().shown.clear();
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// A std::exception shows its what() text read as UTF-8; anything else gets a fixed message.
// Effects the reaction made before throwing remain.
void guarded(QWidget* parent, const std::function<void()>& reaction) {
    try {
        reaction();
    } catch (const std::exception& e) {
        MessageBox::error(parent, errorText(e));
    } catch (...) {
        MessageBox::error(parent, QStringLiteral("予期しないエラーが発生しました"));
    }
}

} // namespace mivo
