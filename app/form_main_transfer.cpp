// Text transfer from the memo into the recipient fields.
#include "app/form_main.h"

void TForm_Main::BitBtn_1Click() {}

void TForm_Main::BitBtn_MemoCLSClick() {}

void TForm_Main::Memo1Change() {}

void TForm_Main::Memo1Enter() {}
