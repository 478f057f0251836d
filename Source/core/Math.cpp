/*
 * Turns an orientation further about an axis, normalizing first so rounding errors do not build
 * up.
 */
#include "core/Math.h"

namespace Vantorin {

void QuaternionRotateAboutAxis(Quaternion& rotation, const Vector3& axis, float angle) {
    const Quaternion turn = QuaternionNormalize(QuaternionRotationAxis(axis, angle));
    rotation = QuaternionMultiply(QuaternionNormalize(rotation), turn);
}

}  // namespace Vantorin
