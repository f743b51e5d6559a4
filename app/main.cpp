#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("mivo　送り状印刷　< ゆうパック　> ver1.10"));
    window.setFixedSize(681, 649);
    window.show();
    return app.exec();
}
