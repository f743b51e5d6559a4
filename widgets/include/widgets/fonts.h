#pragma once

namespace mivo {

// The layouts ask for "ＭＳ Ｐ明朝" and "Lucida Sans Unicode" by name; map them to the free faces
// installed here (IPA and DejaVu). Call once after the application object exists.
void registerFontSubstitutions();

} // namespace mivo
