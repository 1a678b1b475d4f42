// Judging a finished template on fonts it never learnt from. Every class the font has (or
// every step-th) is drawn at a random size, photographed and cut out as the pipeline cuts
// characters; per font the share recognised first and among the first five, the spread of the
// best distance, the share below the reject distance, and how often the character turned a
// quarter, half or three quarters, paired with another or replaced by random strokes still
// scores below it (and would at the distances that keep 95, 97 and 99 % of the genuine ones). The fonts are only measured: nothing
// here feeds back into training or calibration.
#pragma once

#include "ClassSet.h"
#include "GlyphRenderer.h"

#include <string>
#include <vector>

namespace lumigrab::trainer {

// Prints the table to standard output; false when the template does not load.
bool JudgeTemplate(const std::string& templatePath, const std::vector<FontFace>& fonts,
                   const std::vector<CharacterClass>& classes, int step, int threads);

}  // namespace lumigrab::trainer
