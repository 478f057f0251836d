/*
 * Builds the two rails of a bridge between two circles and the row of arches beside each. The
 * constructor takes the circles from the planets, then BuildSide works out each rail from a
 * tangent, makes its link object and calls BuildArches. That places one arch in the middle,
 * measures it, and adds pairs outwards as far as ArchPairs allows. A pathway made from bare
 * circles stops after the rails' end points and creates no objects.
 */
#include "world/Pathway.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/ParticleManager.h"

namespace Vantorin {

namespace {

const char* const kArchFile = "Objects/BridgeArch.kvd";

}  // namespace

// The transform's position is preferred and the body's is used only without one. The radius comes
// from the body's shape alone; without a shape it keeps the default of Circle.
Circle Pathway::CircleOfPlanet(Handle<GameObject> planet) {
    Circle circle;
    GameObject* object = planet.Get();
    if (object == nullptr) return circle;
    const Body* body = object->GetComponent<Body>();
    if (const Transform* transform = object->GetComponent<Transform>()) {
        circle.x = transform->position_.x;
        circle.y = transform->position_.y;
    } else if (body != nullptr) {
        circle.x = body->position_.x;
        circle.y = body->position_.y;
    }
    if (body != nullptr)
        if (const Shape* shape = body->GetShape()) circle.radius = shape->GetSize(0);
    return circle;
}

Pathway::Pathway(Handle<GameObject> a, Handle<GameObject> b)
    : circleA_(CircleOfPlanet(a)), circleB_(CircleOfPlanet(b)), planetA_(a), planetB_(b) {
    links_[0] = BuildSide(0);
    links_[1] = BuildSide(1);
}

Pathway::Pathway(const Circle& a, const Circle& b) : circleA_(a), circleB_(b) {
    // Both planet handles are left empty and so compare equal, which makes BuildSide return once
    // the end points are set. Its empty results are not needed.
    BuildSide(0);
    BuildSide(1);
}

Handle<GameObject> Pathway::BuildSide(int side) {
    Side& rail = sides_[side];
    // Side 0 gets (on A, on B) and side 1 (on B, on A): the two opposite
    // outer tangents, each running from its first planet to its second.
    const TangentPoints points = side == 0 ? CircleTangentPoints(circleB_, circleA_)
                                           : CircleTangentPoints(circleA_, circleB_);
    rail.x1 = points.onSecond.x;
    rail.y1 = points.onSecond.y;
    rail.x2 = points.onFirst.x;
    rail.y2 = points.onFirst.y;
    rail.dx = rail.x2 - rail.x1;
    rail.dy = rail.y2 - rail.y1;
    // The end points are already stored here, so the rail's geometry is valid even when no object
    // is made.
    if (planetA_ == planetB_ || !Factory::Exists()) return Handle<GameObject>();

    const Handle<GameObject> link = Factory::Instance()->CreateObject("Objects/BridgeLink.kvd");
    GameObject* object = link.Get();
    if (VANTORIN_FAILED(object == nullptr, "The bridge link could not be made.")) return link;
    const float midX = (rail.x1 + rail.x2) * 0.5f;
    const float midY = (rail.y1 + rail.y2) * 0.5f;
    if (Transform* transform = object->GetComponent<Transform>()) {
        transform->position_.x = midX;
        transform->position_.y = midY;
        transform->rotation_ = TurnAboutZ(std::atan2(rail.dy, rail.dx));
    }
    if (Graphics::Exists())
        if (ParticleManager* particles = Graphics::Instance()->GetParticles())
            particles->CreateExplosion(midX, midY);
    // The rail shows its model only.
    object->QueueComponentRemoval("Sprite");
    // The model is stretched to the rail's full length: dx = 300 and dy = 400 give 500.
    if (Model* model = ComponentOf<Model>(object))
        model->size_ = Vector3(std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy), 3.0f, 10.0f);
    BuildArches(side);
    return link;
}

