#pragma once
// The scene's fitting of oriented boxes: the smallest-volume box around a set
// of points, found over three angles (an axis by azimuth and polar angle, and
// a turn about it) with a coarse grid and the direction-set minimiser. The
// program installs it for `OrientedBox` merges at start-up.
#include "core/math/oriented_box.h"

#include <span>

namespace tarvik {

class SceneBoxFitter : public BoxFitter {
public:
    BoxFit Fit(std::span<const Vec3> points) const override;
};

// The fitter the program installs.
const SceneBoxFitter& GetSceneBoxFitter();
// Installs it with SetBoxFitter.
void InstallSceneBoxFitter();

// Fits the points and stores axes, centre and half sizes in box, marked set.
void FitBoxToPoints(std::span<const Vec3> points, OrientedBox& box);

} // namespace tarvik
