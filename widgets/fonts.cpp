/*
 * Registers Qt font substitutions so that the faces the layouts ask for fall back to IPA or DejaVu
 * faces, tried in the order listed.
 */
#include "widgets/fonts.h"

#include <QFont>
#include <QStringList>

namespace mivo {

void registerFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐ明朝"),
                               {QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Sans Unicode"),
                               {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
}

} // namespace mivo
