#include <QApplication>

#include <gtest/gtest.h>

// Pages are painted with fonts and the setup dialog is a widget: both need the application.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
