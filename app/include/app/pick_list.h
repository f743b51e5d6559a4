#pragma once
// A short list to pick one entry from, opened under a field (several addresses for one code).
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;

namespace mivo {

class PickList {
public:
    // The index picked, or -1 when the list was closed without a pick. A guidance line, when
    // given, says how to pick while the list is open and gets its text back afterwards.
    static int pick(QWidget* anchor, const QStringList& items, QLabel* guidance = nullptr);
    static QString guidanceText(); // "候補を選んで Enter を押して下さい（Esc で取消）"

    // Test hook: while set, no list is shown and the hook gives the answer.
    static std::function<int(const QStringList&)>& scripted();

private:
    static int show(QWidget* anchor, const QStringList& items);
};

} // namespace mivo
