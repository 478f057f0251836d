// The main level's world-grid hooks: fog of war and world generation.
//
// Every cell gets a fog object when it is made. A cell that joins the
// frontier has one chance of a planet hidden under its fog; every frame the
// fog of each frontier cell takes the shape of the revealed cells around it
// (FogTile), and the view circles reveal cells round their owners. A cell
// about to be revealed switches its fog to the fading texture and announces
// its planets; from then on the fog sinks and fades a tenth a frame. Cells
// revealed in the same frame fade out as one patch (ShapeFadingFog).

#include <algorithm>
#include <cstddef>

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/PRNG.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/FogTile.h"
#include "world/Planet.h"
#include "world/PlanetType.h"
#include "world/ViewCircle.h"

namespace Vantorin {

namespace {

constexpr const char* kFogFile = "Objects/Fog.kvd";
constexpr const char* kNewPlanetFile = "Objects/NewPlanet.kvd";
// A frontier cell's fog, a little thinner than the fog further out.
constexpr float kFrontierFogAlpha = 0.9f;
// The fog of a revealed cell sinks in front of everything while it fades.
constexpr float kFadingFogZ = -100.0f;
constexpr float kFadeStep = 0.1f;
// No generated planet's rim comes closer than this to another region's.
constexpr float kPlanetSpacing = 450.0f;
// One frontier cell in this many ignores the cap on hidden planets.
constexpr int kCapExceptionOneIn = 5;
// Hidden planets are capped at one for this many frontier cells.
constexpr int kFrontierCellsPerHiddenPlanet = 8;

// The fog's Transform: the one its sprite found at initialization, else by
// name.
Transform* FogTransform(GameObject* fog, const Sprite* sprite) {
    if (sprite != nullptr && sprite->transform_ != nullptr) return sprite->transform_;
    return ComponentOf<Transform>(fog);
}

// The turns of the fog tiles, by quarter turn, made once.
const Quaternion& FogTurn(int quarterTurns) {
    static const Quaternion turns[4] = {
        QuaternionRotationAxis(Vector3(0.0f, 0.0f, 1.0f), FogTile{"", 0}.Turn()),
        QuaternionRotationAxis(Vector3(0.0f, 0.0f, 1.0f), FogTile{"", 1}.Turn()),
        QuaternionRotationAxis(Vector3(0.0f, 0.0f, 1.0f), FogTile{"", 2}.Turn()),
        QuaternionRotationAxis(Vector3(0.0f, 0.0f, 1.0f), FogTile{"", 3}.Turn())};
    return turns[quarterTurns & 3];
}

// The value the planet-kind table picks with: the shared sequence, through
// its generator object when the program has one.
int PlanetKindDraw() {
    if (PRNG::GlobalPRNG::Exists()) return PRNG::GlobalPRNG::Instance()->Rand();
    return Random();
}

const char* PlanetFile(PlanetType kind) {
    switch (kind) {
        case REGULAR:
            return "Objects/RegularPlanet.kvd";
        case SAND:
            return "Objects/SandPlanet.kvd";
        case ICE:
            return "Objects/IcePlanet.kvd";
        case ABANDONED:
            return "Objects/AbandonedPlanet.kvd";
    }
    return nullptr;
}

bool HoldsPlanet(const WorldCell& cell) {
    for (const Handle<GameObject>& object : cell.objects_)
        if (GameObject* live = object.Get())
            if (live->GetComponent<Planet>() != nullptr) return true;
    return false;
}

void DestroyObject(GameObject* object) {
    if (object != nullptr && Factory::Exists()) Factory::Instance()->Destroy(object);
}

}  // namespace

int MainLevel1::ComputeFogTileCode(const WorldCell* cell) {
    return cell != nullptr ? FogTile::ComputeCode(*cell) : 0;
}

void MainLevel1::CreateFog(WorldCell* cell, const Vector3&, int) {
    if (cell == nullptr) return;
    GameObject* fog = cell->value_.Get();
    if (fog == nullptr && Factory::Exists()) {
        cell->value_ = Factory::Instance()->CreateObject(kFogFile);
        fog = cell->value_.Get();
    }
    if (fog == nullptr) return;
    if (Transform* transform = fog->GetComponent<Transform>())
        transform->position_ = cell->position_;
    if (Sprite* sprite = ComponentOf<Sprite>(fog)) sprite->color_.w = 1.0f;
}

void MainLevel1::GeneratePlanet(WorldCell* cell, int) {
    if (cell == nullptr || cell->revealed_ || cell->settled_) return;
    GameObject* fog = cell->value_.Get();
    if (fog == nullptr) return;
    // One attempt per cell: a candidate refused below is not tried again.
    cell->settled_ = true;
    if (Sprite* sprite = ComponentOf<Sprite>(fog)) sprite->color_.w = kFrontierFogAlpha;

    // Most cells respect the cap on hidden planets and leave a cell that
    // already holds one; one in five ignores both.
    if (Random() % kCapExceptionOneIn != 0) {
        const int frontier = static_cast<int>(worldGrid_.GetFrontier().size());
        if (worldGrid_.GetHiddenPlanets() >= frontier / kFrontierCellsPerHiddenPlanet) return;
        if (HoldsPlanet(*cell)) return;
    }

    const Transform* fogTransform = fog->GetComponent<Transform>();
    const Vector3 position = fogTransform != nullptr ? fogTransform->position_ : cell->position_;
    float radius = RandomFloat(70.0f, 110.0f);
    if (Random() % 3 == 0) radius = RandomFloat(170.0f, 210.0f);
    // Too close to a planet: refused before a kind is drawn, so the kind
    // table only moves for planets that are made.
    if (GameLogic::Exists() &&
        GameLogic::Instance()->DistanceToNearestRegion(position, radius) < kPlanetSpacing)
        return;
    if (!GameLogic::Exists() || !Factory::Exists()) return;

    WeightedTable<PlanetType>::Entry* kind =
        GameLogic::Instance()->GetWorld().GetPlanetTypes().PickWeighted(PlanetKindDraw());
    if (kind == nullptr) return;
    const char* file = PlanetFile(kind->value);
    VANTORIN_FAIL_RETURN(file == nullptr, "Invalid planet type, or this list needs to be updated.");

    Handle<GameObject> handle = Factory::Instance()->CreateObject(file, false);
    GameObject* planet = handle.Get();
    VANTORIN_FAIL_RETURN(planet == nullptr, "Planet \"%s\" made no object.", file);
    Transform* transform = planet->GetComponent<Transform>();
    const Body* body = planet->GetComponent<Body>();
    Shape* shape = body != nullptr ? body->GetShape() : nullptr;
    Model* model = planet->GetComponent<Model>();
    if (transform == nullptr || shape == nullptr || model == nullptr) {
        DestroyObject(planet);
        VANTORIN_FAIL_RETURN(
            true, "Planet \"%s\" needs a Transform, a Body with a shape and a Model.", file);
    }
    transform->position_ = position;
    shape->SetSize(0, radius);
    model->size_ = Vector3(radius, radius, radius);
    planet->Initialize();

    WorldGrid::AddObjectToCell(handle, cell);
    ++worldGrid_.HiddenPlanets();
}

void MainLevel1::InitFogTile(WorldCell* cell) {
    if (cell == nullptr || cell->index_ == 0 || cell->revealed_ || cell->tileSet_) return;
    cell->tileCode_ = ComputeFogTileCode(cell);
    cell->tileSet_ = true;
}

void MainLevel1::RevealCell(WorldCell* cell) {
    if (cell == nullptr) return;
    cell->settled_ = true;
    for (const Handle<GameObject>& doomed : cell->doomed_) DestroyObject(doomed.Get());
    cell->doomed_.clear();
    if (Sprite* sprite = ComponentOf<Sprite>(cell->value_.Get()))
        sprite->textureName_ = FogTile::kFading;
    revealedNow_.push_back(cell);

    for (auto it = cell->objects_.begin(); it != cell->objects_.end();) {
        GameObject* object = it->Get();
        if (object == nullptr) {
            it = cell->objects_.erase(it);
            continue;
        }
        if (Planet* planet = object->GetComponent<Planet>()) {
            planet->SetRevealed(true);
            const Transform* transform = object->GetComponent<Transform>();
            auto* popup = new AnimatedPopup(
                kNewPlanetFile, transform != nullptr ? transform->position_ : Vector3());
            if (GameLogic::Exists())
                GameLogic::Instance()->AddPopup(popup);
            else
                delete popup;
            --worldGrid_.HiddenPlanets();
        }
        ++it;
    }
}

void MainLevel1::PlaceFogTiles() {
    // Only the frontier cells whose neighbourhood changed since the last
    // frame: every other keeps its code and its shape, so the cost of a
    // frame follows what was revealed, not the length of the frontier.
    for (WorldCell* cell : worldGrid_.GetShapingCells()) {
        const int code = ComputeFogTileCode(cell);
        cell->tileCode_ = code;
        // Nothing else turns or paints a frontier cell's fog, so a shape
        // already given stands.
        const size_t index = static_cast<size_t>(cell->index_);
        if (index >= appliedFogTiles_.size()) appliedFogTiles_.resize(index + 1);
        AppliedFogTile& applied = appliedFogTiles_[index];
        if (applied.fog == cell->value_.GetId() && applied.code == code) continue;
        GameObject* fog = cell->value_.Get();
        if (fog == nullptr) continue;
        applied.fog = cell->value_.GetId();
        applied.code = code;
        const FogTile& tile = FogTile::ForCode(code);
        Sprite* sprite = ComponentOf<Sprite>(fog);
        if (sprite != nullptr) sprite->textureName_ = tile.texture;
        if (Transform* transform = FogTransform(fog, sprite))
            transform->rotation_ = FogTurn(tile.quarterTurns);
    }

    if (!GameLogic::Exists()) return;
    revealedNow_.clear();
    // By index: a reveal makes planets, whose initialization may register
    // more circles.
    const std::vector<ViewCircle*>& circles = GameLogic::Instance()->GetWorld().GetViewCircles();
    for (size_t i = 0; i < circles.size(); ++i) {
        ViewCircle* circle = circles[i];
        const Transform* transform = circle->GetTransform();
        if (transform == nullptr) continue;
        worldGrid_.Reveal(transform->position_, circle->viewSize_, circle->cell_);
    }
    ShapeFadingFog();
}

void MainLevel1::ShapeFadingFog() {
    static constexpr FogTile kPuff{FogTile::kFading, 0};
    for (WorldCell* cell : revealedNow_) {
        bool open[CellSlots::kCount];
        for (int slot = 0; slot < CellSlots::kCount; ++slot)
            open[slot] = std::find(revealedNow_.begin(), revealedNow_.end(),
                                   cell->neighbours_[slot]) == revealedNow_.end();
        // Open on all four sides the tile rules give full fog; the puff is
        // the shape for it.
        const bool alone = open[1] && open[3] && open[4] && open[6];
        const FogTile& tile = alone ? kPuff : FogTile::ForCode(FogTile::CodeForOpenSlots(open));
        GameObject* fog = cell->value_.Get();
        Sprite* sprite = ComponentOf<Sprite>(fog);
        if (sprite != nullptr) sprite->textureName_ = tile.texture;
        if (Transform* transform = FogTransform(fog, sprite))
            transform->rotation_ = FogTurn(tile.quarterTurns);
    }
    revealedNow_.clear();
}

bool MainLevel1::FadeRevealedFog(Handle<GameObject>& fog) {
    GameObject* object = fog.Get();
    if (object == nullptr) return false;
    // Every revealed cell comes here each frame while it fades: one
    // component lookup, the transform through the sprite that found it.
    Sprite* sprite = ComponentOf<Sprite>(object);
    Transform* transform = FogTransform(object, sprite);
    if (transform != nullptr) transform->position_.z = kFadingFogZ;
    if (sprite == nullptr || sprite->color_.w <= 0.0f) return false;
    sprite->color_.w -= kFadeStep;
    // Tenths do not add up exactly in floats: what is left of the last step
    // counts as gone.
    if (sprite->color_.w >= 1e-4f) return true;
    sprite->color_.w = 0.0f;
    // Faded fog is never seen again: it goes, so an explored world does not
    // keep an invisible object per cell in the engine's arena and in every
    // frame's object and sprite walks.
    DestroyObject(object);
    return false;
}

}  // namespace Vantorin
