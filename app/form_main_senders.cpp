// Sender profiles: the ten tabs and their files.
#include "app/form_main.h"

#include <QLineEdit>

void TForm_Main::Edit_Cls_My() {
    Edit_MyZip->clear();
    Edit_MyADD1->clear();
    Edit_MyADD2->clear();
    Edit_My->clear();
    Edit_MyTEL->clear();
}

void TForm_Main::SpeedButton_readMyClick() {}

void TForm_Main::PageControl_MyChange() {}

void TForm_Main::BitBtn_MyClick() {}

void TForm_Main::CheckBox_MyClick() {}
