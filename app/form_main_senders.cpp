// Sender profiles: the ten tabs, their files, and the colours of the sender fields.
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "platform/codepage.h"
#include "senders/sender_file.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>

namespace {

std::filesystem::path senderPath(const QString& dir, int tab) {
    return std::filesystem::path(QFile::encodeName(dir).toStdString()) / senders::fileName(tab);
}

} // namespace

void TForm_Main::Edit_Cls_My() {
    Edit_MyZip->clear();
    Edit_MyADD1->clear();
    Edit_MyADD2->clear();
    Edit_My->clear();
    Edit_MyTEL->clear();
}

void TForm_Main::SpeedButton_readMyClick() {
    // The fields change only once the whole file has been read.
    const senders::SenderProfile p =
        senders::load(senderPath(Label_CurrentDir, PageControl_My->currentIndex()));
    Edit_MyZip->setText(mivo::fromSjis(p.lines[0]));
    Edit_MyADD1->setText(mivo::fromSjis(p.lines[1]));
    Edit_MyADD2->setText(mivo::fromSjis(p.lines[2]));
    Edit_My->setText(mivo::fromSjis(p.lines[3]));
    Edit_MyTEL->setText(mivo::fromSjis(p.lines[4]));
}

void TForm_Main::PageControl_MyChange() {
    SpeedButton_readMyClick();
}

void TForm_Main::BitBtn_MyClick() {
    if (!mivo::MessageBox::ask(this, QStringLiteral("ご依頼主を登録しますか?"))) {
        Edit_MyZip->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A field restored from a damaged file can hold a character code page 932 cannot: name it
    // and leave the file as it is rather than end in an encoder's error or drop the character.
    QLineEdit* const fields[] = {Edit_MyZip, Edit_MyADD1, Edit_MyADD2, Edit_My, Edit_MyTEL};
    for (QLineEdit* e : fields) {
        if (const auto bad = mivo::firstUnencodable(e->text())) {
            mivo::MessageBox::inform(
                this,
                QStringLiteral("「%1」(%2) は送り状に使えない文字です。直してから登録してください")
                    .arg(QString::fromUcs4(&*bad, 1),
                         QString::fromStdString(cp932::describe(*bad))));
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    senders::SenderProfile p;
    for (std::size_t i = 0; i < p.lines.size(); ++i)
        p.lines[i] = mivo::toSjis(fields[i]->text());
    senders::save(senderPath(Label_CurrentDir, PageControl_My->currentIndex()), p);
    mivo::MessageBox::inform(this, QStringLiteral("ご依頼主を登録しました"));
    Panel_HelpMess->setText(QStringLiteral("    "));
    Edit_MyZip->setFocus(Qt::OtherFocusReason);
}

void TForm_Main::CheckBox_MyClick() {
    const QColor background = CheckBox_My->isChecked()
                                  ? Edit_MyZip->style()->standardPalette().color(QPalette::Base)
                                  : QColor(128, 128, 128);
    for (QLineEdit* e : {Edit_MyZip, Edit_MyADD1, Edit_MyADD2, Edit_My, Edit_MyTEL}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, background);
        e->setPalette(p);
    }
}
