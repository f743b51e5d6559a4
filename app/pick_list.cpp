/*
 * Lets the user choose one of a list of items from a menu dropped below a widget, or lets a set
 * hook answer instead. While choosing, a guidance label shows how to choose.
 */
#include "app/pick_list.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace mivo {

// When set, pick calls this with the items instead of showing the menu.
std::function<int(const QStringList&)>& PickList::scripted() {
    static std::function<int(const QStringList&)> hook;
    return hook;
}

QString PickList::guidanceText() {
    return QStringLiteral("候補を選んで Enter を押して下さい（Esc で取消）");
}

int PickList::pick(QWidget* anchor, const QStringList& items, QLabel* guidance) {
    const QString before = guidance ? guidance->text() : QString();
    if (guidance)
        guidance->setText(guidanceText());
    const int chosen = scripted() ? scripted()(items) : show(anchor, items);
    // Restores the old text only while the label still shows the guidance, so a text set meanwhile
    // stands.
    if (guidance && guidance->text() == guidanceText())
        guidance->setText(before);
    return chosen;
}

int PickList::show(QWidget* anchor, const QStringList& items) {
    QMenu menu(anchor);
    menu.setObjectName(QStringLiteral("PickList"));
    for (int i = 0; i < items.size(); ++i)
        menu.addAction(items[i])->setData(i);
    menu.setActiveAction(menu.actions().value(0));
    const QAction* chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    // Each action carries its index. A menu dismissed with Esc or a click elsewhere gives -1.
    return chosen ? chosen->data().toInt() : -1;
}

} // namespace mivo
