#pragma once
// A short list to pick one entry from, opened under a field (several addresses for one code).
#include <QStringList>

#include <functional>

class QWidget;

namespace mivo {

class PickList {
public:
    // The index picked, or -1 when the list was closed without a pick.
    static int pick(QWidget* anchor, const QStringList& items);

    // Test hook: while set, no list is shown and the hook gives the answer.
    static std::function<int(const QStringList&)>& scripted();
};

} // namespace mivo
