// The fonts the template learns from, all from Debian font packages. Fonts kept for judging
// the template (Droid Sans Fallback and what derives from it, LXGW WenKai, AR PL SungtiL GB,
// DejaVu Serif) are deliberately absent.
#pragma once

#include "GlyphRenderer.h"

#include <memory>
#include <vector>

namespace lumigrab::trainer {

// The training faces that exist on this machine, in a fixed order.
std::vector<FontFace> TrainingFonts();

// One renderer per font, and one such list for each thread (renderers are not shared).
using Renderers = std::vector<std::unique_ptr<GlyphRenderer>>;
std::vector<Renderers> OpenFonts(const std::vector<FontFace>& fonts, int threads);

}  // namespace lumigrab::trainer
