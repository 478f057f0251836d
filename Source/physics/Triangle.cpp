/*
 * A triangle is three points, so the per-axis size calls only report a mistake: reading gives 0,
 * writing changes nothing.
 */
#include "physics/Triangle.h"

#include "core/Assert.h"

namespace Vantorin {

float Triangle::GetSize(int) const {
    VANTORIN_FAIL_RETURN_VALUE(true, 0.0f,
                               "Getting the size of a triangle this way doesn't make sense.");
}

void Triangle::SetSize(int, float) {
    VANTORIN_ASSERT(AssertError, true,
                    "Setting the size of a triangle this way doesn't make sense.");
}

}  // namespace Vantorin
