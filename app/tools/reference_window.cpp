// The floor of the start-up benchmark: a plain Qt window of the entry window's size holding as
// many widgets of each kind as the entry window, with Japanese texts in the same fonts, shown
// and left at once. What the program takes beyond it is its own work.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace {

QFont gothic(int pixels) {
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(pixels);
    return f;
}

// Places widgets row by row over the window, each with a text and a font of the entry window.
class Grid {
public:
    explicit Grid(QWidget* window) : m_window(window) {}
    template <class W> W* add(int width, int height, int pixels) {
        if (m_x + width > 681) {
            m_x = 0;
            m_y += m_rowHeight;
            m_rowHeight = 0;
        }
        auto* w = new W(m_window);
        w->setGeometry(m_x, m_y % 620, width, height);
        w->setFont(gothic(pixels));
        m_x += width;
        m_rowHeight = std::max(m_rowHeight, height);
        return w;
    }

private:
    QWidget* m_window;
    int m_x = 0, m_y = 0, m_rowHeight = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QWidget window;
    window.setFixedSize(681, 649);
    window.setFont(gothic(16));
    window.setWindowTitle(QStringLiteral("◇送り状"));
    Grid grid(&window);
    const QString text = QStringLiteral("お届け先の郵便番号");
    for (int i = 0; i < 32; ++i)
        grid.add<QLabel>(85, 16, 12)->setText(text);
    for (int i = 0; i < 19; ++i)
        grid.add<QLineEdit>(170, 22, 16)->setText(QStringLiteral("東京都千代田区丸の内"));
    for (int i = 0; i < 17; ++i)
        grid.add<QCheckBox>(85, 18, 12)->setText(QStringLiteral("午前中"));
    for (int i = 0; i < 24; ++i)
        grid.add<QPushButton>(85, 22, 12)->setText(QStringLiteral("住所検索"));
    for (int i = 0; i < 8; ++i)
        grid.add<QToolButton>(40, 22, 12)->setText(QStringLiteral("≫"));
    for (int i = 0; i < 5; ++i)
        grid.add<QComboBox>(136, 22, 12)
            ->addItems({QStringLiteral("元払い(B)　ﾕ00712"), QStringLiteral("着払い　ﾕ00720")});
    for (int i = 0; i < 6; ++i)
        grid.add<QGroupBox>(113, 40, 12)->setTitle(QStringLiteral("配達時間帯"));
    for (int i = 0; i < 5; ++i)
        grid.add<QFrame>(136, 10, 12)->setFrameShape(QFrame::Panel);
    grid.add<QDateEdit>(136, 22, 13);
    auto* tabs = grid.add<QTabBar>(340, 22, 10);
    for (int i = 0; i < 10; ++i)
        tabs->addTab(QStringLiteral("依頼主%1").arg(i));
    grid.add<QPlainTextEdit>(340, 100, 13)
        ->setPlainText(QStringLiteral("〒100-0005\n東京都千代田区丸の内1-1\n山田　太郎　様"));
    grid.add<QStatusBar>(681, 20, 12)->showMessage(QStringLiteral("郵便番号を入力して下さい"));
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
