// Printer registration and selection of the entry window.
#include "app/form_main.h"

void TForm_Main::SpeedButton_PRNSETClick() {}

void TForm_Main::SpeedButton_PrnIdGetClick() {}

void TForm_Main::BitBtn_PrnSetClick() {}

void TForm_Main::BitBtn_PrnSet2Click() {}
