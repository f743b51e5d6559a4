// Text transfer from the memo into the recipient fields. The rules live in mivo_transfer; this
// side moves the memo and the five fields between the widgets and code page 932.
#include "app/form_main.h"
#include "app/sjis_text.h"
#include "platform/codepage.h"
#include "transfer/transfer.h"
#include "transfer/transfer_json.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>

namespace {

QString memoText(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines)
        out << mivo::fromSjis(line);
    return out.join(QLatin1Char('\n'));
}

} // namespace

void TForm_Main::BitBtn_1Click() {
    transfer::TransferState& s = m_transfer;
    transfer::PastedText pasted = transfer::ReadPastedText(Memo1->toPlainText().toStdString());
    const bool unread = transfer::LeavesLinesUnread(pasted.lines);
    s.Memo1 = std::move(pasted.lines);
    // The old recipient is only cleared or kept on screen, never written anywhere: a character
    // code page 932 cannot hold (restored from a damaged settings file) must not stop the
    // transfer, so the fields are handed over as far as the code page holds them.
    const auto old = [](const QLineEdit* e) {
        return cp932::fromUtf8Lossy(e->text().toStdString(), nullptr);
    };
    s.Edit_Zip = old(Edit_Zip);
    s.Edit_Add1 = old(Edit_Add1);
    s.Edit_Add2 = old(Edit_Add2);
    s.Edit_Custo1 = old(Edit_Custo1);
    s.Edit_tel = old(Edit_tel);

    const transfer::TransferResult result = transfer::BitBtn_1Click(s);

    // As one edit of the memo, so that its undo brings the pasted text back.
    QTextCursor all(Memo1->document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(memoText(s.Memo1));
    all.endEditBlock();
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->verticalScrollBar()->setValue(0);
    Memo1->horizontalScrollBar()->setValue(0);
    if (result == transfer::TransferResult::NoText) {
        mivo::MessageBox::inform(this, QStringLiteral("転送テキストがありません"));
    } else {
        Edit_Cls();
        Edit_Zip->setText(mivo::fromSjis(s.Edit_Zip));
        Edit_Add1->setText(mivo::fromSjis(s.Edit_Add1));
        Edit_Add2->setText(mivo::fromSjis(s.Edit_Add2));
        Edit_Custo1->setText(mivo::fromSjis(s.Edit_Custo1));
        Edit_tel->setText(mivo::fromSjis(s.Edit_tel));
        SpeedButton_ZIP2Click();
        SpeedButton_TEL2Click();
        Edit_Zip->setFocus(Qt::OtherFocusReason);
    }
    Edit_Warning();
    if (result != transfer::TransferResult::NoText)
        markPostalAgreement();
    // Written last, so the guidance of Edit_Zip's entry does not hide it.
    QStringList notes;
    if (unread && result != transfer::TransferResult::NoText)
        notes << QStringLiteral("8行目から先は読んでいません。メモでCtrl+Zを押して戻し、"
                                "「おまかせ転送」へ");
    if (!pasted.leftOut.empty())
        notes << mivo::leftOutGuidance(pasted.leftOut);
    if (!notes.isEmpty())
        Panel_HelpMess->setText(notes.join(QStringLiteral("　")));
}

void TForm_Main::BitBtn_MemoCLSClick() {
    Memo1->clear();
    transfer::BitBtn_MemoCLSClick(m_transfer);
    Memo1Change();
}

void TForm_Main::Memo1Change() {
    // Silver while empty; a memo holding only line breaks is not empty.
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, Memo1->document()->isEmpty()
                                   ? QColor(0xC0, 0xC0, 0xC0)
                                   : QApplication::palette().color(QPalette::Base));
    Memo1->setPalette(p);
}

void TForm_Main::Memo1Enter() {
    Panel_HelpMess->setText(
        QStringLiteral("テキストを貼り付けることができます　７行以内に収めてください"));
}
