// Slip type change and the print command of the entry window.
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "slip/slip_types.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

void TForm_Main::ComboBox_SELChange() {
    m_slipIndex = ComboBox_SEL->currentIndex();
    SpeedButton_PrnIdGetClick();
    const slip::SlipType* type =
        m_slipIndex < 0 ? nullptr : slip::findSlipType(mivo::toSjis(ComboBox_SEL->currentText()));
    if (type && type->timeSet == slip::TimeSet::Seven) {
        GroupBox_Time7->move(596, 23);
        GroupBox_Time7->show();
        GroupBox_Time6->hide();
    } else if (type) {
        GroupBox_Time6->move(596, 24);
        GroupBox_Time6->show();
        GroupBox_Time7->hide();
    }
    // A new slip type always starts without a time slot, even with the same set.
    for (QCheckBox* box : m_time6)
        box->setChecked(false);
    for (QCheckBox* box : m_time7)
        box->setChecked(false);
}

void TForm_Main::SpeedButton_F11Click() {
    if (!mivo::MessageBox::ask(this, QStringLiteral("印刷しますか?")))
        return;
}
