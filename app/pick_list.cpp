#include "app/pick_list.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace mivo {

std::function<int(const QStringList&)>& PickList::scripted() {
    static std::function<int(const QStringList&)> hook;
    return hook;
}

int PickList::pick(QWidget* anchor, const QStringList& items) {
    if (scripted())
        return scripted()(items);
    QMenu menu(anchor);
    menu.setObjectName(QStringLiteral("PickList"));
    for (int i = 0; i < items.size(); ++i)
        menu.addAction(items[i])->setData(i);
    menu.setActiveAction(menu.actions().value(0));
    const QAction* chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    return chosen ? chosen->data().toInt() : -1;
}

} // namespace mivo
