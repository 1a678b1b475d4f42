// The fonts the template learns from, all from Debian font packages. Fonts kept for judging
// the template (Droid Sans Fallback and what derives from it, LXGW WenKai, AR PL SungtiL GB,
// DejaVu Serif) are deliberately absent.
#pragma once

#include "GlyphRenderer.h"

#include <vector>

namespace lumigrab::trainer {

// The training faces that exist on this machine, in a fixed order.
std::vector<FontFace> TrainingFonts();

}  // namespace lumigrab::trainer
