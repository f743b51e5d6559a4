#pragma once
// What the entry window holds when a print starts. Members are named after the controls they
// are read from so that the renderer reads like the window it prints.
#include <chrono>
#include <string>

namespace slip {

struct SlipEntry {
    // Recipient (CP932)
    std::string Edit_Zip;
    std::string Edit_Add1;
    std::string Edit_Add2;
    std::string Edit_Custo1;
    std::string Edit_tel;

    // Sender; CheckBox_My cleared leaves the sender off the slip
    std::string Edit_MyZip;
    std::string Edit_MyADD1;
    std::string Edit_MyADD2;
    std::string Edit_My;
    std::string Edit_MyTEL;
    bool CheckBox_My = true;

    // Goods
    std::string Edit_G1;
    std::string Edit_G2;
    std::string Edit_G3;

    // Slip date and requested delivery day (month, day as typed)
    std::chrono::year_month_day DateTimePicker_1{std::chrono::year{2000}, std::chrono::month{1},
                                                 std::chrono::day{1}};
    bool CheckBox_Date_1 = true;
    std::string Edit_de_date1;
    std::string Edit_de_date2;

    // Time slots, six-slot set then seven-slot set
    bool CheckBox_t1 = false, CheckBox_t2 = false, CheckBox_t3 = false;
    bool CheckBox_t4 = false, CheckBox_t5 = false, CheckBox_t6 = false;
    bool CheckBox_t71 = false, CheckBox_t72 = false, CheckBox_t73 = false, CheckBox_t74 = false;
    bool CheckBox_t75 = false, CheckBox_t76 = false, CheckBox_t77 = false;

    // Delivery notice: "必要", "不要"
    bool CheckBox_n1 = false;
    bool CheckBox_n2 = false;

    // Slip type: the item text (CP932, empty for no selection) and its index (-1 for none)
    std::string ComboBox_SEL;
    int ComboBox_SELIndex = -1;
    // Print size: index of "10", "11", "12"; -1 for none
    int ComboBox_FontSize = 1;

    // Window state values as the labels hold them
    std::string Label_Prn_Top;
    std::string Label_Prn_Left;
    // Where the offsets were read, named when one is no number (UTF-8; empty: not from a file)
    std::string Label_Prn_TopFrom;
    std::string Label_Prn_LeftFrom;
    std::string Label_dpix;
    std::string Label_dpiy;
};

} // namespace slip