void Pathway::BuildArches(int side) {
    const Side& rail = sides_[side];
    const float reach = circleA_.radius + circleB_.radius;
    const Vector2 middle((rail.x1 + rail.x2) * 0.5f, (rail.y1 + rail.y2) * 0.5f);
    // The rail's direction turned a quarter counter-clockwise: a rail along +x has its arches on
    // the +y side. It is as long as the rail, and AddArch normalises its own copy.
    const Vector2 normal(-rail.dy, rail.dx);

    // The middle arch is made before anything is counted, because the width comes from its model.
    const Handle<GameObject> first = AddArch(middle, normal, side);
    const Model* model = ComponentOf<Model>(first.Get());
    const float width = model != nullptr ? model->extent_.x : 0.0f;
    const float length = std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy);
    // An arch without width would never fill the rail.
    const bool widthless = VANTORIN_FAILED(
        !(width > 0.0f), "The bridge arch has no width: no arches are built beside the rail.");
    // -1 means that not even the middle arch fits, while 0 keeps that one and adds no others.
    int pairs = widthless ? -1 : ArchPairs(length, width, reach);
    if (pairs > kMostArchPairs) {
        LogError(
            "The bridge arch \"%s\" is %g wide: more than %d pairs would stand beside a rail %g "
            "long, so no arches are built beside it.",
            kArchFile, double(width), kMostArchPairs, double(length));
        pairs = -1;
    }
    if (pairs < 0) {
        // The arch was made only to be measured. Its handle stays in arches_, so whoever walks
        // that list has to expect handles without an object.
        if (GameObject* object = first.Get()) {
            if (Model* shown = ComponentOf<Model>(object)) shown->visible_ = false;
            if (Factory::Exists()) Factory::Instance()->Destroy(object);
        }
        return;
    }
    // Getting here means the rail is at least as long as the width and both radii together, so
    // there is a direction to normalise.
    Vector2 step(rail.dx, rail.dy);
    step.Normalize();
    step *= width;
    for (int i = 1; i <= pairs; ++i) {
        AddArch(middle + step * static_cast<float>(i), normal, side);
        AddArch(middle - step * static_cast<float>(i), normal, side);
    }
}

// Counts the pairs that fit beside the middle arch, leaving out a stretch of `reach` shared
// between the two ends. With length 300, width 20 and reach 80 the room on each side is 100, which
// gives 5 pairs: 11 arches covering 220.
int Pathway::ArchPairs(float length, float width, float reach) {
    if (!(width > 0.0f)) return -1;
    float room = (length - width - reach) * 0.5f;
    // Written as a negated test so that NaN is refused too. An infinite room would never shrink in
    // the loop below.
    if (!(room >= 0.0f) || !std::isfinite(room)) return -1;
    // Counted the way the arches are laid, one width at a time, so the
    // count agrees with the rounding of the walk.
    int pairs = 0;
    // Stops one past the limit, which is enough for the caller to see that there are too many,
    // even where the width is too small to change `room`.
    for (room -= width; room >= 0.0f && pairs <= kMostArchPairs; room -= width) ++pairs;
    return pairs;
}

Handle<GameObject> Pathway::AddArch(const Vector2& point, const Vector2& normal, int side) {
    if (!Factory::Exists()) return Handle<GameObject>();
    const Handle<GameObject> arch = Factory::Instance()->CreateObject(kArchFile);
    // Stored before the null test, so a failed creation leaves an empty handle in the list.
    arches_[side].push_back(arch);
    GameObject* object = arch.Get();
    if (object == nullptr) return arch;
    const Model* model = ComponentOf<Model>(object);
    Vector2 out = normal;
    out.Normalize();
    // Moved out by half the arch's height, so that with its origin at its centre its lower edge
    // lies on the rail: an extent of 30 moves it 15.
    const Vector2 place = point + out * ((model != nullptr ? model->extent_.y : 0.0f) * 0.5f);
    if (Transform* transform = object->GetComponent<Transform>()) {
        transform->position_.x = place.x;
        transform->position_.y = place.y;
        // Turns the arch's own +y onto the normal. For a normal along +y the angle is pi/2, and
        // taking off pi/2 leaves it unturned.
        transform->rotation_ = TurnAboutZ(std::atan2(normal.y, normal.x) - kHalfPi);
    }
    return arch;
}

}  // namespace Vantorin
